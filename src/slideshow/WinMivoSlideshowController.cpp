/*
 * Slides a button panel into view when the mouse moves and out once it has rested, and turns
 * buttons and keys into calls on the slideshow or changes of its settings. The timer started in
 * the constructor compares mouse positions and calls AppearWindow or DisppearWindow, which both go
 * through Slide. The handlers share SlideshowController and do nothing while it is empty, as it is
 * after Close and during StatusChanged. A replacement mouse or clock has to be set before Init,
 * which reads the clock to start the rest period.
 */
#include "slideshow/WinMivoSlideshowController.h"

#include "core/geometry/ScreenSource.h"
#include "core/input/KeyTranslator.h"
#include "core/input/MouseState.h"
#include "core/threads/WeakCall.h"
#include "folderview/tabs/DragableCanvas.h"
#include "slideshow/WinMivoSlideShow.h"
#include "messages/MC.h"
#include "model/bundle/BundlePictures.h"
#include "widgets/tween/MivoTweenContainer.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QPushButton>

namespace kavio {

namespace {

constexpr int kPanelWidth = 500;
constexpr int kPanelHeight = 64;
// In the microseconds of clock_, like MousePosStopMS: a mouse last seen moving at 10,000,000 sends
// the panel away at the first check from 13,000,000 on.
constexpr double kRestUs = 3'000'000;

QPushButton* Button(QWidget* parent, const QString& caption, QRect place, bool toggle) {
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(place);
    b->setCheckable(toggle);
    // Without focus a button cannot swallow Space or the arrows, so keys reach keyPressEvent of
    // the window.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoFillBackground(false);
    return b;
}

void SetPicture(QPushButton* b, const Picture& picture) {
    if (!picture) return;
    b->setIcon(QIcon(QPixmap::fromImage(picture->Image())));
    // boundedTo takes the smaller value of each side, so a 16 by 30 picture gets an icon area of
    // 16 by 21, inside the 25 pixel button, and a small picture is not enlarged.
    b->setIconSize(picture->Image().size().boundedTo(QSize(21, 21)));
}

// Holds the show out of the panel while its buttons are set, and puts it back.
class Detached {
public:
    Detached(MivoSlideshowRef& slot) : slot_(slot), held_(std::move(slot)) { slot_.reset(); }
    // Runs on early returns and exceptions too, so the panel cannot be left without its show.
    // Anything put into the slot in the meantime is overwritten.
    ~Detached() { slot_ = std::move(held_); }
    const MivoSlideshowRef& Show() const { return held_; }

private:
    MivoSlideshowRef& slot_;
    MivoSlideshowRef held_;
};

} // namespace

WinMivoSlideshowController::WinMivoSlideshowController(QWidget* parent)
    : FadingWindow(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      mouse_(SystemMouseState()),
      clock_(SystemClock()) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Showing the panel must not take the keyboard from the slideshow window, since it appears at
    // every mouse move.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(MC::SlideShow());
    resize(kPanelWidth, kPanelHeight);
    CreateControls();
    timerVisibleChecker_.setInterval(250);
    connect(&timerVisibleChecker_, &QTimer::timeout, this, [this] { TimerVisibleChecker_Action(); });
    timerVisibleChecker_.start();
}

WinMivoSlideshowController::~WinMivoSlideshowController() = default;

void WinMivoSlideshowController::SetMouse(std::shared_ptr<const MouseState> mouse) {
    mouse_ = mouse ? std::move(mouse) : SystemMouseState();
}

void WinMivoSlideshowController::SetClock(ClockFn clock) { clock_ = clock ? std::move(clock) : SystemClock(); }

void WinMivoSlideshowController::CreateControls() {
    // Created before the buttons: later siblings lie on top, so the background gets only the
    // presses that miss them.
    cBack_ = new DragableCanvas(this);
    cBack_->setGeometry(0, 0, kPanelWidth, kPanelHeight);
    cBack_->setFocusPolicy(Qt::NoFocus);
    cBack_->DragMinX = cBack_->DragMinY = 0;
    cBack_->DragMaxX = cBack_->DragMaxY = 32000;
    // CBack_Open: the background moves the window; every press may drag.
    cBack_->ShouldMoveWindow = true;
    cBack_->SetMouseDownHandler([](int, int) { return true; });
    bGoPrev_ = Button(this, QString(), QRect(18, 17, 25, 25), false);
    SetPicture(bGoPrev_, PicButtonBack());
    bGoNext_ = Button(this, QString(), QRect(90, 18, 25, 25), false);
    SetPicture(bGoNext_, PicButtonPrev());
    bPickup_ = Button(this, MC::Pickup(), QRect(136, 18, 100, 25), true);
    bDelete_ = Button(this, MC::Delete(), QRect(242, 18, 100, 25), true);
    bClose_ = Button(this, MC::Quit(), QRect(374, 17, 100, 25), false);
    bStop_ = Button(this, QStringLiteral("\u25A0"), QRect(55, 17, 25, 25), true);
    connect(bGoPrev_, &QPushButton::clicked, this, [this] {
        // The local copy holds the show for the whole call, even if the call leads back here and
        // empties SlideshowController, as Close and StatusChanged do.
        if (const MivoSlideshowRef show = SlideshowController) show->GoPrev();
    });
    connect(bGoNext_, &QPushButton::clicked, this, [this] {
        if (const MivoSlideshowRef show = SlideshowController) show->GoNext();
    });
    connect(bClose_, &QPushButton::clicked, this, [this] {
        if (const MivoSlideshowRef show = SlideshowController) show->Close();
    });
    connect(bPickup_, &QPushButton::clicked, this, [this](bool pressed) { BPickup_Action(pressed); });
    connect(bDelete_, &QPushButton::clicked, this, [this](bool pressed) { BDelete_Action(pressed); });
    connect(bStop_, &QPushButton::clicked, this, [this](bool pressed) { BStop_Action(pressed); });
}

void WinMivoSlideshowController::Init(const MivoSlideshowRef& slideshow) {
    SlideshowController = slideshow;
    // A window manager keeps a window above the one it belongs to, even a
    // full-screen one.
    if (WinMivoSlideShow* view = slideshow ? slideshow->View() : nullptr) {
        // windowHandle() is null until the native window exists, so both are forced into being
        // before they are linked.
        view->winId(); // both native windows made
        winId();
        if (QWindow* handle = windowHandle()) handle->setTransientParent(view->windowHandle());
    }
    const Coordinates::sPoint p = PosOnInvisible();
    move(int(p.x), int(p.y));
    // The rest period counts from here, so a panel whose mouse never moves is not judged by the
    // initial 0.
    MousePosStopMS = clock_();
}

Coordinates::sPoint WinMivoSlideshowController::PosOnVsible() const {
    // Centred on the whole frame but set on the lower edge of the available area, above a task
    // bar. With a 1920 by 1080 screen at 0, 0 and 1040 available rows, the panel goes to 710, 976.
    const Screens::Screen screen = Screens::Main();
    return {screen.frame.x + (screen.frame.w - width()) / 2, screen.available.y + screen.available.h - height()};
}

Coordinates::sPoint WinMivoSlideshowController::PosOnInvisible() const {
    // Twenty pixels below the frame: on a screen 1080 high at 0 the top edge is 1100, so no part
    // of the panel shows.
    const Screens::Screen screen = Screens::Main();
    return {screen.frame.x + (screen.frame.w - width()) / 2, screen.frame.y + screen.frame.h + 20};
}

MivoTweenContainer* WinMivoSlideshowController::TwCont() {
    if (!TC) {
        TC = new MivoTweenContainer(20, this, clock_);
        TC->DefaultTweenType = MivoTween::EaseOut;
    }
    return TC;
}

void WinMivoSlideshowController::Slide(bool in) {
    // Both directions ask for the tween under the same name, so a new slide replaces the running
    // one instead of pulling against it.
    const std::shared_ptr<MivoTween> tw = TwCont()->TweenFor(this, QStringLiteral("Top"));
    tw->TweenType = in ? MivoTween::EaseOut : MivoTween::EaseIn;
    // Window managers may keep windows on the screen: out of sight means hidden.
    tw->OnEnd = WeakCall(this, [this] {
        // IsAppeared is read when the tween ends, not when it starts, so the panel is hidden only
        // if its latest direction was out.
        if (!IsAppeared) hide();
    });
    if (in) {
        if (!isVisible()) show();
        raise();
    }
    // Starting from the present y() lets a reversed slide go on from where the panel stands,
    // without a jump. Only the top edge is animated, which keeps a dragged panel's x.
    tw->StartTween(double(y()), double(in ? PosOnVsible().y : PosOnInvisible().y), 500);
    TwCont()->Start(50);
    IsAppeared = in;
}

void WinMivoSlideshowController::AppearWindow() {
    if (!IsAppeared) Slide(true);
}

void WinMivoSlideshowController::DisppearWindow() {
    if (IsAppeared) Slide(false);
}

void WinMivoSlideshowController::TimerVisibleChecker_Action() {
    const Coordinates::sRect r{x(), y(), width(), height()};
    const Coordinates::sPoint m = mouse_->Position();
    // Over the panel neither MousePos nor the rest time is touched. Leaving it for another spot
    // then counts as a move and starts a fresh rest period.
    if (Coordinates::IsIn(r, m.x, m.y)) return;
    const double now = clock_();
    if (Coordinates::Distance(MousePos, m) >= 1) {
        MousePosStopMS = now;
        AppearWindow();
        MousePos = m;
    } else if (now - MousePosStopMS >= kRestUs) {
        DisppearWindow();
        MousePos = m;
    }
}

void WinMivoSlideshowController::StatusChanged() {
    // With the member empty, a button handler that runs during the refresh returns at once and
    // cannot write the displayed state back into the settings.
    Detached detached(SlideshowController);
    const MivoSlideshowRef& show = detached.Show();
    if (!show) return;
    bGoPrev_->setEnabled(show->HasPrev());
    bGoNext_->setEnabled(show->HasNext());
    // The button is the inverse of the setting: pressed means auto-play is off. BStop_Action
    // negates in the same way.
    bStop_->setChecked(!show->Settings()->IsAutoPlay);
    const MivoSlideshowItemStatusRef st = show->Settings()->ItemStatus(nullptr);
    if (st) {
        bPickup_->setChecked(st->IsPickedup);
        bDelete_->setChecked(st->IsDeleted);
    }
    // Without a status there is nothing to mark: both buttons are disabled and keep the checked
    // state they last had.
    bPickup_->setEnabled(bool(st));
    bDelete_->setEnabled(bool(st));
    for (QPushButton* b : {bGoPrev_, bGoNext_, bStop_, bPickup_, bDelete_}) b->update();
}

void WinMivoSlideshowController::BPickup_Action(bool pressed) {
    if (!SlideshowController) return;
    // The null argument selects the current picture, the same status that StatusChanged displays.
    if (const MivoSlideshowItemStatusRef st = SlideshowController->Settings()->ItemStatus(nullptr)) st->IsPickedup = pressed;
}

void WinMivoSlideshowController::BDelete_Action(bool pressed) {
    if (!SlideshowController) return;
    if (const MivoSlideshowItemStatusRef st = SlideshowController->Settings()->ItemStatus(nullptr)) st->IsDeleted = pressed;
}

void WinMivoSlideshowController::BStop_Action(bool pressed) {
    if (!SlideshowController) return;
    SlideshowController->Settings()->IsAutoPlay = !pressed;
}

bool WinMivoSlideshowController::Event_KeyDown(const QString& key) {
    if (!SlideshowController) return false;
    const MivoSlideshowRef show = SlideshowController;
    return show->KeyDown(key);
}

void WinMivoSlideshowController::keyPressEvent(QKeyEvent* event) {
    // A key that the show does not take, or that arrives after Close, goes on to the base class.
    if (Event_KeyDown(KeyTranslator::Key(*event))) return;
    FadingWindow::keyPressEvent(event);
}

void WinMivoSlideshowController::changeEvent(QEvent* event) {
    FadingWindow::changeEvent(event);
    // Deactivated: back to the front, without the keyboard.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !IsClosed() && IsShown() && isVisible())
        raise();
}

void WinMivoSlideshowController::Close() {
    // Stopped first, so no later check can slide a closing panel back in.
    timerVisibleChecker_.stop();
    SlideshowController.reset();
}

} // namespace kavio
