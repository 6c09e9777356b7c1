/*
 * Two windows that try out MivoTweenContainer with an easing and a duration picked by the user. In
 * the first, a click sends the button gliding to the mouse; in the second, clicks alternately
 * scatter a cloud of points and gather it at the mouse. Both follow the same order: fetch a tween
 * for each target and property, give it its end value, set duration and type, then start the
 * container. The second window also repaints its canvas from the container's OnUpdate, as its
 * points are plain data and not widgets.
 */
#include "devtools/testbench/WinDebugSandBox_Tween.h"

#include "core/geometry/TextRoom.h"
#include "messages/MC.h"
#include "runtime/ImplicitInstance.h"
#include "runtime/PlainText.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <algorithm>

namespace kavio {

namespace {

// Handed to both containers when they are made and again at each Start; 50 ms means about 20 steps
// a second.
constexpr int kTweenBenchPeriodMs = 50;
// With CustomizeWindowHint only the buttons named here appear, so there is no maximize button.
constexpr Qt::WindowFlags kTweenBenchFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                             Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                             Qt::WindowCloseButtonHint;

QComboBox* MakeTweenEaseMenu(QWidget* parent, const QRect& rect) {
    auto* menu = new QComboBox(parent);
    // The row is the tween type: linear, ease in, ease out.
    menu->addItems({MC::None(), MC::Bench_EaseIn(), MC::Bench_EaseOut()});
    menu->setCurrentIndex(0);
    menu->setGeometry(rect);
    return menu;
}

QSlider* MakeTweenSlider(QWidget* parent, const QRect& rect, int minimum, int maximum, int value) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    // Range before value: a new QSlider ends at 99, so a duration of 1000 set first would be cut
    // down.
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setSingleStep(1);
    slider->setPageStep(20);
    slider->setTracking(true);
    slider->setGeometry(rect);
    return slider;
}

QLabel* MakeTweenLabel(QWidget* parent, const QString& text, const QRect& rect) {
    auto* label = PlainText::NewLabel(text, parent);
    label->setGeometry(rect);
    return label;
}

// A caption as wide as its text; the control after it moves clear of it.
void KeepClear(QLabel* caption, QWidget* next) {
    caption->resize(TextRoom::NeededWidth(caption), caption->height());
    TextRoom::ShiftRight({next}, TextRoom::Overlap(caption, next, 2));
}

// The Tween2 canvas: painted whole by its window, clicks go to Run.
class TweenStage : public QWidget {
public:
    // The stage is a child of the window it points to, so the window deletes it and the plain
    // pointer needs no guard.
    explicit TweenStage(WinDebugSandBox_Tween2* window) : QWidget(window), window_(window) {
        setAutoFillBackground(true);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        window_->PaintStage(g, width(), height());
    }
    void mousePressEvent(QMouseEvent* event) override {
        // The position is relative to this canvas, the same coordinates PaintStage draws in, so
        // Run can use it as a target unchanged.
        const QPointF p = event->position();
        window_->Run(p.x(), p.y());
    }

private:
    WinDebugSandBox_Tween2* window_;
};

} // namespace

// ---- WinDebugSandBox_Tween ----

WinDebugSandBox_Tween* WinDebugSandBox_Tween::Shared() { return ImplicitInstance<WinDebugSandBox_Tween>::Get(); }
WinDebugSandBox_Tween* WinDebugSandBox_Tween::Instance() { return ImplicitInstance<WinDebugSandBox_Tween>::Open(); }

// An empty clock falls back to the system clock. It is kept in clock_ because the container that
// needs it is not made until the first click.
WinDebugSandBox_Tween::WinDebugSandBox_Tween(ClockFn clock)
    : QWidget(nullptr, kTweenBenchFlags), clock_(clock ? std::move(clock) : SystemClock()) {
    setWindowTitle(QStringLiteral("Tween"));
    setFixedSize(636, 360);
    QLabel* easing = MakeTweenLabel(this, MC::Bench_Easing_c(), QRect(13, 14, 100, 20));
    pmEase_ = MakeTweenEaseMenu(this, QRect(83, 14, 170, 20));
    KeepClear(easing, pmEase_);
    MakeTweenLabel(this, MC::Bench_Duration_c(), QRect(277, 16, 100, 20));
    slDuration_ = MakeTweenSlider(this, QRect(347, 18, 170, 16), 20, 3000, 1000);
    button1_ = new QPushButton(QStringLiteral("click in window"), this);
    button1_->setGeometry(238, 189, 160, 22);
    button1_->setAutoDefault(false);
}

void WinDebugSandBox_Tween::mousePressEvent(QMouseEvent* event) {
    // Reaches here only for clicks outside the controls: they take their own.
    const QPoint p = event->position().toPoint();
    Event_MouseDown(p.x(), p.y());
}

bool WinDebugSandBox_Tween::Event_MouseDown(int x, int y) {
    // Made once, on the first click; later clicks reuse the same container.
    if (!twC_) twC_ = new MivoTweenContainer(kTweenBenchPeriodMs, this, clock_);
    const MivoTweenRef left = twC_->TweenFor(button1_, QStringLiteral("Left"));
    const MivoTweenRef top = twC_->TweenFor(button1_, QStringLiteral("Top"));
    // The end value is a corner, so half the button's size is taken off to centre it on the mouse.
    // For the 160 × 22 button, a click at (300, 200) gives left 220 and top 189.
    left->StartTween(double(x) - double(button1_->width()) * 0.5);
    top->StartTween(double(y) - double(button1_->height()) * 0.5);
    for (const MivoTweenRef& t : {left, top}) {
        // Slider and menu are read at each click, so a change to them takes effect with the next
        // click.
        t->DurationMiliSec = slDuration_->value();
        t->TweenType = pmEase_->currentIndex();
    }
    twC_->Start(kTweenBenchPeriodMs);
    return false;
}

// ---- WinDebugSandBox_Tween2 ----

WinDebugSandBox_Tween2* WinDebugSandBox_Tween2::Shared() { return ImplicitInstance<WinDebugSandBox_Tween2>::Get(); }
WinDebugSandBox_Tween2* WinDebugSandBox_Tween2::Instance() {
    return ImplicitInstance<WinDebugSandBox_Tween2>::Open();
}

WinDebugSandBox_Tween2::WinDebugSandBox_Tween2(ClockFn clock, RandomFn random)
    : QWidget(nullptr, kTweenBenchFlags), random_(std::move(random)), generator_(std::random_device{}()) {
    setWindowTitle(QStringLiteral("Tween"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    // The window is still hidden, so Qt holds the resize event back until it is shown. That
    // matters because resizeEvent uses canStage_, which is made further down.
    resize(636, 464);
    QLabel* easing = MakeTweenLabel(this, MC::Bench_Easing_c(), QRect(13, 14, 100, 20));
    pmEase_ = MakeTweenEaseMenu(this, QRect(83, 14, 126, 20));
    KeepClear(easing, pmEase_);
    MakeTweenLabel(this, MC::Bench_Duration_c(), QRect(221, 14, 100, 20));
    slDuration_ = MakeTweenSlider(this, QRect(291, 16, 95, 16), 20, 3000, 1000);
    QLabel* count = MakeTweenLabel(this, MC::Bench_Count_c(), QRect(407, 14, 36, 20));
    slCount_ = MakeTweenSlider(this, QRect(441, 16, 95, 16), 3, 300, 20);
    KeepClear(count, slCount_);
    canStage_ = new TweenStage(this);
    canStage_->setGeometry(20, 48, 596, 396);

    // Made with the window: the points stay put until the first click.
    twC_ = new MivoTweenContainer(kTweenBenchPeriodMs, this, clock ? std::move(clock) : SystemClock());
    // Holds the window through a QPointer, which turns null when the window is destroyed; an
    // update arriving after that does nothing.
    twC_->OnUpdate = [window = QPointer<WinDebugSandBox_Tween2>(this)] {
        if (window) window->Redraw();
    };
}

// The points go before the container: their tweens then see them gone.
WinDebugSandBox_Tween2::~WinDebugSandBox_Tween2() = default;

double WinDebugSandBox_Tween2::Random() {
    // A source passed to the constructor replaces the generator. Its numbers should lie in 0 to 1
    // like the generator's, since callers scale them by a width or height.
    if (random_) return random_();
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator_);
}

void WinDebugSandBox_Tween2::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The canvas keeps its margins to all four edges.
    canStage_->setGeometry(20, 48, std::max(0, width() - 40), std::max(0, height() - 68));
}

void WinDebugSandBox_Tween2::Run(double x, double y) {
    // Flipped on every click, which makes the clicks alternate between scattering and gathering.
    isOut_ = !isOut_;
    // Comes before the loop so that points added for the current slider value get tweens in this
    // same run.
    ChangePointCount(slCount_->value());
    for (const auto& p : pArr_) {
        const MivoTweenRef tx = twC_->TweenFor(p.get(), QStringLiteral("X"));
        const MivoTweenRef ty = twC_->TweenFor(p.get(), QStringLiteral("Y"));
        double toX = x;
        double toY = y;
        // Scattering ignores the click position: each point draws its own target on the canvas.
        // With a width of 596 and r1 = 0.25, toX is 149. Otherwise all points share the click as
        // their target.
        if (isOut_) {
            const double r1 = Random();
            const double r2 = Random();
            toX = canStage_->width() * r1;
            toY = canStage_->height() * r2;
        }
        tx->StartTween(toX);
        ty->StartTween(toY);
    }
    // Set after the loop, so that the tweens fetched for new points are covered as well.
    twC_->SetAllDuration(slDuration_->value());
    twC_->SetAllTweenType(pmEase_->currentIndex());
    twC_->Start(kTweenBenchPeriodMs);
}

void WinDebugSandBox_Tween2::ChangePointCount(int count) {
    const size_t wanted = size_t(std::max(0, count));
    // Shrinking destroys points from the end, and the rest keep their places: going from 20 to 5
    // drops the last 15.
    if (pArr_.size() > wanted) pArr_.resize(wanted);
    while (pArr_.size() < wanted) {
        // Drawn into named variables because C++ does not fix the order in which arguments are
        // evaluated; this way x always takes the first number and y the second.
        const double r1 = Random();
        const double r2 = Random();
        pArr_.push_back(std::make_unique<TweenBenchPoint>(width() * r1, height() * r2));
    }
}

void WinDebugSandBox_Tween2::Redraw() { canStage_->update(); }

void WinDebugSandBox_Tween2::PaintStage(QPainter& g, int width, int height) const {
    g.eraseRect(0, 0, width, height);
    // X and Y are the centre: a point at (100, 50) fills the 10 × 10 box that starts at (95, 45).
    for (const auto& p : pArr_) g.drawEllipse(QRectF(p->X - 5, p->Y - 5, 10, 10));
}

} // namespace kavio
