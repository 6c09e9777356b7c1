// The tween benches.
//
// WinDebugSandBox_Tween ("Tween"): a click on the window's background sends
// the button "click in window" so that its centre travels to the clicked
// point, with the easing and duration chosen above; a click during a
// movement turns the button from where it is. Clicks on the button itself
// move nothing.
//
// WinDebugSandBox_Tween2 ("Tween"): points drawn as small circles on a canvas.
// The first click on the canvas gathers "数" points at the clicked point, the
// next scatters them over the canvas, and so on alternately. Changing the
// count takes effect at the next click: surplus points are dropped from the
// end, new ones start at random places within the window and fly in.
//
// One window of each class at a time (Shared). The tween clock and the
// random source can be given (tests). Main thread only.
#pragma once

#include "runtime/Clock.h"
#include "widgets/tween/MivoTweenContainer.h"

#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <random>
#include <vector>

class QComboBox;
class QPushButton;
class QSlider;

namespace kavio {

class WinDebugSandBox_Tween : public QWidget {
    Q_OBJECT
public:
    static WinDebugSandBox_Tween* Shared();
    static WinDebugSandBox_Tween* Instance();

    explicit WinDebugSandBox_Tween(ClockFn clock = SystemClock());

    QComboBox* PMEase() const { return pmEase_; }
    QSlider* SlDuration() const { return slDuration_; }
    QPushButton* Button1() const { return button1_; }
    // Null until the first click.
    MivoTweenContainer* TwC() const { return twC_; }

    // A click at (x, y) in window coordinates.
    bool Event_MouseDown(int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    ClockFn clock_;
    QComboBox* pmEase_ = nullptr;
    QSlider* slDuration_ = nullptr;
    QPushButton* button1_ = nullptr;
    MivoTweenContainer* twC_ = nullptr;
};

// A point on the Tween2 canvas; X and Y are what the tweens move.
class TweenBenchPoint : public QObject {
    Q_OBJECT
    Q_PROPERTY(double X MEMBER X)
    Q_PROPERTY(double Y MEMBER Y)
public:
    TweenBenchPoint(double x, double y) : X(x), Y(y) {}
    double X;
    double Y;
};

class WinDebugSandBox_Tween2 : public QWidget {
    Q_OBJECT
public:
    // A uniform random number in [0, 1).
    using RandomFn = std::function<double()>;

    static WinDebugSandBox_Tween2* Shared();
    static WinDebugSandBox_Tween2* Instance();

    // Without a random source the points come from a generator seeded from
    // the system.
    explicit WinDebugSandBox_Tween2(ClockFn clock = SystemClock(), RandomFn random = {});
    ~WinDebugSandBox_Tween2() override;

    QComboBox* PMEase() const { return pmEase_; }
    QSlider* SlDuration() const { return slDuration_; }
    QSlider* SlCount() const { return slCount_; }
    QWidget* CanStage() const { return canStage_; }
    MivoTweenContainer* TwC() const { return twC_; }
    const std::vector<std::unique_ptr<TweenBenchPoint>>& PArr() const { return pArr_; }
    // True after a click that scattered the points (and before the first).
    bool IsOut() const { return isOut_; }

    // A click on the canvas at (x, y) in canvas coordinates.
    void Run(double x, double y);
    // PArr gets exactly count points (surplus dropped from the end, new ones
    // at random places within the window).
    void ChangePointCount(int count);
    // Repaints the canvas (after every step of the tweens).
    void Redraw();
    void PaintStage(QPainter& g, int width, int height) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    double Random();

    RandomFn random_;
    std::mt19937_64 generator_;
    QComboBox* pmEase_ = nullptr;
    QSlider* slDuration_ = nullptr;
    QSlider* slCount_ = nullptr;
    QWidget* canStage_ = nullptr;
    MivoTweenContainer* twC_ = nullptr;
    std::vector<std::unique_ptr<TweenBenchPoint>> pArr_;
    bool isOut_ = true;
};

} // namespace kavio
