// KavioFileViewPanel: the thumbnail grid of a folder tab. One cell per item
// of the folder, laid out row by row from the first visible item
// (GridLayout) and drawn by the item's own cell view (KavioFileView).
//
// Geometry: ImgSize is the icon size in points (80 from construction); the
// template cell PrTemplateView, attached to no item, measures the minimum
// cell. ChangeSize changes both and redraws nothing; the items' cells take
// the new size when they are next painted. The hit tests read the cell
// rectangles that the last paint stored in the cells, and only for the
// items that paint laid out (PrShowingFNum..PrShowingTNum, reset to 0 by a
// change of folder), so after ChangeSize they answer for what is on screen
// until the next paint.
//
// Painting (paintEvent; the event's region is the list of rectangles to
// repaint): the style's fill ("app.folderView.panel") over the control; for
// an empty folder nothing more, unless its listing could not read it
// (KavioFolder::ListingError): then, centred in the style's text, that its
// contents cannot be shown and why; a black band at alpha 95 with the headline
// in white while the folder does not fit (GridHeadLine); the cells that
// meet the region, at 72 x the device pixel ratio dots per inch; the rubber
// band while a band drag is tracked, between the mouse-down point and the
// last drag position received (MouseDragPoint); while the panel has the
// keyboard focus, the focus marks in the palette's highlight colour: a frame
// along the panel's edges and a ring around the focused item's cell (the
// folder's focused item, which the arrow keys move). An error ends the paint
// and is logged as "Err@UpdateRedraw:" + message under "KFVP".
//
// Folder change: the outgoing folder releases the cached pictures of the
// items outside its visible range and a pending spring-loaded opening is
// stopped; the incoming folder's items get their cell views at the panel's
// icon size. RequestRedrawAtNum(n) invalidates exactly the rectangle at
// which painting draws item n, and nothing for an item outside the visible
// range; the folder window calls it when item n's thumbnail has arrived.
//
// Opening: the construction makes the template cell, takes the keyboard
// focus policy and accepts drops; the first show gives the panel the focus
// and emits Open, for the window that holds it.
//
// Main thread only. Operations other than painting do not catch; their
// errors reach the caller.
#pragma once

#include "folderview/panels/KavioFileView.h"
#include "folderview/panels/KavioPanelBase.h"
#include "folderview/panels/PanelNameEditorChecker.h"
#include "folderview/panels/grid/GridLayout.h"
#include "core/input/ClickInfo.h"
#include "core/input/KeyState.h"
#include "runtime/Clock.h"
#include "style/KavioStyleGraphics.h"
#include "tasks/TaskWaitRun.h"
#include "widgets/windows/EventProvideWindow.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QDrag;
class QMenu;
class QMimeData;
class QTimer;

namespace kavio {

class KavioFileViewPanel : public KavioPanelBase, public DefaultKeyAccepter {
    Q_OBJECT

public:
    static constexpr int64_t kInitialImgSize = 80;
    static constexpr int kHeadLineAlpha = 95;
    static constexpr int kHeadLineTextSize = 12;
    static inline const char* const kStylePath = "app.folderView.panel";

    explicit KavioFileViewPanel(QWidget* parent = nullptr);
    ~KavioFileViewPanel() override;

    // --- KavioPanelBaseIF: the grid's own answers (see GridLayout)
    void ChangeSize(int64_t size) override;
    int64_t GetImgSize() override { return ImgSize; }
    int64_t GetXCount() override;
    // The rows painting lays out: the cell area's height div the minimum
    // cell height (0 when not one fits).
    int64_t GetYCount() override;
    Coordinates::sRange ViewRange() override;

    // --- geometry
    // The rectangle in which cells are laid out (below the headline when
    // there is one).
    virtual Coordinates::sRect ViewArea();
    // The layout for the control's size now, with or without headline.
    GridLayout Layout(bool headline);
    // The cell view of item n, made when the item has none; nullptr when the
    // folder has no item n.
    virtual KavioFileViewPtr ItemViews(int64_t n);
    // Scroll positions of this panel are item numbers.
    virtual int64_t MaxScrollValue() { return Count(); }
    virtual int64_t GetScrollPositionOfItemNum(int64_t n) { return n; }

    // --- hit tests over the cells of the last paint
    // The item whose cell holds the point (edges included; on a shared edge
    // the lower number); 0 when none.
    virtual int64_t GetFileNumAtPoint(int64_t x, int64_t y);
    // The items whose cell cores (the inner 80 %, placed 10 % of that core
    // from the cell's top-left corner) a rectangle reaches into, ascending.
    // A negative width or height counts from the other side.
    virtual QList<int64_t> GetFileNumInRect(int64_t x, int64_t y, int64_t w, int64_t h);

    // --- painting
    // The headline of the visible range; empty when there is none. Read
    // anew on every call (it reads the items' facts).
    QString HeadLineText();
    // What the grid says of a folder whose listing could not read it: that
    // its contents cannot be shown, then the reason (no permission, or the
    // system's words); "Loading..." while the folder's open lists it on a
    // worker; empty for any other folder.
    static QString UnlistedText(KavioFolder& folder);
    virtual KavioStyleGraphics& StyleGraphics();
    // Invalidates the cell of item n when n is in the visible range.
    virtual void RequestRedrawAtNum(int64_t n);
    // True when one of the rectangles meets r.
    static bool IntersectsRects(const QRect& r, const std::vector<QRect>& rects);
    // The dots per inch cells are drawn at: 72 x the device pixel ratio,
    // truncated.
    int64_t CellResolution() const;

    // --- state shared by painting and the input handlers (main thread)
    int64_t ImgSize = 0;
    KavioFileViewPtr PrTemplateView;
    std::optional<ClickInfo> MouseClickInfo;
    int64_t PrShowingFNum = 0;
    int64_t PrShowingTNum = 0;
    std::shared_ptr<PanelNameEditorChecker> NameEditorLaunchWatcher;
    // What the current mouse drag does: 0 nothing, 1 a drag of items, 2 a
    // rubber-band selection.
    int64_t StatesDragType = 0;
    // The last position of the current mouse drag, in control coordinates.
    std::optional<QPoint> MouseDragPoint;
    std::shared_ptr<TaskWaitRun> MouseSpringWaiter;
    double MouseSpringStartMS = 0;
    std::optional<QPoint> MouseDragOverPoint;

Q_SIGNALS:
    // The control has opened (its first show).
    void Open();

protected:
    // Handlers of the base's hooks.
    void FolderReleased() override { Event_FolderReleased(); }
    void FolderChanged() override { Event_FolderChanged(); }
    void Close() override;
    bool PostKey(const QString& key) override { return Event_PostKey(key); }

    virtual void Event_FolderReleased();
    virtual void Event_FolderChanged();
    virtual bool Event_PostKey(const QString& key);
    virtual void Event_Paint(QPainter& g, const std::vector<QRect>& rects);

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The focus marks come and go with the focus.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void SizeTemplate();
    void PaintCells(QPainter& g, const std::vector<QRect>& rects, const GridLayout& layout);
    void DrawCell(QPainter& g, KavioFile& file, KavioFileView& view, const Coordinates::sRect& cell,
                  int64_t resolution);
    void DrawHeadLine(QPainter& g, const QString& text, int64_t left);
    void DrawRubberBand(QPainter& g);
    void DrawFocusMarks(QPainter& g, const GridLayout& layout);
    void ReleaseOutsideRange(KavioFolder& folder);

    std::unique_ptr<KavioStyleGraphics> sg_;
    bool opened_ = false;

    // --- input: mouse and contextual menu (KavioFileViewPanelMouse.cpp), keys
    // (...Keys.cpp), drag and drop (...Drag.cpp). Positions come
    // from the events; modifiers of key and drop handling from Keys (Ctrl is
    // Command, Alt is Option). Main thread only.
public:
    static constexpr int kDragInset = 5;
    static constexpr int kSpringDelayMs = 1001; // the rest must exceed one second
    static constexpr double kSpringDelayUs = 1000000;
    static inline const char* const kDragMime = "application/x-kavio-kvdg";
    static inline const char* const kDragMark = "kvDg";

    // Where modifier keys and time are read; tests inject their own.
    std::shared_ptr<const KeyState> Keys = SystemKeyState();
    ClockFn Now = SystemClock();
    // Runs a drag the grid starts; the default is QDrag::exec (modal). Tests
    // replace it to look at the drag without running it.
    std::function<void(QDrag&)> DragRunner;

    // The press; false for a contextual (secondary-button) click.
    virtual bool Event_MouseDown(int64_t x, int64_t y, bool shift, bool contextual);
    virtual void Event_MouseDrag(int64_t x, int64_t y);
    virtual void Event_MouseUp(int64_t x, int64_t y);
    // The start of a drag of items (the press's drag state 1).
    void StartItemDrag(int64_t x, int64_t y);
    // The drag data of the selection with `lead` first (nullptr when empty).
    QMimeData* MakeDragData(const KavioFileRef& lead, const KFListRef& selection);
    void Event_DragOver(int64_t x, int64_t y, bool internal);
    void OnDragOver(int64_t x, int64_t y, bool moved, bool internal);
    void Event_DragExit();
    void Event_DropObject(const QMimeData& data, int64_t x, int64_t y);
    // True while the internal spring's one-shot timer runs.
    bool IsSpringTimerActive() const;
    // The select-all command: the panel leaves it to the window (false).
    virtual bool _EditSelectAll_Action() { return false; }

Q_SIGNALS:
    // Raised at the end of every press, for the window that holds the panel.
    void MouseDown(int64_t x, int64_t y, int64_t num);
    // The contextual menu: the window fills `base`; the chosen entry follows.
    void ConstructContextualMenu(QMenu* base);
    void ContextualMenuAction(QAction* action);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int64_t TargetFolderAt(int64_t x, int64_t y);
    void StopSprings();
    bool pressTracked_ = false;
    QTimer* springTimer_ = nullptr;
    QPoint springPoint_;
};

} // namespace kavio
