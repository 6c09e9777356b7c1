// BallonViewer: a balloon that shows a preview picture of one file or
// folder. ShowPreview shows the balloon at once with a turning progress
// wheel; the picture is made by the preview service (PreviewService) on its
// workers and replaces the wheel when it is handed back.
//
// Users place it beside a list row (SetPoint with the row's screen rectangle
// and autoSide) and then call ShowPreview with the row's file, for every new
// row; they close the window when there is no row left to show.
//
// Every ShowPreview is a new request that supersedes the one before: a load
// still running for an earlier item finishes, but its picture is dropped, and
// one not yet started never starts, so the balloon never shows the picture of
// another file than the last one asked for. A balloon's loads run one after
// the other. The maker keeps its own picture size and never changes the file
// object the other views draw.
//
// Threads: everything here on the main thread; only the maker runs on the
// service's workers, and the picture comes back through the main-thread
// hand-off. A balloon deleted meanwhile is handed nothing.
#pragma once

#include "model/KavioFile.h"
#include "model/previews/PreviewService.h"
#include "widgets/balloon/BallonWindow.h"

#include <QtGui/QImage>
#include <functional>
#include <memory>

namespace kavio {

class ProgressWheel;

class BallonViewer : public BallonWindow {
    Q_OBJECT
public:
    // Makes the preview of a file at an edge of `size` pixels, on the
    // worker; a null image when none can be made.
    using PreviewMaker = std::function<QImage(const KavioFileRef& file, int size)>;

    static constexpr int kWidth = 284;
    static constexpr int kHeight = 224;

    explicit BallonViewer(QWidget* parent = nullptr, ClockFn clock = SystemClock(), ScreenAreaFn screenArea = {},
                          PreviewMaker maker = {});
    ~BallonViewer() override;

    // The folder preview for a folder; else a thumbnail fitted into size x
    // size; else the item's icon drawn at that size.
    static QImage MakePreview(const KavioFileRef& file, int size);

    // Starts showing the preview of file (none allowed): clears the old
    // picture, shows the balloon with the wheel and queues the load. It
    // neither places the balloon (call SetPoint first) nor waits.
    void ShowPreview(const KavioFileRef& file);

    // The edge in pixels of the preview ShowPreview asks for: 0.95 of the
    // body's shorter side, fraction dropped.
    int PreviewSize() const;

    // The item of the last ShowPreview.
    KavioFileRef PreviewTarget() const;
    // Its picture once made; null while loading or when none could be made.
    QImage PreviewImg() const;

    // Repaints the whole balloon (after a load).
    void Redraw();

    // The progress wheel: visible exactly while there is no picture.
    ProgressWheel* PWWait() const { return pwWait_; }

protected:
    void Paint(QPainter& g, const QRegion& areas) override;

private:
    // Makes the preview of the request on a worker: nothing for a file that
    // does not exist or a size below 1.
    static Picture PrLoadPreview(const PreviewMaker& maker, const KavioFileRef& file, int size);
    void TakePreview(const PreviewDelivery& delivery);

    KavioFileRef target_;
    QImage image_;
    std::unique_ptr<PreviewClient> previews_;
    ProgressWheel* pwWait_ = nullptr;
};

} // namespace kavio
