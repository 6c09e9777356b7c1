// PictureBench: what the picture benches (rectangles, picture view, file
// cell, resizer, open picture) share: the frame of a developer window, a
// plain canvas whose painting and mouse handling its window supplies,
// controls kept at their distance from the window's edges while it is
// resized, the one-pixel outline of a rectangle, and the bringing up of a
// bench from the launcher.
//
// Main thread only. Nothing here catches: what a window's handler raises
// goes to the application's handling of unhandled exceptions.
#pragma once

#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

namespace kavio::PictureBench {

// A document window with close and minimise buttons and no maximise button,
// titled and sized; a fixed size when not resizable, else 64 × 64 up to
// 32000 × 32000.
void SetUpWindow(QWidget* window, const QString& title, int width, int height, bool resizable);

// Shows the window, or brings the open one to the front.
void BringUp(QWidget* window);

// The outline of a rectangle on its outermost pixels, one pixel wide, in
// the colour given: the rectangle (x, y, w, h) covers the columns x to
// x + w − 1 and the rows y to y + h − 1. Nothing for an empty rectangle.
void FrameRect(QPainter& g, int64_t x, int64_t y, int64_t w, int64_t h, QColor colour);
// The same area filled.
void FillRect(QPainter& g, int64_t x, int64_t y, int64_t w, int64_t h, QColor colour);

// A value of 64 bits brought into the range of an int.
int ToInt(int64_t value);

// A canvas: takes no focus and paints through OnPaint. A press calls
// OnMouseDown (x, y in canvas coordinates); when that answers true, moving
// the mouse with the button held calls OnMouseDrag until the release.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent);

    std::function<void(QPainter&)> OnPaint;
    std::function<bool(int64_t x, int64_t y)> OnMouseDown;
    std::function<void(int64_t x, int64_t y)> OnMouseDrag;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool dragging_ = false;
};

// Keeps controls at their design distance from the window edges they are
// locked to: locked to both left and right, a control stretches with the
// width; locked to the right only, it follows the right edge (the same for
// top and bottom). Controls are recorded at the window's design size.
class Anchors {
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };

    explicit Anchors(QSize designSize) : design_(designSize) {}
    void Add(QWidget* control, int edges);
    // Places every control for the window's new size.
    void Apply(QSize size) const;

private:
    struct Entry {
        QWidget* control;
        QRect designRect;
        int edges;
    };
    QSize design_;
    std::vector<Entry> entries_;
};

} // namespace kavio::PictureBench
