// WinDebugSandBox_Rect: the rectangle bench ("Debuging"). Two rectangles on a
// canvas: r1 framed blue, r2 framed green, and the parts of r1 that r2 leaves
// uncovered (Coordinates::sRectSub), each filled &hFFDD99 and framed
// &hFF6633. Four sliders set the widths and heights (the top-left corners
// stay); a press on a rectangle (Coordinates::IsIn, r2 before r1) grabs it
// and dragging moves it by the mouse's movement. Every change repaints the
// whole canvas, drawn first into a fresh 72-dpi picture of the canvas size.
//
// One window at a time (Shared); closing it ends it, and the next one starts
// from r1 = (100, 50, 100 × 100) and r2 = (120, 80, 50 × 50). Main thread.
#pragma once

#include "core/geometry/Coordinates.h"
#include "devtools/testbench/PictureBenchSupport.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QPainter;
class QSlider;

namespace kavio {

class WinDebugSandBox_Rect : public QWidget {
    Q_OBJECT
public:
    // The open bench, or a new one (callers show it).
    static WinDebugSandBox_Rect* Shared();
    static WinDebugSandBox_Rect* Instance();

    WinDebugSandBox_Rect();

    Coordinates::sRect r1;
    Coordinates::sRect r2;
    Coordinates::sPoint LastP;
    // "r1", "r2", or empty when the last press hit neither.
    QString DragTargetRect;

    PictureBench::Canvas* Canvas1() const { return canvas1_; }
    QSlider* SlR1W() const { return slR1W_; }
    QSlider* SlR1H() const { return slR1H_; }
    QSlider* SlR2W() const { return slR2W_; }
    QSlider* SlR2H() const { return slR2H_; }

    // Repaints the whole canvas.
    void UpdateRect();

    // The canvas's handlers (canvas coordinates); MouseDown answers whether
    // the press grabbed a rectangle.
    bool Canvas1_MouseDown(int64_t x, int64_t y);
    void Canvas1_MouseDrag(int64_t x, int64_t y);
    void Canvas1_Paint(QPainter& g);

private:
    void Event_Open();
    QSlider* AddSlider(int left, int top, int value);

    PictureBench::Canvas* canvas1_ = nullptr;
    QSlider* slR1W_ = nullptr;
    QSlider* slR1H_ = nullptr;
    QSlider* slR2W_ = nullptr;
    QSlider* slR2H_ = nullptr;
};

} // namespace kavio
