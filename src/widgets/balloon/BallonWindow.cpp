/*
 * Places, draws and hides a speech balloon whose arrow points at a target on the screen. SetPoint
 * picks a side, remembers the anchor, moves the window and restarts the self-hide; paintEvent
 * later works out the arrow from that anchor and the window's actual position. Side numbers 0 to 3
 * index the anchors, the preference table and the switches alike, so their order must stay the
 * same everywhere. The self-hide compares a fixed deadline with the clock in short timer steps.
 * Hiding can be undone by Show, closing cannot.
 */
#include "widgets/balloon/BallonWindow.h"

#include "core/util/Helpers.h"
#include "platform/cocoa/NSWindow.h"

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>
#include <QtGui/QScreen>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace kavio {

namespace {

using Coordinates::sPoint;
using Coordinates::sRect;

// While a self-hide is pending the clock is read at least this often, so an
// injected clock is followed too.
constexpr int kAutoHidePollMs = 200;

// The order in which the sides are tried, by the current side: the current
// one, then the opposite one, then the two perpendicular ones.
constexpr std::array<std::array<int, 4>, 4> kSidePreference{{
    {0, 2, 3, 1},
    {1, 3, 0, 2},
    {2, 0, 1, 3},
    {3, 1, 0, 2},
}};

// Held to half the int range, so adding a window's width or height to the result does not
// overflow.
int ToInt(int64_t v) {
    return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2));
}

// Halves are evaluated in floating point and truncated toward zero.
int64_t Trunc(double v) {
    return int64_t(v);
}

} // namespace

BallonWindow::BallonWindow(QWidget* parent, ClockFn clock, ScreenAreaFn screenArea)
    : TransparentWindow(parent),
      backColor_(palette().color(QPalette::Window)),
      clock_(clock ? std::move(clock) : SystemClock()),
      screenArea_(screenArea ? std::move(screenArea) : ScreenAreaFn(&BallonWindow::DefaultScreenArea)) {
    autoHideRunner_ = new QTimer(this);
    // Single shot, because AutoHideTick starts the timer again itself for as long as time remains.
    autoHideRunner_->setSingleShot(true);
    connect(autoHideRunner_, &QTimer::timeout, this, [this] { AutoHideTick(); });
}

BallonWindow::~BallonWindow() = default;

sRect BallonWindow::DefaultScreenArea(const sRect& target) {
    const QPoint middle(ToInt(Trunc(double(target.x) + double(target.w) * 0.5)),
                        ToInt(Trunc(double(target.y) + double(target.h) * 0.5)));
    // No screen is found when the middle lies in a gap or outside the desktop; the primary screen
    // then serves, and without one the area is empty.
    QScreen* screen = QGuiApplication::screenAt(middle);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return sRect{};
    const QRect a = screen->availableGeometry();
    return sRect{a.x(), a.y(), a.width(), a.height()};
}

// Changes the drawing only: the window stays where it is until the next SetPoint. The value is not
// checked here; drawing treats anything outside 0 to 3 as 3.
void BallonWindow::SetDirection(int direction) {
    direction_ = direction;
    update();
}

void BallonWindow::SetBackColor(const QColor& color) {
    backColor_ = color;
    update();
}

// For a window of 284 x 224, side 0 gives (0, 12, 284, 212) and side 3 gives (12, 0, 272, 224).
// The default branch has to match the fallback side in paintEvent, or body and arrow would come
// apart.
sRect BallonWindow::GetContentRect() const {
    const int64_t w = width();
    const int64_t h = height();
    switch (direction_) {
    case 0:
        return sRect{0, kArrowDepth, w, h - kArrowDepth};
    case 1:
        return sRect{0, 0, w - kArrowDepth, h};
    case 2:
        return sRect{0, 0, w, h - kArrowDepth};
    default:
        return sRect{kArrowDepth, 0, w - kArrowDepth, h};
    }
}

void BallonWindow::SetPoint(int64_t x, int64_t y, bool autoSide) {
    SetPoint(sRect{x, y, 0, 0}, autoSide);
}

// Keeps the balloon on the screen only along the edge that carries the arrow. Across it the
// position stays tied to the anchor, so the balloon does not slide over the target and may stick
// out of the screen; SetPoint compares the sides by just that. For side 0, width 284 and an anchor
// at x 100, the left edge would be -42 and is moved to 0 on a screen starting there.
QPoint BallonWindow::Placement(int side, const sPoint& anchor, const sRect& screen) const {
    const int64_t w = width();
    const int64_t h = height();
    const auto clampX = [&](int64_t v) { return Math::BetweenInt(v, screen.x, screen.x + screen.w - w); };
    const auto clampY = [&](int64_t v) { return Math::BetweenInt(v, screen.y, screen.y + screen.h - h); };
    int64_t left = 0;
    int64_t top = 0;
    switch (side) {
    case 0:
        left = clampX(Trunc(double(anchor.x) - double(w) / 2.0));
        top = anchor.y;
        break;
    case 1:
        left = anchor.x - w;
        top = clampY(Trunc(double(anchor.y) - double(h) / 2.0));
        break;
    case 2:
        left = clampX(Trunc(double(anchor.x) - double(w) / 2.0));
        top = anchor.y - h;
        break;
    default:
        left = anchor.x;
        top = clampY(Trunc(double(anchor.y) - double(h) / 2.0));
        break;
    }
    return QPoint(ToInt(left), ToInt(top));
}

void BallonWindow::SetPoint(const sRect& target, bool autoSide) {
    // The direction indexes arrays below, so other values must not get past here. The self-hide is
    // not restarted either.
    if (direction_ < 0 || direction_ > 3) return;

    const sRect screen = screenArea_(target);
    const double midX = double(target.x) + double(target.w) * 0.5;
    const double midY = double(target.y) + double(target.h) * 0.5;
    // Indexed by side: middle of the target's bottom, left, top and right edge. An arrow on the
    // balloon's top edge touches the target's bottom.
    const std::array<sPoint, 4> anchors{{
        {Trunc(midX), target.y + target.h},
        {target.x, Trunc(midY)},
        {Trunc(midX), target.y},
        {target.x + target.w, Trunc(midY)},
    }};

    if (autoSide) {
        std::array<int64_t, 4> visible{};
        for (int side = 0; side < 4; ++side) {
            const QPoint p = Placement(side, anchors[size_t(side)], screen);
            const sRect shown = Coordinates::sRectAnd(sRect{p.x(), p.y(), width(), height()}, screen);
            // The area in square points that would be on the screen if this side were taken.
            visible[size_t(side)] = shown.w * shown.h;
        }
        const int64_t best = *std::max_element(visible.begin(), visible.end());
        // Several sides often tie, for instance when the balloon fits everywhere, and the current
        // side then wins, so the balloon does not jump about. With side 3, a target ending at x
        // 1400 on a screen 1440 wide shows only 40 of 284 points, so side 1 is taken if it fits
        // there.
        for (int side : kSidePreference[size_t(direction_)]) {
            if (visible[size_t(side)] == best) {
                direction_ = side;
                break;
            }
        }
    }

    // Set after the side is final, since paintEvent reads the anchor and the direction together.
    pDirection_ = anchors[size_t(direction_)];
    move(Placement(direction_, pDirection_, screen));
    // The arrow follows the anchor: paint it anew.
    update();
    // The time runs from placing and not from Show, and each new placement starts it afresh.
    RestartAutoHide();
}

void BallonWindow::Show() {
    if (closed_) return;
    CocoaLibMod::NSWindow(this).orderFront();
}

// Leaves closed_ alone, which is what lets Show bring the balloon back.
void BallonWindow::ExecHide() {
    CocoaLibMod::NSWindow(this).orderOut();
}

bool BallonWindow::IsAutoHidePending() const {
    return autoHideRunner_->isActive();
}

void BallonWindow::RestartAutoHide() {
    autoHideRunner_->stop();
    // Written as a negation so that NaN also counts as no self-hide. The timer is already stopped
    // by then, so nothing stays pending.
    if (!(autoHideSeconds_ > 0)) return;
    // The clock counts microseconds: 5 seconds add 5,000,000. The deadline is fixed here, so a
    // later SetAutoHideSeconds takes effect at the next placement.
    hideAtMicros_ = clock_() + autoHideSeconds_ * 1e6;
    AutoHideTick();
}

void BallonWindow::AutoHideTick() {
    const double remainingMicros = hideAtMicros_ - clock_();
    if (remainingMicros <= 0) {
        ExecHide();
        return;
    }
    // Rounded up so that the last wait does not end just short of the deadline: 50.3 ms left gives
    // 51. With 5000 ms left the wait is cut to 200 and the clock is read again.
    const double remainingMs = std::ceil(remainingMicros / 1000.0);
    autoHideRunner_->start(int(std::min<double>(remainingMs, kAutoHidePollMs)));
}

void BallonWindow::Paint(QPainter& g, const QRegion& areas) {
    (void)g;
    (void)areas;
}

void BallonWindow::closeEvent(QCloseEvent* event) {
    TransparentWindow::closeEvent(event);
    // The base class may refuse the close, so the event is looked at only after it has run. A
    // refused close leaves the balloon usable and its self-hide running.
    if (event->isAccepted()) {
        closed_ = true;
        autoHideRunner_->stop();
    }
}

void BallonWindow::paintEvent(QPaintEvent* event) {
    QPainter g(this);
    const int64_t w = width();
    const int64_t h = height();
    if (IsTranslucent()) {
        // Wipes the last drawing, or an arrow that has moved would leave its old shape in the
        // see-through parts. The mode must go back to SourceOver before anything is drawn.
        g.setCompositionMode(QPainter::CompositionMode_Clear);
        g.fillRect(rect(), Qt::transparent);
        g.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    const int side = (direction_ >= 0 && direction_ <= 3) ? direction_ : 3;
    const bool alongWidth = side == 0 || side == 2;
    const int64_t len = alongWidth ? w : h;

    // Where the tip sits along its edge: at the anchor once one is set, in
    // the middle of the edge before.
    int64_t pos = 0;
    if (pDirection_.x < 1 && pDirection_.y < 1) {
        pos = Trunc(double(len) * 0.5);
    } else {
        // From screen to window coordinates. When Placement moved the left edge from -42 to 0 for
        // an anchor at 100, the tip sits at 100 instead of the middle, 142.
        pos = alongWidth ? pDirection_.x - x() : pDirection_.y - y();
    }
    // Bounds the value for the casts to int below when the anchor is far away.
    pos = std::clamp<int64_t>(pos, -100000, 100000);

    // The base stays clear of the body's rounded ends; the tip does not move,
    // so the arrow slants when the anchor lies beyond.
    int64_t c = pos;
    // On an edge 224 long, a tip at 5 gets its base centre at 16 and so a base from 8 to 24; a tip
    // at 220 gets 208 and a base from 200 to 216.
    if (pos - kArrowHalfBase < kArrowHalfBase) c = 2 * kArrowHalfBase;
    if (len - kArrowHalfBase < c + kArrowHalfBase) c = len - 2 * kArrowHalfBase;

    const int p = int(pos);
    const int lo = int(c - kArrowHalfBase);
    const int hi = int(c + kArrowHalfBase);
    const int W = int(w);
    const int H = int(h);
    QPolygon arrow;
    // The base corners lie on the body's edge, kArrowDepth in from the window's, so arrow and body
    // join without a gap.
    switch (side) {
    case 0:
        arrow << QPoint(p, 0) << QPoint(hi, kArrowDepth) << QPoint(lo, kArrowDepth);
        break;
    case 1:
        arrow << QPoint(W, p) << QPoint(W - kArrowDepth, hi) << QPoint(W - kArrowDepth, lo);
        break;
    case 2:
        arrow << QPoint(p, H) << QPoint(hi, H - kArrowDepth) << QPoint(lo, H - kArrowDepth);
        break;
    default:
        arrow << QPoint(0, p) << QPoint(kArrowDepth, hi) << QPoint(kArrowDepth, lo);
        break;
    }

    QColor fill = backColor_;
    fill.setAlpha(255);
    const sRect body = GetContentRect();
    g.setRenderHint(QPainter::Antialiasing);
    // No outline, as it would show as a line between body and arrow.
    g.setPen(Qt::NoPen);
    g.setBrush(fill);
    // Corner arcs 8 wide and 8 high: radius 4.
    g.drawRoundedRect(QRectF(double(body.x), double(body.y), double(body.w), double(body.h)), 4, 4);
    g.drawPolygon(arrow);
    // Puts hints, brush and pen back, so that the Paint of a subclass does not inherit the
    // balloon's settings.
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen());

    Paint(g, event->region());
}

} // namespace kavio
