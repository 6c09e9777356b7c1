// MivoTabBar: the tab strip of folder windows and picture viewers. A custom
// drawn widget showing a row of tabs (MivoTabItem), system items after them
// (by default one add-tab button) and a separator strip along its bottom
// edge (MivoTabSepBar).
//
// Model (MivoTabBar.cpp): the ordered tabs and the selected index; the
// operations insert, select, remove, reorder and hand over tabs, change the
// lists first and then raise their events synchronously; none of them lays
// out or redraws: the owner brings its own per-tab state up to date and then
// calls Paint(). After the Open step the bar always has at least one tab and
// the selection names one. Indexes are 0-based positions among the tabs;
// system items are never counted, selected, reordered or handed over.
//
// Layout and painting (MivoTabBarLayout.cpp): every tab is DefaultTabWidth
// wide, the selected tab always gets its full width and the others close up
// (overlapping) when room runs short; items glide to new places through the
// bar's tween container, while hit tests use the final places at once.
// Input (MivoTabBarInput.cpp): a click selects at release, the close box
// removes, the add-tab button appends at press, a tab pulled past the drag
// threshold is hidden and handed to the drag window (MivoTabDragWindow.h),
// and an outside drag resting over the bar for more than 500 ms selects the
// tab under it; a drop is reported with the tab it landed on.
//
// Events: answers come through virtual hooks that default to a handler the
// owner may set (TabRemoving, PaintBackground); the rest are signals. Bars of
// one TabGroup (compared ignoring case) form a group between which tabs may
// be moved; GetInstances lists the live ones in opening order.
//
// The Open step (Event_Open) makes the first tab, the add-tab button and the
// separator through the virtual factories, so it cannot run in the
// constructor: the owner calls it once the bar is made, and the first show
// runs it otherwise. The Close step runs when the bar is closed or destroyed.
//
// Collaborators: the key state (Alt slows the glides), the clock (drag
// thresholds, the outside-drag wait, glides) and the drag-window factory can
// be replaced for tests.
//
// Main thread only. The bar catches nothing: an exception from a handler or
// a factory reaches the caller of the operation, with the bar in the state it
// had reached.
#pragma once

#include "core/input/ClickInfo.h"
#include "core/input/KeyState.h"
#include "folderview/tabs/MivoTabDragWindow.h"
#include "folderview/tabs/MivoTabItem.h"
#include "runtime/Clock.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;

namespace kavio {

class MivoTabSepBar;
class MivoTweenContainer;

class MivoTabBar : public QWidget {
    Q_OBJECT

public:
    using sPoint = Coordinates::sPoint;

    // Press states (DragMode).
    enum : int { kDragNone = 0, kDragItemHandled = 1, kDragPressed = 10, kDragDragging = 11 };

    explicit MivoTabBar(QWidget* parent = nullptr);
    ~MivoTabBar() override;

    // ---- collaborators
    // nullptr restores the application's tracker.
    void SetKeyState(std::shared_ptr<const KeyState> keys);
    // Microseconds; empty restores the system clock. Glides already made keep
    // reading the bar's clock, whatever it is at the time.
    void SetClock(ClockFn clock);
    // This bar's drag-window factory; empty uses the program's registered one.
    void SetDragWindowFactory(MivoTabDragFactory factory);
    // Owner handlers of the hooks that answer (see Event_TabRemoving,
    // Event_PaintBackground).
    void SetTabRemovingHandler(std::function<bool(MivoTabItem* item, int selectedIndex)> handler);
    void SetPaintBackgroundHandler(std::function<bool(QPainter& g)> handler);
    // Accepts outside drags carrying this MIME type (switches drops on).
    void AcceptDragFormat(const QString& mimeType);

    // ---- public settings
    QColor BackgroundColor{0xEE, 0xEE, 0xEE};
    QString TabGroup;
    int DefaultTabWidth = 120;

    // ---- life cycle
    // The Open step, once: registers the bar, makes the first tab (selected,
    // no TabAdded), the add-tab button and the separator, raises Open, Paint().
    virtual void Event_Open();
    // The Close step: leaves the registry. Runs from closeEvent and the
    // destructor too; repeating it does nothing.
    virtual void Event_Close();
    bool IsOpen() const { return opened_; }

    // ---- queries
    virtual int CrIndex() const;
    // The selected tab; nullptr before the Open step.
    virtual MivoTabItem* CrTab() const;
    // A new list of the tabs in order; changing it changes nothing here.
    virtual std::vector<MivoTabItemRef> GetTabArr() const;
    virtual int TabCount() const;
    // The tab's index (that very object), -1 for a system item or a stranger.
    virtual int IndexOf(const MivoTabItem* item) const;
    // The system items in order (the add-tab button first).
    std::vector<MivoTabItemRef> GetSysTabArr() const { return SysTabList; }
    // The separator painter; nullptr before the Open step.
    MivoTabSepBar* SepBar() const { return sepBar_.get(); }

    // ---- changes
    // A new tab from NewTabItem at index (appended when out of range);
    // selected with doSelect, else the same tab stays selected. TabAdded.
    virtual void InsertNewTab(bool doSelect, int index);
    // Selects index clamped to the tabs; TabChanged when that changed it.
    virtual void ChangeTab(int index);
    // Removes the tab unless it is the only one or TabRemoving refuses;
    // the selection stays on the same tab or moves to the one that took the
    // removed tab's place (the new last one at the end). TabRemoved.
    virtual void RemoveTab(int index);
    // Moves a tab within the bar (both indexes must name tabs); the selected
    // tab stays selected. TabReordered.
    virtual void TabReorder(int fromIndex, int toIndex);
    // Announces that the tab at index goes to targetBar at targetIndex (0 ...
    // its TabCount()), or out of every bar (nullptr); moves nothing: the
    // owner answers the TabTearoff signal. Nothing for this bar as target.
    virtual void TabTearoff(int index, MivoTabBar* targetBar, int targetIndex);
    // Lays the bar out and repaints it.
    virtual void Paint();

    // ---- hit testing (bar-local x; the whole height belongs to the item)
    // The tab at x, the right one of two overlapping; -1 for none. With
    // forInsert, the place right of the selected tab counts as the next
    // tab's (insertion places for the drag window).
    virtual int TabIndexAtPoint(int x, bool forInsert) const;
    // The tab at x, else the visible system item at x, else nullptr.
    virtual MivoTabItem* TabAtPoint(int x) const;

    // ---- registry
    // The live bars whose TabGroup equals group ignoring case, in opening order.
    static std::vector<MivoTabBar*> GetInstances(const QString& group);

    // Input state, for the drag window and tests.
    int DragMode() const { return dragMode_; }
    MivoTabItem* DraggingTabItem() const { return draggingTabItem_.get(); }

Q_SIGNALS:
    void TabAdded(kavio::MivoTabItem* item);
    void TabChanged(kavio::MivoTabItem* previous, kavio::MivoTabItem* current);
    void TabRemoved(kavio::MivoTabItem* item);
    // The Open step's event: the bar has its first tab, button and separator.
    void Open();
    // An outside drag dropped on the tab at index (already selected).
    void DropObject(const QMimeData* obj, int index, Qt::DropAction action);
    void TabReordered(kavio::MivoTabItem* item, int fromIndex, int toIndex);
    // The event of the operation of the same name (an overload: connect with
    // qOverload<MivoTabItem*, int, MivoTabBar*, int>).
    void TabTearoff(kavio::MivoTabItem* item, int index, kavio::MivoTabBar* targetBar, int targetIndex);
    void TabDragStarted(kavio::MivoTabItem* item);

protected:
    // ---- hooks that answer
    // Before a removal; true cancels it. Default: the owner's handler, else false.
    virtual bool Event_TabRemoving(MivoTabItem* item, int selectedIndex);
    // Before the background fill; true = painted here. Default: the owner's
    // handler, else false.
    virtual bool Event_PaintBackground(QPainter& g);

    // ---- factories a styled bar replaces
    virtual MivoTabItemRef NewTabItem();
    virtual MivoTabItemRef NewAddTabItem();
    virtual std::unique_ptr<MivoTabSepBar> NewSepBar();
    // The glide timer, made on first call (period 25 ms, off, easing out,
    // finished tweens dropped, the bar repainted after each step).
    virtual MivoTweenContainer* TweenContainer();

    virtual void Arrange();
    // The index among the system items of the visible one at x, or -1.
    virtual int SysTabIndexAtPoint(int x) const;
    // The whole bar: background, tabs, system items, separator.
    virtual void PaintBar(QPainter& g);

    // ---- the bar's own input (bar-local points)
    virtual bool Event_MouseDown(int x, int y);
    virtual void Event_MouseDrag(int x, int y);
    virtual void Event_MouseUp(int x, int y);
    virtual void Event_MouseMove(int x, int y);
    virtual void Event_DragEnter(const QMimeData* obj, Qt::DropAction action);
    virtual void Event_DragOver(int x, int y, const QMimeData* obj, Qt::DropAction action);
    virtual void Event_DragExit();
    // True when the drop was reported.
    virtual bool Event_DropObject(int x, const QMimeData* obj, Qt::DropAction action);

    static void _RegistInstance(MivoTabBar* bar);
    static void _UnRegistInstance(MivoTabBar* bar);

    // ---- Qt events
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    int SelectedIndex = 0;
    std::vector<MivoTabItemRef> TabList;
    std::vector<MivoTabItemRef> SysTabList;

    const KeyState& Keys() const;
    double Now() const;

private:
    MivoTabItem* GetAt(int index) const;
    MivoTabItemRef RefAt(int index) const;
    static sPoint toLocal(const MivoTabItem& item, int x, int y);
    // Starts the glide of item to x when its place changes; true when it did.
    bool GlideTo(MivoTabItem& item, int x, double speed);
    void StartTabDrag();
    bool Accepts(const QMimeData* obj) const;

    bool opened_ = false;
    bool registered_ = false;
    std::unique_ptr<MivoTabSepBar> sepBar_;
    QPointer<MivoTweenContainer> twCont_;
    std::shared_ptr<const KeyState> keys_;
    std::shared_ptr<ClockFn> clock_;
    MivoTabDragFactory dragFactory_;
    std::function<bool(MivoTabItem*, int)> tabRemovingHandler_;
    std::function<bool(QPainter&)> paintBackgroundHandler_;
    QStringList dragFormats_;

    // Input state.
    int lastFocusIndex_ = -1;
    int dragMode_ = kDragNone;
    MivoTabItemRef draggingTabItem_;
    std::optional<ClickInfo> dragPoint_;
    double dragEnterTime_ = 0;
};

} // namespace kavio
