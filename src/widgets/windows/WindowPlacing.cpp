/*
 * Places windows and pulls them back onto the screen, frame included. KeepOnScreen measures the
 * frame, asks Screens for the screen area that holds the window and for a fitted rectangle, and
 * sets the geometry only if that differs. KeepOnScreenOnceFramed does this at once and leaves a
 * small watcher on the window to repeat it when the real frame appears. Both share the last
 * measured frame, which each framed window refreshes.
 */
#include "widgets/windows/WindowPlacing.h"

#include "core/geometry/ScreenSource.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>
#include <algorithm>

namespace kavio::WindowPlacing {

namespace {

// How often and how long a shown window is looked at for its frame.
constexpr int kFramePollMs = 40;
constexpr int kFramePollTries = 50;

// The frame last seen on a framed window: the stand-in for a window not yet
// framed.
Screens::FrameMargins& LastFrame() {
    static Screens::FrameMargins frame;
    return frame;
}

// A window that never gets a frame looks the same here as one not framed yet, hence the limit on
// tries in Look.
bool Framed(const QWidget* window) { return window->frameGeometry() != window->geometry(); }

Screens::FrameMargins FrameOf(const QWidget* window) {
    if (!Framed(window)) return LastFrame();
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    // The clamp keeps a margin from going negative. An outer left of 100 and an inner left of 104
    // give 4; the off-by-one of QRect::right() cancels out in the difference.
    const Screens::FrameMargins frame{std::max(0, inner.left() - outer.left()), std::max(0, inner.top() - outer.top()),
                                      std::max(0, outer.right() - inner.right()),
                                      std::max(0, outer.bottom() - inner.bottom())};
    LastFrame() = frame;
    return frame;
}

} // namespace

void Place(QWidget* window, std::optional<int> left, std::optional<int> top, QSize size) {
    if (!window) return;
    if (!left && !top) {
        if (size != window->size()) window->resize(size);
        return;
    }
    // An axis without a value keeps its present coordinate. Moving keeps the size and setSize
    // keeps the top left corner, so neither step undoes the other.
    QRect now = window->geometry();
    if (left) now.moveLeft(*left);
    if (top) now.moveTop(*top);
    now.setSize(size);
    if (now != window->geometry()) window->setGeometry(now);
}

bool KeepOnScreen(QWidget* window) {
    if (!window) return false;
    const Screens::FrameMargins frame = FrameOf(window);
    const QRect now = window->geometry();
    const Coordinates::sRect outer{now.x() - frame.left, now.y() - frame.top, now.width() + frame.left + frame.right,
                                   now.height() + frame.top + frame.bottom};
    const Coordinates::sRect area = Screens::Holding(outer).available;
    const QSize least = window->minimumSize();
    const Coordinates::sRect fitted = Screens::FitInside({now.x(), now.y(), now.width(), now.height()}, frame, area,
                                                         least.width(), least.height());
    const QRect placed(int(fitted.x), int(fitted.y), int(fitted.w), int(fitted.h));
    if (placed == now) return false;
    window->setGeometry(placed);
    return true;
}

void KeepOnScreenOnceFramed(QWidget* window) {
    if (!window) return;
    KeepOnScreen(window);
    // The window manager frames a window some time after it shows: once the
    // window shows, the frame it adds is looked for until it is there.
    class FrameWatch : public QObject {
    public:
        explicit FrameWatch(QWidget* window) : QObject(window), window_(window) {
            timer_.setInterval(kFramePollMs);
            connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
            window->installEventFilter(this);
            if (window->isVisible()) timer_.start();
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == window_ && event->type() == QEvent::Show && !timer_.isActive()) timer_.start();
            return QObject::eventFilter(watched, event);
        }

    private:
        void Look() {
            // Tries count only while the window is visible and unframed: 50 ticks of 40 ms, about
            // two seconds. A window hidden meanwhile ends the watch without being placed.
            if (window_->isVisible() && !Framed(window_) && ++tries_ < kFramePollTries) return;
            timer_.stop();
            if (window_->isVisible()) KeepOnScreen(window_);
            window_->removeEventFilter(this);
            deleteLater();
        }
        QWidget* window_;
        QTimer timer_;
        int tries_ = 0;
    };
    // The window is the watcher's QObject parent, so a window destroyed early takes the watcher
    // and its timer with it.
    new FrameWatch(window);
}

} // namespace kavio::WindowPlacing
