// MivoTabDragging: the floating window that carries a tab while the user
// drags it out of its place in a MivoTabBar (see MivoTabDragWindow.h for the
// hand-off). It shows a picture of the tab, and below it a picture of the
// tab's content while the pointer is away from every window of the bar's
// group; it reorders the tab live while the pointer is over the source bar's
// window, and at the release keeps that order, or hands the tab to another
// bar of the group, or out of every bar, through the source bar's TabTearoff.
//
// Following the mouse: the window watches the source bar's own mouse moves
// and release (an event filter; Qt keeps sending them to the pressed bar
// wherever the pointer goes), in screen coordinates. A 25 ms timer only ends
// a drag whose button is found up without a release having come; it then
// hands the bar the release it missed, so the bar shows its tab again.
//
// Finding the bar under a point: the live bars of the source bar's group
// (MivoTabBar::GetInstances) whose window's content rectangle holds the point,
// edges included (a later bar of one window replaces an earlier one); of
// those windows, the front one in the program's window list wins. Windows of
// no bar (the drag window itself never counts) are skipped, not covering.
//
// View modes: 1 the tab picture alone at the tab's size; 2 the tab above its
// content picture (the tab's Thumbnail, else its Icon centred unscaled on a
// blank 256 × 256 picture), framed in grey, the area right of a narrower tab
// transparent. The window grows or shrinks to a mode's size over 500 ms,
// easing out, from its top-left corner.
//
// Life: the bar's factory makes one window per drag; StartDrag shows it
// (without activation, at alpha 0.92, above other windows, letting the mouse
// through); the release closes it and it deletes itself. It holds the dragged
// item (strongly) and its bar (weakly: a bar destroyed mid-drag ends the drag
// with no hand-over).
//
// Collaborators for tests: the mouse (position at the start; the button for
// the timer), the desktop (window rectangles and front-to-back order) and the
// clock of the size glides.
//
// Main thread only. Nothing is caught here: an exception from the bar's
// operations or their handlers reaches the caller of the step (the event
// loop's notify).
#pragma once

#include "core/geometry/Coordinates.h"
#include "core/input/MouseState.h"
#include "folderview/tabs/MivoTabDragWindow.h"
#include "folderview/tabs/MivoTabItem.h"
#include "runtime/Clock.h"
#include "runtime/Picture.h"
#include "widgets/windows/TransparentWindow.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QTimer>
#include <functional>
#include <memory>

namespace kavio {

class MivoTabBar;
class MivoTweenContainer;

class MivoTabDragging : public TransparentWindow, public MivoTabDragWindow {
    Q_OBJECT

public:
    using sPoint = Coordinates::sPoint;

    // Where the program's windows are and how they are stacked.
    struct Desktop {
        // A window's content rectangle in screen coordinates.
        std::function<QRect(QWidget* window)> WindowRect;
        // The program's windows, the front one first.
        std::function<QList<QWidget*>()> FrontToBack;
    };

    explicit MivoTabDragging(QWidget* parent = nullptr);
    ~MivoTabDragging() override;

    // Registers the program's drag-window factory: a new window per drag.
    static void Register();

    // ---- collaborators (before StartDrag); null or empty restore the system's
    void SetMouseState(std::shared_ptr<const MouseState> mouse);
    void SetDesktop(Desktop desktop);
    void SetClock(ClockFn clock);

    // ---- MivoTabDragWindow
    void StartDrag(MivoTabItem* item) override;

    // Brings the window to the front without activating it.
    virtual void Show();
    // The bar of the source bar's group under the screen point, or nullptr.
    MivoTabBar* TabBarForPoint(int x, int y) const;

    // ---- state
    MivoTabItem* TargetItem() const { return targetItem_.get(); }
    MivoTabBar* TargetParent() const;
    sPoint PLocal() const { return pLocal_; }
    sPoint LastMouseP() const { return lastMouseP_; }
    int LastViewMode() const { return lastViewMode_; }
    Picture TabImg() const { return tabImg_; }
    Picture ContThumbImg() const { return contThumbImg_; }
    // What the window shows: the tab picture, or the composite of mode 2.
    Picture Backdrop() const { return backdrop_; }
    MivoTweenContainer* TWC() const;
    QTimer& TimerCheckCursor() { return timer_; }

protected:
    // The opening step: the closed-hand cursor.
    void Open() override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TimerCheckCursor_Action();
    // The pointer is at p: when it moved, the window follows and Moved runs.
    void Follow(sPoint p);
    // The button came up at p: the drag ends there.
    void EndDrag(sPoint p, bool releaseSeen);
    void Moved(int x, int y);
    void Uped(int x, int y);
    sPoint ToBarLocal(int x, int y, MivoTabBar* bar) const;
    int InsIndexInBarForPoint(int x, int y, MivoTabBar* bar) const;
    void SetViewMode(int mode);
    Picture Composite() const;
    QRect WindowRect(QWidget* window) const;

    MivoTabItemRef targetItem_;
    QPointer<MivoTabBar> targetParent_;
    // The object whose events are watched (the source bar).
    QPointer<QObject> filtered_;
    sPoint pLocal_;
    sPoint lastMouseP_;
    int lastViewMode_ = 1;
    Picture tabImg_;
    Picture contThumbImg_;
    Picture backdrop_;
    QPointer<MivoTweenContainer> twc_;
    QTimer timer_;
    bool dragging_ = false;
    std::shared_ptr<const MouseState> mouse_;
    Desktop desktop_;
};

} // namespace kavio
