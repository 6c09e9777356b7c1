// DragableCanvas: a control the user moves by dragging it, or with
// ShouldMoveWindow its whole window, within bounds (DragMinX ... DragMaxX for
// Left, DragMinY ... DragMaxY for Top; a minimum above its maximum wins) and
// with either axis lockable (the folder window's separators lock one axis and
// bound the other). Left and Top are the control's place in its parent, or,
// moving the window, the window's place on the screen.
//
// A press is draggable only when MouseDown answers true (its default asks the
// owner's handler, else false). The drag starts once the pointer is more than
// 2 points from the press on an axis; from then on the grabbed point follows
// the pointer, clamped into the bounds. MouseDrag is raised only after the
// control or window has really moved (never while pushing against a bound);
// MouseUp at every release of a draggable press.
//
// Moving a window: where the platform refuses to place windows by code
// (Wayland), the drag is handed to the window system's own move
// (QWindow::startSystemMove) once it starts.
//
// Main thread only. Nothing here raises; a handler's exception passes to the
// event's caller.
#pragma once

#include <QtWidgets/QWidget>
#include <functional>

namespace kavio {

class DragableCanvas : public QWidget {
    Q_OBJECT

public:
    explicit DragableCanvas(QWidget* parent = nullptr);

    // The owner's answer to MouseDown (true makes the press draggable).
    void SetMouseDownHandler(std::function<bool(int x, int y)> handler);

    int ClickMouseX = 0;
    int ClickMouseY = 0;
    bool ShouldMoveWindow = false;
    bool IsDragStarted = false;
    bool IsLockX = false;
    bool IsLockY = false;
    int DragMinX = 0;
    int DragMinY = 0;
    int DragMaxX = 32000;
    int DragMaxY = 32000;

    // Whether windows can be placed by code here (false on Wayland).
    static bool WindowsMoveByCode();

Q_SIGNALS:
    // After the control or window moved, with the pointer in control points.
    void MouseDrag(int x, int y);
    void MouseUp(int x, int y);

protected:
    // Control points; the answer decides whether the press is draggable.
    virtual bool MouseDown(int x, int y);

    virtual bool Event_MouseDown(int x, int y);
    virtual void Event_MouseDrag(int x, int y);
    virtual void Event_MouseUp(int x, int y);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint Position() const;
    void SetPosition(const QPoint& p);

    std::function<bool(int, int)> mouseDownHandler_;
    bool pressTaken_ = false;
    bool systemMove_ = false;
};

} // namespace kavio
