/*
 * Carries a dragged toolbar item by polling the mouse instead of handling mouse events. Init
 * stores the grab offset and starts the timer; each tick then moves the window, compares the
 * pointer with the bar's rectangle and turns the difference from the last tick into one report to
 * the bar. A release ends the ticks and starts the fade, and closing lets go of bar and item.
 */
#include "folderview/toolbar/ToolBarItemWinDragging.h"

#include "folderview/tabs/WindowTransparentAnimater.h"
#include "folderview/tabs/ZbExWinMng.h"
#include "folderview/toolbar/ToolBarView.h"
#include "widgets/windows/WindowList.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QPainter>
#include <cmath>

namespace kavio {

namespace {

constexpr double kMicrosecondsPerTick = 1'000'000.0 / 60.0;

} // namespace

ToolBarItemWinDragging::ToolBarItemWinDragging(std::shared_ptr<const MouseState> mouse, ClockFn clock)
    : mouse_(mouse ? std::move(mouse) : SystemMouseState()), clock_(clock ? std::move(clock) : SystemClock()) {
    setAttribute(Qt::WA_DeleteOnClose);
    // A picture under the pointer: the mouse goes to what lies below.
    setWindowFlag(Qt::WindowTransparentForInput, true);
    setWindowTitle(QStringLiteral("ToolBar"));
    WindowList::SetIgnored(this, true);
    timer_.setInterval(kPeriodMs);
    connect(&timer_, &QTimer::timeout, this, &ToolBarItemWinDragging::TimerMCnt_Action);
}

ToolBarItemWinDragging::~ToolBarItemWinDragging() { timer_.stop(); }

// The clock counts microseconds, so 1,000,000 gives 60 ticks.
double ToolBarItemWinDragging::Ticks() const { return std::floor(clock_() / kMicrosecondsPerTick); }

bool ToolBarItemWinDragging::Init(int64_t x, int64_t y, ToolBarView* bar, const ToolBarItemRef& item) {
    // The button may have been released before the window was ready; the drag then ends without a
    // drop report.
    if (!bar || !item || !mouse_->ButtonDown()) {
        CloseNow();
        return false;
    }
    pFirst_ = QPoint(int(x), int(y));
    targetView_ = bar;
    item_ = item;
    const Coordinates::sPoint p = mouse_->Position();
    // With the pointer at (500, 300) and a grab at (10, 20), the window's corner goes to (490,
    // 280).
    place_ = QPoint(int(p.x - x), int(p.y - y));
    setGeometry(place_.x(), place_.y(), int(item->Width), int(item->Height));
    ShowWindow();
    timer_.start();
    return true;
}

void ToolBarItemWinDragging::ShowWindow() {
    ZbExWinMng::SetWindowAlpha(this, kShownAlpha);
    Show();
}

void ToolBarItemWinDragging::Show() {
    if (std::optional<CocoaLibMod::NSWindow> native = ZbExWinMng::CocoaWindow(this)) native->orderFront();
}

bool ToolBarItemWinDragging::BarGone() const {
    const ToolBarView* bar = targetView_.data();
    return !bar || !bar->window()->isVisible();
}

// Uses the bar unchecked, so BarGone has to be asked first, as the tick does.
QRect ToolBarItemWinDragging::BarRect() const {
    const ToolBarView* bar = targetView_.data();
    return QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
}

void ToolBarItemWinDragging::TimerMCnt_Action() {
    if (BarGone()) {
        CloseNow();
        return;
    }
    ToolBarView* bar = targetView_.data();
    const Coordinates::sPoint p = mouse_->Position();
    const int mx = int(p.x), my = int(p.y);
    bool moved = false;
    // Compared with the intended place, not with pos(), which the platform may not keep in step.
    if (place_.x() != mx - pFirst_.x()) {
        place_.setX(mx - pFirst_.x());
        moved = true;
    }
    if (place_.y() != my - pFirst_.y()) place_.setY(my - pFirst_.y());
    if (pos() != place_) move(place_);

    // Swings between 0.3 and 0.7, one round taking about 126 ticks or 2.1 seconds. The flag is
    // still the last tick's.
    if (!onViewLastTime_) ZbExWinMng::SetWindowAlpha(this, float(0.5 + 0.2 * std::sin(Ticks() / 20.0)));

    // Half-open: the bar's left column and top row are on it.
    const QRect r = BarRect();
    const bool over = r.left() <= mx && r.top() <= my && mx < r.left() + r.width() && my < r.top() + r.height();
    const int64_t bx = mx - r.left(), by = my - r.top();
    // A report may close this window, and closeEvent clears item_; the copy keeps the item alive
    // until the call is over.
    const ToolBarItemRef item = item_;

    // Tested before enter and exit: a release on the very tick the pointer reaches the bar is
    // reported as a drop, without an enter before it.
    if (!mouse_->ButtonDown()) {
        if (over) bar->DraggingItemDropIn(item, bx, by);
        else bar->DraggingItemDropOut(item);
        // Stopped before the fade, or the next tick would report the drop a second time.
        timer_.stop();
        CloseWindow();
        return;
    }
    if (over == onViewLastTime_) {
        if (over && moved) bar->DraggingItemMove(item, bx, by);
        return;
    }
    if (over) {
        if (QPointer<WindowTransparentAnimater> animator =
                WindowTransparentAnimater::Start(this, float(kOverBarAlpha), float(kOverBarAlpha), 0.1))
            animator->Finish();
        bar->DraggingItemEnter(item);
        // Set after the report: if that throws, the next tick still sees a change and reports the
        // enter again.
        onViewLastTime_ = true;
        return;
    }
    bar->DraggingItemExit(item);
    onViewLastTime_ = false;
}

void ToolBarItemWinDragging::CloseWindow() { ZbExWinMng::DisappearWindow(this); }

void ToolBarItemWinDragging::CloseNow() {
    timer_.stop();
    close();
}

void ToolBarItemWinDragging::paintEvent(QPaintEvent*) {
    // The item is gone once the window has been closed.
    if (!item_) return;
    QPainter g(this);
    item_->PlotImgDraging(g, 0, 0);
}

void ToolBarItemWinDragging::closeEvent(QCloseEvent* event) {
    targetView_ = nullptr;
    item_ = nullptr;
    timer_.stop();
    TransparentWindow::closeEvent(event);
}

} // namespace kavio
