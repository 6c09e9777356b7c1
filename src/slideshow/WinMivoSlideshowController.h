// WinMivoSlideshowController: the floating control panel of a running
// slideshow: a 500 × 64 frameless tool window above the slideshow window with
// six buttons (previous, stop, next, pick-up, delete, quit) on a background
// by which it is dragged. It waits just below the main screen and slides up
// to the bottom of the screen's usable area as soon as the mouse moves; once
// the mouse has rested for 3 s outside it, it slides down out of sight (and
// hides at the end, since window managers may keep windows on the screen).
// While it has the keyboard it takes the slideshow's keys.
//
// Every 250 ms a check compares the mouse with where it was: a move of 1 px
// or more outside the panel brings it in, 3,000,000 µs without one sends it
// away; a mouse over the panel changes nothing. Slides run 500 ms on the top
// edge only (ease-out in, ease-in out); one slide takes over from the other
// where it stands. The left edge stays where the start or the user's last
// drag put it.
//
// The pick-up, delete and stop buttons change one value of the show (a mark
// of the current picture, auto-play) and nothing else. Refreshes follow the
// show's (StatusChanged); deactivated, the panel comes to the front again
// without taking the keyboard.
//
// Collaborators for tests: the mouse, the microsecond clock and the screens
// (Screens::SetSource). Threads: main thread only. Failures: nothing is
// caught; StatusChanged passes an exception on after restoring the show.
#pragma once

#include "core/geometry/Coordinates.h"
#include "folderview/tabs/FadingWindow.h"
#include "runtime/Clock.h"
#include "slideshow/MivoSlideshow.h"

#include <QtCore/QTimer>
#include <memory>

class QPushButton;

namespace kavio {

class DragableCanvas;
class MivoTweenContainer;
class MouseState;

class WinMivoSlideshowController : public FadingWindow {
    Q_OBJECT

public:
    explicit WinMivoSlideshowController(QWidget* parent = nullptr);
    ~WinMivoSlideshowController() override;

    // Before Init.
    void SetMouse(std::shared_ptr<const MouseState> mouse);
    void SetClock(ClockFn clock);

    void Init(const MivoSlideshowRef& slideshow);
    virtual void StatusChanged();
    void AppearWindow();
    void DisppearWindow();
    MivoTweenContainer* TwCont();
    Coordinates::sPoint PosOnVsible() const;
    Coordinates::sPoint PosOnInvisible() const;

    // One visibility check, as the timer runs it.
    void TimerVisibleChecker_Action();
    bool Event_KeyDown(const QString& key);

    DragableCanvas* CBack() const { return cBack_; }
    QPushButton* BGoPrev() const { return bGoPrev_; }
    QPushButton* BGoNext() const { return bGoNext_; }
    QPushButton* BPickup() const { return bPickup_; }
    QPushButton* BDelete() const { return bDelete_; }
    QPushButton* BClose() const { return bClose_; }
    QPushButton* BStop() const { return bStop_; }
    QTimer* TimerVisibleChecker() { return &timerVisibleChecker_; }
    bool Appeared() const { return IsAppeared; }

protected:
    void Close() override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    MivoSlideshowRef SlideshowController;
    Coordinates::sPoint MousePos;
    double MousePosStopMS = 0;
    bool IsAppeared = false;
    MivoTweenContainer* TC = nullptr;

private:
    void CreateControls();
    void Slide(bool in);
    void BPickup_Action(bool pressed);
    void BDelete_Action(bool pressed);
    void BStop_Action(bool pressed);

    DragableCanvas* cBack_ = nullptr;
    QPushButton* bGoPrev_ = nullptr;
    QPushButton* bGoNext_ = nullptr;
    QPushButton* bPickup_ = nullptr;
    QPushButton* bDelete_ = nullptr;
    QPushButton* bClose_ = nullptr;
    QPushButton* bStop_ = nullptr;
    QTimer timerVisibleChecker_;
    std::shared_ptr<const MouseState> mouse_;
    ClockFn clock_;
};

} // namespace kavio
