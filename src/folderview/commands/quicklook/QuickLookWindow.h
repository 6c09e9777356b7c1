// QuickLookWindow: the quick preview window of KavioQuickLookMng. It shows
// one item: the picture scaled to fit (never enlarged), upright by its EXIF
// orientation, on a dark ground; an item without a readable picture shows its
// icon and its name. Escape closes it.
//
// The window opens at once, in its loading state (the item's name and
// "Loading..."), and asks nothing of the item's disk itself: a worker of its
// own (PreviewWorker) reads what it shows (the item's kind; the picture,
// taken from a window's read of the same file when that one is as large as
// the preview, else decoded there and offered to the thumbnails of the file
// (SharedDecode); or the facts its icon is drawn from). So a disk that does
// not answer keeps this window loading and nothing else: its keys and the
// program's menus go on, and closing it never waits for the read (a read
// the kernel holds cannot be interrupted; the worker ends on its own once
// the read returns). An item found missing closes the window; a result for
// an item no longer asked for is dropped.
//
// Main thread only.
#pragma once

#include "model/KavioFile.h"
#include "runtime/FolderItem.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>

namespace kavio {

class PreviewWorker;

class QuickLookWindow : public QWidget {
    Q_OBJECT

public:
    explicit QuickLookWindow(QWidget* parent = nullptr);
    ~QuickLookWindow() override;

    // Shows the item as loading and starts its read; the window takes the
    // picture's size (within most of the screen) when it comes.
    void SetItem(const FolderItem& item);
    // The same for a file of the model: its item (an alias's target, when
    // the file resolves aliases) is found on the worker.
    void SetFile(const KavioFileRef& file);
    // The item shown: as last known until the read has found it.
    FolderItem Item() const { return item_; }
    // True while the window shows the item's picture (not its icon).
    bool ShowsPicture() const { return !picture_.isNull(); }
    // True until the read has answered.
    bool IsLoading() const { return loading_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Content;
    void Start(const FolderItem& item, const KavioFileRef& file);
    void Apply(const Content& content);
    // Resizes the window about its centre.
    void ResizeAboutCentre(QSize size);
    // The largest size the window takes on its screen.
    QSize MaxWindowSize() const;

    FolderItem item_;
    QImage picture_;
    QImage icon_;
    bool loading_ = false;
    std::unique_ptr<PreviewWorker> worker_;
};

} // namespace kavio
