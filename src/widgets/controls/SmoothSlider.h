// SmoothSlider: a slider that, besides the usual valueChanged while the thumb
// moves, tells its owner once when the user lets go of the mouse button, so
// that the owner can act on the final value of a drag (ValueChangeFixed).
//
// Every press first goes to the MouseDown handler; when it returns true the
// press belongs to the handler: the slider does not track it and no
// ValueChangeFixed follows. Changes by keyboard or by code raise no
// ValueChangeFixed.
#pragma once

#include <QtWidgets/QSlider>
#include <functional>

namespace kavio {

class SmoothSlider : public QSlider {
    Q_OBJECT
public:
    explicit SmoothSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    explicit SmoothSlider(QWidget* parent = nullptr) : SmoothSlider(Qt::Horizontal, parent) {}

    // Called at every press with its position; true takes the press.
    void SetMouseDownHandler(std::function<bool(int x, int y)> handler) { mouseDown_ = std::move(handler); }

Q_SIGNALS:
    // Once after the button of a tracked press has been released.
    void ValueChangeFixed();

protected:
    // Raises the MouseDown handler; subclasses may override instead.
    virtual bool MouseDown(int x, int y);
    virtual bool Event_MouseDown(int x, int y);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<bool(int, int)> mouseDown_;
    // A press that the slider tracks and whose release is still to come.
    bool tracking_ = false;
};

} // namespace kavio
