// FolderViewerDirTree: the folder tree in the side bar of a folder window,
// the folder tree (MivoDirTree) drawn in the theme's look and with a preview
// balloon.
//
// Look: when the tree opens it takes its fill and text colours, font and
// size from the style package "app.folderView.dirList" (FillColor and
// TextColor are black until then), then raises Open for the window. Rows are
// drawn by the tree itself: the selected row keeps the list box's selection
// background; the row under the pointer in balloon mode gets the fill and a
// frame whose channels are 0.8 x fill + 0.2 x text (fraction dropped); every
// other row the plain fill. The icon is drawn into 16 x 16 pixels at the
// text origin, centred vertically, and the caption 20 pixels right of the
// origin (at the origin without an icon), in TextColor but on the selected
// row. While the tree has the keyboard focus it shows the focus marks in the
// palette's highlight colour: a frame along the list's edges and a ring
// around the current row (the one the arrow keys move), in the highlighted
// text's colour on the selected row.
//
// Balloon mode: when the pointer enters the tree a rest watcher starts
// ("mousestop", sampled every 250 ms, given up after 10 s). At the first rest
// the balloon mode begins: from then until the pointer leaves, the row under
// the pointer is framed and a BallonViewer beside a folder row shows that
// folder's preview, following the pointer from row to row (one balloon,
// moved and given the new preview; nothing is done while the pointer stays
// within a row). Below the rows, or over a row without a folder, the balloon
// closes while the mode stays on. Leaving the tree ends the mode, closes the
// balloon and removes the frame; a later entry needs a new rest. Hover
// changes repaint only the two rows concerned.
//
// Collaborators for tests: the mouse (the pointer's screen position for the
// rest), the starter of the rest watcher and the maker of the balloon.
//
// Main thread only. Nothing is caught here: a failure in styling, painting,
// the pointer handlers or the balloon reaches the caller (from Qt's event
// loop, the application's notify).
#pragma once

#include "core/geometry/Coordinates.h"
#include "core/input/MouseState.h"
#include "core/input/MouseWatcher.h"
#include "core/threads/MivoCallback.h"
#include "folderview/tabs/MivoDirTree.h"
#include "model/KavioFile.h"

#include <QtGui/QColor>
#include <functional>
#include <memory>

namespace kavio {

class KavioStyleGraphics;

// The preview balloon as the tree uses it; the default wraps a BallonViewer.
class DirTreeBalloon {
public:
    virtual ~DirTreeBalloon() = default;
    // Places the balloon beside a row (screen coordinates).
    virtual void SetPoint(const Coordinates::sRect& row, bool autoSide) = 0;
    virtual void ShowPreview(const KavioFileRef& file) = 0;
    // Closes the balloon for good.
    virtual void Close() = 0;
};

class FolderViewerDirTree : public MivoDirTree {
    Q_OBJECT
public:
    static constexpr const char* kPackage = "app.folderView.dirList";
    static constexpr int kIconEdge = 16;
    static constexpr int kCaptionShift = 20; // the caption's x right of the text origin, with an icon

    using BalloonMaker = std::function<std::unique_ptr<DirTreeBalloon>()>;
    // Starts a rest watcher that executes onRest once at the first rest.
    using WatcherStarter = std::function<std::shared_ptr<MouseWatcher>(const MivoCallbackRef& onRest)>;

    explicit FolderViewerDirTree(QWidget* parent = nullptr);
    ~FolderViewerDirTree() override;

    QColor FillColor() const { return FillColor_; }
    QColor TextColor() const { return TextColor_; }
    // The frame of the hovered row: 0.8 x fill + 0.2 x text per channel,
    // fraction dropped.
    static QColor FrameColor(const QColor& fill, const QColor& text);

    // --- balloon mode, as seen from outside
    bool ShouldShowBallon() const { return ShouldShowBallon_; }
    int FocusRowIndex() const { return FocusRowIndex_; }
    const std::shared_ptr<MouseWatcher>& RestWatcher() const { return MouseStopWatcher; }
    DirTreeBalloon* PreviewBallon() const { return PreviewBallon_.get(); }

    // --- collaborators (null: the system's)
    void SetMouseState(std::shared_ptr<const MouseState> mouse);
    void SetWatcherStarter(WatcherStarter starter);
    void SetBalloonMaker(BalloonMaker maker);

protected:
    KavioStyleGraphics& StyleGraphics();
    void RaiseOpen() override;
    bool Event_CellBackDropPaint(QPainter& g, const QSize& cell, int row, int column) override;
    bool Event_CellTextPaint(QPainter& g, const QSize& cell, int row, int column, int x, int y) override;
    virtual void Event_MouseMove(int x, int y);
    virtual void Event_MouseExit();
    virtual void Event_MouseEnter();

    bool viewportEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Called by the rest watcher: balloon mode on, balloon for the pointer.
    Q_INVOKABLE void ShowBallon();
    // Hover row and balloon for a point of the viewport.
    void UpdateBallon(int x, int y);
    void CloseBallon();
    void RepaintRow(int row);
    Coordinates::sRect RowScreenRect(int row) const;

    std::unique_ptr<KavioStyleGraphics> SG;
    QColor FillColor_{0, 0, 0};
    QColor TextColor_{0, 0, 0};
    MivoTreeListItemRef LastPreviewItem;
    std::unique_ptr<DirTreeBalloon> PreviewBallon_;
    int FocusRowIndex_ = -1;
    std::shared_ptr<MouseWatcher> MouseStopWatcher;
    bool ShouldShowBallon_ = false;

    std::shared_ptr<const MouseState> mouse_;
    WatcherStarter startWatcher_;
    BalloonMaker makeBalloon_;
};

} // namespace kavio
