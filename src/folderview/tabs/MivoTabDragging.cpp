// MivoTabDragging: the start of a drag, following the mouse, the release.
// The bar under a point, the view modes and the pictures are in
// MivoTabDraggingView.cpp.
#include "folderview/tabs/MivoTabDragging.h"

#include "core/errors/LogMng.h"
#include "folderview/tabs/MivoTabBar.h"
#include "folderview/tabs/ZbExWinMng.h"
#include "picture/edit/MPicMng.h"
#include "widgets/tween/MivoTweenContainer.h"
#include "widgets/windows/WindowList.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <cmath>

namespace kavio {

namespace {

constexpr int kPollMs = 25;
constexpr int kTweenStepMs = 50;
constexpr double kAlpha = 0.92;
const QString kSender = QStringLiteral("MivoTabDragging");

// Rounded to whole pixels, so a move within one pixel compares equal in Follow and is dropped.
Coordinates::sPoint Global(const QMouseEvent& event) {
    const QPoint p = event.globalPosition().toPoint();
    return {p.x(), p.y()};
}

} // namespace

MivoTabDragging::MivoTabDragging(QWidget* parent) : TransparentWindow(parent), mouse_(SystemMouseState()) {
    setAttribute(Qt::WA_DeleteOnClose);
    // A picture under the pointer: the mouse goes to what lies below.
    setWindowFlag(Qt::WindowTransparentForInput, true);
    WindowList::SetIgnored(this, true);
    resize(120, 20);
    setMinimumSize(12, 8);
    setMaximumSize(32000, 32000);
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, &MivoTabDragging::TimerCheckCursor_Action);
    SetClock(nullptr);
}

MivoTabDragging::~MivoTabDragging() {
    if (filtered_) filtered_->removeEventFilter(this);
}

void MivoTabDragging::Register() {
    // The window gets no parent and frees itself through WA_DeleteOnClose. The bar argument is not
    // needed, as StartDrag takes the bar from the item.
    RegisterTabDragFactory([](MivoTabBar&) -> MivoTabDragWindow* { return new MivoTabDragging(); });
}

void MivoTabDragging::SetMouseState(std::shared_ptr<const MouseState> mouse) {
    mouse_ = mouse ? std::move(mouse) : SystemMouseState();
}

void MivoTabDragging::SetDesktop(Desktop desktop) { desktop_ = std::move(desktop); }

// The container receives its clock when it is made, so a new clock means a new container. The
// constructor calls this too, while twc_ is still null, which delete accepts.
void MivoTabDragging::SetClock(ClockFn clock) {
    delete twc_.data();
    twc_ = new MivoTweenContainer(kTweenStepMs, this, clock ? std::move(clock) : SystemClock());
    twc_->DefaultTweenType = MivoTween::EaseOut;
}

MivoTweenContainer* MivoTabDragging::TWC() const { return twc_.data(); }

MivoTabBar* MivoTabDragging::TargetParent() const { return targetParent_.data(); }

void MivoTabDragging::Open() { setCursor(Qt::ClosedHandCursor); }

// ---- the start

void MivoTabDragging::StartDrag(MivoTabItem* item) {
    MivoTabBar* bar = item ? item->Parent() : nullptr;
    if (!bar) {
        close();
        return;
    }
    // A strong reference, so the item stays alive until EndDrag even if the bar lets go of it.
    targetItem_ = item->weak_from_this().lock();
    targetParent_ = bar;
    QWidget* w = bar->window();
    const QRect wr = WindowRect(w);
    const QPoint barAt = bar->mapTo(w, QPoint(0, 0));
    const sPoint mouse = mouse_->Position();
    // pLocal_ is where the pointer holds the tab, and Follow subtracts it again on each move. With
    // the window at 100, the bar 10 inside it, the item at 201 and the mouse at 350, x is 350 -
    // 311 = 39, and the picture opens at 350 - 39 = 311, right over the tab's slot.
    pLocal_ = {mouse.x - (wr.left() + barAt.x() + item->Left), mouse.y - (wr.top() + barAt.y())};
    setGeometry(int(mouse.x - pLocal_.x), int(mouse.y - pLocal_.y), item->Width, item->Height);

    tabImg_ = MPicMng::NewMPicture(item->Width, item->Height, 32, 1, 1);
    {
        // The inner block ends the painter before backdrop_ takes the picture.
        QPainter g(&tabImg_->Image());
        item->PaintAt(g, 0, 0);
    }
    backdrop_ = tabImg_;

    contThumbImg_ = item->Thumbnail;
    if (!contThumbImg_) {
        contThumbImg_ = MPicMng::NewMPicture(256, 256, 32, 1, 1);
        if (item->Icon) {
            QPainter g(&contThumbImg_->Image());
            const QImage& icon = item->Icon->Image();
            // A 32 pixel icon lands at (256 - 32) * 0.5 = 112; one larger than 256 gets a negative
            // offset and is cropped evenly on both sides.
            g.drawImage(QPoint(int(std::trunc((256 - icon.width()) * 0.5)), int(std::trunc((256 - icon.height()) * 0.5))),
                        icon);
        }
    }

    dragging_ = true;
    bar->installEventFilter(this);
    filtered_ = bar;
    timer_.start();
    Show();
    ZbExWinMng::SetWindowAlpha(this, kAlpha);
}

void MivoTabDragging::Show() {
    if (std::optional<CocoaLibMod::NSWindow> native = ZbExWinMng::CocoaWindow(this)) native->orderFront();
}

// ---- following

bool MivoTabDragging::eventFilter(QObject* watched, QEvent* event) {
    // Compared as objects: the bar may be in its destructor here.
    if (!dragging_ || !filtered_ || watched != filtered_.data()) return false;
    if (event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        if (move->buttons().testFlag(Qt::LeftButton)) Follow(Global(*move));
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // The filter runs before the bar's own handler, so the drop is settled while the bar still
        // holds its drag state.
        const auto* release = static_cast<QMouseEvent*>(event);
        if (release->button() == Qt::LeftButton) EndDrag(Global(*release), true);
    }
    // The bar goes on with its own handling (its release shows the tab again).
    return false;
}

void MivoTabDragging::TimerCheckCursor_Action() {
    // A release seen by the filter clears dragging_ and stops the timer, so only one of the two
    // paths ends a drag.
    if (!dragging_ || mouse_->ButtonDown()) return;
    EndDrag(mouse_->Position(), false);
}

void MivoTabDragging::Follow(sPoint p) {
    if (!dragging_) return;
    if (p.x == lastMouseP_.x && p.y == lastMouseP_.y) return;
    lastMouseP_ = p;
    move(int(p.x - pLocal_.x), int(p.y - pLocal_.y));
    if (targetParent_) Moved(int(p.x), int(p.y));
}

void MivoTabDragging::EndDrag(sPoint p, bool releaseSeen) {
    // Follow must come before dragging_ is cleared, since it returns at once without it. Clearing
    // the flag before Uped then keeps events that arrive during the hand-over from ending the drag
    // a second time.
    if (!dragging_) return;
    // A release without a move since the start still counts as one first.
    Follow(p);
    dragging_ = false;
    timer_.stop();
    // A weak copy, tested again after Uped, because the hand-over may destroy the bar.
    const QPointer<MivoTabBar> bar = targetParent_;
    if (filtered_) filtered_->removeEventFilter(this);
    filtered_ = nullptr;
    if (bar) {
        Uped(int(p.x), int(p.y));
    }
    // Skipped when the bar has already left its drag state, for instance through a new press. The
    // filter is off by now, so this window does not see the release it sends.
    if (!releaseSeen && bar && bar->DragMode() == MivoTabBar::kDragDragging) {
        // The bar never saw the button come up: it gets the release it missed.
        const QPointF global(double(p.x), double(p.y));
        // sendEvent delivers before it returns, so the event can live on the stack. The bar's
        // mouseReleaseEvent then shows the item and resets the press.
        QMouseEvent release(QEvent::MouseButtonRelease, bar->mapFromGlobal(global), global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar.data(), &release);
    }
    targetItem_.reset();
    close();
}

void MivoTabDragging::Moved(int x, int y) {
    MivoTabBar* source = targetParent_.data();
    MivoTabBar* b = TabBarForPoint(x, y);
    // Away from the source bar nothing is reordered: another bar of the group gives the plain tab
    // picture, no bar at all the one with content.
    if (b != source) {
        SetViewMode(b ? 1 : 2);
        return;
    }
    // Looked up anew on each move, since an earlier reorder may have changed the index.
    const int from = source->IndexOf(targetItem_.get());
    const int to = InsIndexInBarForPoint(x, y, source);
    LogMng::AddToLog(kSender, QStringLiteral("Moved:%1 -> %2").arg(from).arg(to));
    if (from != to) source->TabReorder(from, to);
    SetViewMode(1);
}

void MivoTabDragging::Uped(int x, int y) {
    MivoTabBar* source = targetParent_.data();
    MivoTabBar* b = TabBarForPoint(x, y);
    // EndDrag has run Follow first, so Moved has already put the tab in its place and the order
    // simply stands.
    if (b == source) {
        LogMng::AddToLog(kSender, QStringLiteral("Uped"));
    } else if (b) {
        source->TabTearoff(source->IndexOf(targetItem_.get()), b, InsIndexInBarForPoint(x, y, b));
    } else {
        source->TabTearoff(source->IndexOf(targetItem_.get()), nullptr, 0);
    }
}

void MivoTabDragging::closeEvent(QCloseEvent* event) {
    if (twc_) {
        // Stopped first, because deleteLater leaves the container alive until the event loop runs
        // again. With twc_ null, a second close event skips this block.
        twc_->Stop();
        twc_->deleteLater();
        twc_ = nullptr;
    }
    backdrop_.reset();
    TransparentWindow::closeEvent(event);
}

void MivoTabDragging::paintEvent(QPaintEvent*) {
    if (!backdrop_) return;
    QPainter g(this);
    g.drawImage(QPoint(0, 0), backdrop_->Image());
}

} // namespace kavio
