/*
 * Shows how one rectangle is cut out of another, live. The sliders and the mouse write to the same
 * two rectangles, r1 and r2, and each change then asks the canvas for a repaint through
 * UpdateRect. Nothing derived is stored: Canvas1_Paint works out the uncovered parts of r1 afresh
 * on every paint, so the picture always follows the current numbers. DragTargetRect and LastP
 * carry a drag from the press to the moves that follow it.
 */
#include "devtools/testbench/WinDebugSandBox_Rect.h"

#include "core/geometry/TextRoom.h"
#include "messages/MC.h"
#include "picture/edit/MPicMng.h"
#include "runtime/ImplicitInstance.h"
#include "runtime/PlainText.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

namespace kavio {

namespace {

const QColor kRectPartFill(0xFF, 0xDD, 0x99);
const QColor kRectPartFrame(0xFF, 0x66, 0x33);
const QColor kRectR1Frame(0x00, 0x00, 0xFF);
const QColor kRectR2Frame(0x00, 0xFF, 0x00);

void RectBenchLabel(QWidget* parent, const QString& text, int left, int top, int width, int height) {
    auto* label = PlainText::NewLabel(text, parent);
    label->setGeometry(left, top, width, height);
}

} // namespace

WinDebugSandBox_Rect* WinDebugSandBox_Rect::Shared() { return ImplicitInstance<WinDebugSandBox_Rect>::Get(); }
WinDebugSandBox_Rect* WinDebugSandBox_Rect::Instance() { return ImplicitInstance<WinDebugSandBox_Rect>::Open(); }

WinDebugSandBox_Rect::WinDebugSandBox_Rect() {
    PictureBench::SetUpWindow(this, QStringLiteral("Debuging"), 644, 497, false);

    auto* text7 = PlainText::NewLabel(MC::Bench_RectHint(), this);
    text7->setGeometry(20, 14, 378, 41);
    TextRoom::WidenRight(text7, 624);

    canvas1_ = new PictureBench::Canvas(this);
    canvas1_->setGeometry(20, 67, 594, 335);
    canvas1_->OnPaint = [this](QPainter& g) { Canvas1_Paint(g); };
    canvas1_->OnMouseDown = [this](int64_t x, int64_t y) { return Canvas1_MouseDown(x, y); };
    canvas1_->OnMouseDrag = [this](int64_t x, int64_t y) { Canvas1_MouseDrag(x, y); };

    RectBenchLabel(this, QStringLiteral("r1"), 20, 410, 100, 20);
    RectBenchLabel(this, QStringLiteral("w : "), 30, 429, 25, 20);
    slR1W_ = AddSlider(66, 433, 100);
    RectBenchLabel(this, QStringLiteral("h : "), 30, 457, 25, 20);
    slR1H_ = AddSlider(67, 461, 100);
    RectBenchLabel(this, QStringLiteral("r2"), 179, 410, 100, 20);
    RectBenchLabel(this, QStringLiteral("w : "), 189, 429, 25, 20);
    slR2W_ = AddSlider(225, 433, 50);
    RectBenchLabel(this, QStringLiteral("h : "), 189, 457, 25, 20);
    slR2H_ = AddSlider(226, 461, 50);

    // Connected only after AddSlider has set the starting values, so building the sliders does not
    // run these handlers. Only the size changes; x and y stay put.
    connect(slR1W_, &QSlider::valueChanged, this, [this](int v) { r1.w = v; UpdateRect(); });
    connect(slR1H_, &QSlider::valueChanged, this, [this](int v) { r1.h = v; UpdateRect(); });
    connect(slR2W_, &QSlider::valueChanged, this, [this](int v) { r2.w = v; UpdateRect(); });
    connect(slR2H_, &QSlider::valueChanged, this, [this](int v) { r2.h = v; UpdateRect(); });

    // Sets both rectangles; its sizes must agree with the slider values above (100, 100, 50, 50),
    // because it does not move the sliders.
    Event_Open();
}

QSlider* WinDebugSandBox_Rect::AddSlider(int left, int top, int value) {
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setGeometry(left, top, 100, 16);
    // The range comes before the value: a new QSlider ends at 99, so a starting value of 100 set
    // first would be cut to 99. The minimum of 1 keeps a slider from giving an empty rectangle.
    slider->setRange(1, 200);
    slider->setValue(value);
    slider->setSingleStep(1);
    slider->setPageStep(20);
    slider->setTracking(true);
    return slider;
}

void WinDebugSandBox_Rect::Event_Open() {
    r1 = Coordinates::sRect{100, 50, 100, 100};
    r2 = Coordinates::sRect{120, 80, 50, 50};
    UpdateRect();
}

void WinDebugSandBox_Rect::UpdateRect() { canvas1_->update(); }

bool WinDebugSandBox_Rect::Canvas1_MouseDown(int64_t x, int64_t y) {
    // r2 first: where the two overlap, the one drawn last is grabbed.
    if (Coordinates::IsIn(r2, x, y)) {
        LastP = {x, y};
        DragTargetRect = QStringLiteral("r2");
        return true;
    }
    if (Coordinates::IsIn(r1, x, y)) {
        LastP = {x, y};
        DragTargetRect = QStringLiteral("r1");
        return true;
    }
    // A press on empty canvas forgets the earlier target, so a drag from there moves nothing.
    DragTargetRect.clear();
    return false;
}

void WinDebugSandBox_Rect::Canvas1_MouseDrag(int64_t x, int64_t y) {
    Coordinates::sRect* target = nullptr;
    if (DragTargetRect == QLatin1String("r1"))
        target = &r1;
    else if (DragTargetRect == QLatin1String("r2"))
        target = &r2;
    if (target) {
        // Moves by the step since the last event. With r1 at (100, 50), a press at (110, 60) and a
        // drag to (115, 58) add 5 and -2, giving (105, 48).
        target->x += x - LastP.x;
        target->y += y - LastP.y;
    }
    // Without this, the next event would add the distance already travelled a second time.
    LastP = {x, y};
    UpdateRect();
}

void WinDebugSandBox_Rect::Canvas1_Paint(QPainter& g) {
    // At the start r2 lies wholly inside r1, so the parts cover 100 × 100 less 50 × 50, or 7500 of
    // r1's 10000 pixels.
    const std::vector<Coordinates::sRect> parts = Coordinates::sRectSub(r1, r2);
    Picture picture = MPicMng::NewMPicture(canvas1_->width(), canvas1_->height(), 32, 1, 1);
    {
        // The inner block ends this painter before the finished image is drawn to the canvas.
        QPainter p(&picture->Image());
        for (const Coordinates::sRect& part : parts) {
            PictureBench::FillRect(p, part.x, part.y, part.w, part.h, kRectPartFill);
            PictureBench::FrameRect(p, part.x, part.y, part.w, part.h, kRectPartFrame);
        }
        // The outlines come after the parts so that no fill hides them, and r2 is last, matching
        // the order in which a press is tested.
        PictureBench::FrameRect(p, r1.x, r1.y, r1.w, r1.h, kRectR1Frame);
        PictureBench::FrameRect(p, r2.x, r2.y, r2.w, r2.h, kRectR2Frame);
    }
    g.drawImage(QPoint(0, 0), picture->Image());
}

} // namespace kavio
