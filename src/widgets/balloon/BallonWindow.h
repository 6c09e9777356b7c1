// BallonWindow: a see-through window drawn as a speech balloon, a body with
// rounded corners and a triangular arrow on one of its four sides.
//
// SetPoint places the balloon beside a target rectangle (screen
// coordinates) so that the arrow's tip touches the middle of the target's
// facing side, optionally choosing the side that keeps most of the balloon on
// the screen. The balloon hides itself AutoHideSeconds after it was last
// placed. It draws only the balloon: subclasses paint the content in Paint.
//
// Sides (Direction): 0 arrow on the top edge, balloon below the target;
// 1 arrow on the right edge, balloon left of the target; 2 arrow on the
// bottom edge, balloon above the target; 3 arrow on the left edge, balloon
// right of the target. Other values are drawn as 3; SetPoint ignores them.
//
// The screen area is the available area of the screen that holds the target
// (the primary screen when none does); tests inject it, and the clock that
// times the self-hide.
//
// Main thread only.
#pragma once

#include "core/geometry/Coordinates.h"
#include "runtime/Clock.h"
#include "widgets/windows/TransparentWindow.h"

#include <QtGui/QColor>
#include <QtGui/QRegion>
#include <functional>

class QPainter;
class QTimer;

namespace kavio {

class BallonWindow : public TransparentWindow {
    Q_OBJECT
public:
    // Gives the available screen area for a target rectangle.
    using ScreenAreaFn = std::function<Coordinates::sRect(const Coordinates::sRect& target)>;

    // Depth of the arrow (the strip it takes from the window) and half its
    // base, in points.
    static constexpr int kArrowDepth = 12;
    static constexpr int kArrowHalfBase = 8;

    explicit BallonWindow(QWidget* parent = nullptr, ClockFn clock = SystemClock(), ScreenAreaFn screenArea = {});
    ~BallonWindow() override;

    // The available area of the screen holding the target's middle, else of
    // the primary screen.
    static Coordinates::sRect DefaultScreenArea(const Coordinates::sRect& target);

    int Direction() const { return direction_; }
    void SetDirection(int direction);
    // The screen point the arrow's tip touches; (0, 0) until SetPoint.
    Coordinates::sPoint PDirection() const { return pDirection_; }
    // 0 or less: the balloon never hides itself.
    double AutoHideSeconds() const { return autoHideSeconds_; }
    void SetAutoHideSeconds(double seconds) { autoHideSeconds_ = seconds; }
    // The body's colour; drawn opaque (any transparency is dropped).
    QColor BackColor() const { return backColor_; }
    void SetBackColor(const QColor& color);

    // The body in window coordinates: the window less the arrow's strip.
    virtual Coordinates::sRect GetContentRect() const;

    // SetPoint with the target rectangle (x, y, 0, 0).
    virtual void SetPoint(int64_t x, int64_t y, bool autoSide);
    // Places the balloon beside the target and restarts the self-hide; with
    // autoSide the side that shows most of the balloon is chosen first. Does
    // not show the balloon.
    virtual void SetPoint(const Coordinates::sRect& target, bool autoSide);

    // Brings the balloon to the front without activating it. Does nothing
    // once the window has been closed.
    virtual void Show();
    // Takes the balloon off the screen without closing it; Show brings it
    // back at the same place with the same content.
    Q_INVOKABLE void ExecHide();

    // True while a self-hide is pending.
    bool IsAutoHidePending() const;
    // True once the window has been closed: Show no longer reopens it.
    bool IsClosed() const { return closed_; }

protected:
    // The window's opening needs nothing more; subclasses get no Open.
    void Open() final {}
    // The content, painted after the balloon on the same painter.
    virtual void Paint(QPainter& g, const QRegion& areas);

    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Top-left corner of the balloon for a side and that side's anchor.
    QPoint Placement(int side, const Coordinates::sPoint& anchor, const Coordinates::sRect& screen) const;
    void RestartAutoHide();
    void AutoHideTick();

    int direction_ = 3;
    Coordinates::sPoint pDirection_;
    double autoHideSeconds_ = 5.0;
    QColor backColor_;

    ClockFn clock_;
    ScreenAreaFn screenArea_;
    QTimer* autoHideRunner_ = nullptr;
    double hideAtMicros_ = 0;
    bool closed_ = false;
};

} // namespace kavio
