// ToolBarItemWinDragging: the small floating window that carries a toolbar
// item while the user drags it. It shows the item's dragging look under the
// pointer at the grab offset, and every 100 ms (TimerMCnt) reads the pointer
// and the button from its MouseState and tells its bar whether the pointer
// came onto the bar (DraggingItemEnter), moved along it (DraggingItemMove,
// only for a horizontal move), left it (DraggingItemExit), or how the drag
// ended: released over the bar (DraggingItemDropIn) or anywhere else
// (DraggingItemDropOut). The bar's rectangle counts its left column and top
// row in and its right column and bottom row out. Off the bar the window
// pulses (alpha 0.5 + 0.2 sin(ticks / 20), ticks being sixtieths of a second
// of its clock); over it the alpha is 0.9; it starts at 0.8. After the
// release it fades out over one second and closes.
//
// The window does not take part in the system's drag and drop, lets the
// mouse through to what lies below, and shows without taking the focus.
// Where the platform does not place top-level windows (Wayland) the window
// keeps its own idea of where it is, so the reports do not depend on it.
//
// Life: the bar makes one per drag and calls Init at once; the window then
// owns itself and is deleted when it closes: at once when Init refuses (no
// bar or item, or the button already up) or when its bar is gone or no
// longer shown in a window at a tick (then without any report), otherwise
// at the end of the fade. It holds its bar weakly and the item strongly
// until it closes.
//
// Main thread only. Nothing is caught here: an exception of a report goes to
// the caller of the tick (the event loop's notify).
#pragma once

#include "core/input/MouseState.h"
#include "folderview/toolbar/ToolBarItemView.h"
#include "runtime/Clock.h"
#include "widgets/windows/TransparentWindow.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <memory>

namespace kavio {

class ToolBarView;

class ToolBarItemWinDragging : public TransparentWindow {
    Q_OBJECT

public:
    static constexpr int kPeriodMs = 100;
    static constexpr double kShownAlpha = 0.8;
    static constexpr double kOverBarAlpha = 0.9;

    // Null collaborators or an empty clock are the system's.
    explicit ToolBarItemWinDragging(std::shared_ptr<const MouseState> mouse = nullptr, ClockFn clock = nullptr);
    ~ToolBarItemWinDragging() override;

    // Starts carrying the item of the bar, grabbed at (x, y) inside the item.
    // False (the window closed at once) for a null bar or item, or when the
    // button is no longer down.
    bool Init(int64_t x, int64_t y, ToolBarView* bar, const ToolBarItemRef& item);
    // Brings the window to the front without activating it.
    void Show();
    // One tick (the timer's action).
    void TimerMCnt_Action();

    QTimer& TimerMCnt() { return timer_; }
    QPoint PFirst() const { return pFirst_; }
    ToolBarView* TargetView() const { return targetView_.data(); }
    const ToolBarItemRef& Item() const { return item_; }
    bool IsItemOnViewLastTime() const { return onViewLastTime_; }
    // Where the window is meant to be (its top-left corner on the screen).
    QPoint Place() const { return place_; }
    // The clock's time in sixtieths of a second.
    double Ticks() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowWindow();
    void CloseWindow();
    // Closes at once, without a fade.
    void CloseNow();
    // The bar's rectangle on the screen.
    QRect BarRect() const;
    bool BarGone() const;

    QPoint pFirst_;
    QPointer<ToolBarView> targetView_;
    ToolBarItemRef item_;
    bool onViewLastTime_ = false;
    QPoint place_;
    QTimer timer_;
    std::shared_ptr<const MouseState> mouse_;
    ClockFn clock_;
};

} // namespace kavio
