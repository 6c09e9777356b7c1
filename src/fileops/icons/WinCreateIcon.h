// WinCreateIcon: the modal dialog in which the user sets how icons are made
// from pictures. It edits one IconMaker in place (three sliders and the
// drawing-method pop-up, every change written at once, so Cancel keeps the
// edits) and previews the 512-pixel icon of one file at a time, with buttons
// to page through the files. The preview's thumbnails are kept for the
// previewed file while the window is open.
//
// ShowWithParentAndFiles answers the edited maker after OK, nullptr after
// Cancel, Escape or the close button, and at once for an empty list. While
// no maker is attached (during filling, or a window shown without files) the
// controls write nothing and the preview stays blank. The file's thumbnail
// is made on a worker (its disk may not answer): the dialog shows at once,
// its preview "Loading..." until the thumbnail came. Main thread only.
#pragma once

#include "fileops/icons/IconMaker.h"
#include "fileops/icons/IconThumbnailCache.h"
#include "model/KavioFile.h"

#include <QtWidgets/QDialog>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace kavio {

class PaintCanvas;

class WinCreateIcon : public QDialog {
public:
    explicit WinCreateIcon(QWidget* parent = nullptr);
    ~WinCreateIcon() override;

    // The one open dialog of the class shown as a plain window, or a new
    // one with no files and no maker (closing deletes it). The caller shows
    // it; the modal entry below makes a dialog of its own.
    static WinCreateIcon* Shared();
    static WinCreateIcon* Instance();

    // Shows the dialog modally over the parent and waits. A null maker edits
    // IconMaker::DefaultMaker().
    IconMakerRef ShowWithParentAndFiles(QWidget* parent, const std::vector<KavioFileRef>& files,
                                        IconMakerRef maker);
    // The steps of ShowWithParentAndFiles before and after the modal loop:
    // false for an empty list (nothing filled); the answer after the window
    // was hidden.
    bool Fill(const std::vector<KavioFileRef>& files, IconMakerRef maker);
    IconMakerRef Answer() const;

    // The previewed file: TargetFiles at PreviewIndex limited to the list.
    KavioFileRef GetPreviewEF() const;
    // The preview as drawn now (transparent where nothing is drawn).
    QImage RenderPreview();
    // Draws the preview into g for a canvas of width x height.
    void PaintPreview(QPainter& g, int width, int height);

    const IconMakerRef& Maker() const { return maker_; }
    int64_t PreviewIndex() const { return previewIndex_; }
    bool IsAnsOk() const { return isAnsOk_; }
    const IconThumbnailCache& Thumbnails() const { return thumbs_; }
    // Where the preview's thumbnails come from (the files' own by default),
    // asked on workers.
    void SetThumbnailSource(IconMaker::ThumbnailSource source);

    PaintCanvas* CaPreview() const { return preview_; }
    QComboBox* PMImgDrawMethod() const { return drawMethod_; }
    QSlider* SlShadow() const { return shadow_; }
    QSlider* SlFrameBorder() const { return border_; }
    QSlider* SlCounerRound() const { return corner_; }
    QLabel* LbPreviewIndex() const { return index_; }
    QToolButton* BBPrev() const { return prev_; }
    QToolButton* BBNext() const { return next_; }
    QPushButton* PushButton3() const { return ok_; }
    QPushButton* PushButton4() const { return cancel_; }

private:
    void CreateControls();
    void SliderChanged(QSlider* slider, std::atomic<double> IconMaker::*setting);
    void DrawMethodChanged();
    void Page(int64_t step);
    void Repaint();

    std::vector<KavioFileRef> targetFiles_;
    IconMakerRef maker_;
    int64_t previewIndex_ = 0;
    bool isAnsOk_ = false;
    IconThumbnailCache thumbs_;

    PaintCanvas* preview_ = nullptr;
    QComboBox* drawMethod_ = nullptr;
    QSlider* shadow_ = nullptr;
    QSlider* border_ = nullptr;
    QSlider* corner_ = nullptr;
    QLabel* index_ = nullptr;
    QToolButton* prev_ = nullptr;
    QToolButton* next_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace kavio
