// EventProvideWindow: a window base that routes input to controls marked for
// it, without code in the window itself:
// - the mouse wheel scrolls the window's default scroll bars wherever the
//   pointer is over the window;
// - a press on the window's background gives the keyboard focus to the
//   window's default key control, so that keys go there.
//
// A control takes part by deriving from one of the marks:
// DefaultWheelAccepter (on a QScrollBar; DefaultScrollBar is the ready-made
// one) and DefaultKeyAccepter (on any widget). The window finds them once,
// when it first opens (is first shown), in its control order (depth first, in
// creation order); the last one of each kind wins. A marked scroll bar serves
// the horizontal or the vertical direction by its orientation. Controls added
// later are not considered.
//
// Subclasses implement Open, MouseDown and MouseWheel instead of the widget's
// own handlers; they are raised after the window's own handling.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>

namespace kavio {

// Marks a scroll bar class as a target of the window's mouse wheel.
class DefaultWheelAccepter {
public:
    virtual ~DefaultWheelAccepter() = default;
};

// Marks a control class as the receiver of the keyboard focus when the
// window's background is clicked.
class DefaultKeyAccepter {
public:
    virtual ~DefaultKeyAccepter() = default;
};

// A scroll bar that the window's wheel scrolls.
class DefaultScrollBar : public QScrollBar, public DefaultWheelAccepter {
    Q_OBJECT
public:
    explicit DefaultScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr)
        : QScrollBar(orientation, parent) {}
};

class EventProvideWindow : public QWidget {
    Q_OBJECT
public:
    explicit EventProvideWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);
    ~EventProvideWindow() override;

protected:
    // The window's own handling of opening, a background press and the wheel.
    // deltaX/deltaY are in wheel steps, positive to the right and downwards.
    virtual void Event_Open();
    virtual bool Event_MouseDown(int x, int y);
    virtual bool Event_MouseWheel(int x, int y, int deltaX, int deltaY);

    // Raised for subclasses after the window's own handling.
    virtual void Open() {}
    virtual bool MouseDown(int /*x*/, int /*y*/) { return false; }
    virtual bool MouseWheel(int /*x*/, int /*y*/, int /*deltaX*/, int /*deltaY*/) { return false; }

    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<QWidget> DefAcc_Key;
    QPointer<QScrollBar> DefAcc_ScrollX;
    QPointer<QScrollBar> DefAcc_ScrollY;

private:
    void FindDefaultControls();
    // Turns a wheel event into whole steps (partial steps of smooth wheels
    // add up) and handles it; true when it was consumed.
    bool RouteWheel(QWheelEvent* event, const QPoint& windowPos);

    bool opened_ = false;
    QPointer<QWindow> filteredWindow_;
    QPoint wheelRemainder_;
};

} // namespace kavio
