/*
 * Joins one window to its controller from Init until the close event. Status changes from the
 * controller go to the subclass's hooks and restart the loader's tick, while resize and move
 * events take the opposite path and write the frame into the window status. The two paths meet in
 * applyingStatus_, which keeps a frame set by a status from being stored back. Init must run
 * before frames are stored or the loader restarted, because both need what it sets. Closing drops
 * the same two members, so later events find no controller and do nothing.
 */
#include "folderview/window/ViewerBaseWindow.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "folderview/commands/ViewerInterface.h"
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"
#include "runtime/menus/MenuBar.h"
#include "runtime/menus/MenuWindow.h"
#include "runtime/menus/Menus.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QMenuBar>
#include <algorithm>

namespace kavio {

namespace {

const QString kViewerBaseWindowSender = QStringLiteral("ViewerBaseWindow");

// Sets a flag for as long as it lives.
class Scoped {
public:
    // Remembers the earlier value instead of clearing to false at the end, so a nested scope
    // leaves the flag true for the outer one. The destructor also runs when an exception unwinds
    // the block.
    explicit Scoped(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~Scoped() { flag_ = old_; }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

private:
    bool& flag_;
    const bool old_;
};

} // namespace

ViewerBaseWindow::ViewerBaseWindow(QWidget* parent) : QWidget(parent) {
    resizeSettle_.setSingleShot(true);
    // Starting a running QTimer begins its interval again, so the wait counts from the last resize
    // event: with events at 0, 100 and 180 ms, FinishResize runs at about 330 ms.
    resizeSettle_.setInterval(kResizeSettleMs);
    connect(&resizeSettle_, &QTimer::timeout, this, [this] {
        ErrMng::RunGuarded([this] {
            FinishResize();
            return true;
        });
    });
    MenuWindow::For(this)->Enabler = [this] { EnableMenuItems(); };
    if (MenuBar* bar = Menus::CurrentBar()) menuBar_ = bar->ShowIn(this);
    contents_ = new QWidget(this);
    contents_->setObjectName(QStringLiteral("Contents"));
    // Must come after contents_ is made, because PlaceContents uses it without a null test;
    // menuBar_ may be null.
    PlaceContents();
}

ViewerBaseWindow::~ViewerBaseWindow() { LogMng::AddToLog(kViewerBaseWindowSender, QStringLiteral("Closed")); }

void ViewerBaseWindow::Init(const std::shared_ptr<ViewerInterface>& controller) {
    vif_ = controller;
    updater_ = std::make_unique<ViewerContentsUpdater>(controller, NewTickTimer());
    // Raised last, so that a subclass can already use VIF() and Updater() in its hook.
    Event_ViewerOpen(controller);
}

void ViewerBaseWindow::ViewerStatusChanged(const ViewerWindowStatusRef& status) {
    try {
        {
            // Showing delivers the frame the status has just set.
            const Scoped applying(applyingStatus_);
            Event_ViewerStatusChanged(status);
            if (!isVisible()) show();
        }
        // updater_ is null before Init and after the close. If the hook or show() throws, this
        // restart is skipped and the error is logged below.
        if (updater_) updater_->Restart(ViewerContentsUpdater::kStatusChangedMs);
    } catch (const std::exception& e) {
        ErrMng::LogError(kViewerBaseWindowSender, QStringLiteral("Err ViewerStatusChanged : ") + ErrMng::MessageOf(e));
    } catch (...) {
        ErrMng::LogError(kViewerBaseWindowSender, QStringLiteral("Err ViewerStatusChanged : ") + QStringLiteral("unknown error"));
    }
}

void ViewerBaseWindow::ViewerRedrawRequired(const ViewerWindowStatusRef& status) { Event_ViewerRedrawReqired(status); }

Coordinates::sRange ViewerBaseWindow::RequestViewRange() { return Event_RequestViewRange(); }

Coordinates::sSize ViewerBaseWindow::RequestViewCount() { return Event_RequestViewCount(); }

void ViewerBaseWindow::RequestFileViewRedraw(int64_t index) { Event_RequestPanelRedraw(index); }

void ViewerBaseWindow::ForeceUpdateContents() {
    if (updater_) updater_->ForceUpdateNext = true;
}

// ---- hooks

void ViewerBaseWindow::Event_ViewerOpen(const std::shared_ptr<ViewerInterface>&) {}
void ViewerBaseWindow::Event_ViewerStatusChanged(const ViewerWindowStatusRef&) {}
void ViewerBaseWindow::Event_ViewerRedrawReqired(const ViewerWindowStatusRef&) {}
Coordinates::sRange ViewerBaseWindow::Event_RequestViewRange() { return {0, 0}; }
Coordinates::sSize ViewerBaseWindow::Event_RequestViewCount() { return {0, 0}; }
void ViewerBaseWindow::Event_RequestPanelRedraw(int64_t) {}

// ---- window events

int ViewerBaseWindow::MenuBarHeight() const {
    // isHidden() is asked rather than isVisible(), since a child of a window not yet shown is not
    // visible and its height would be missing from the first layout.
    return menuBar_ && !menuBar_->isHidden() ? menuBar_->sizeHint().height() : 0;
}

void ViewerBaseWindow::PlaceContents() {
    const int top = MenuBarHeight();
    if (menuBar_) menuBar_->setGeometry(0, 0, width(), top);
    // A window lower than its bar gets contents of height 0: height 20 with a bar of 24 gives 0,
    // not -4.
    contents_->setGeometry(0, top, width(), std::max(0, height() - top));
}

bool ViewerBaseWindow::StoreFrame() {
    if (!vif_ || applyingStatus_) return false;
    const ViewerWindowStatusRef status = vif_->Status();
    if (!status) return false;
    const QRect frame = geometry();
    status->ContainerWidth = frame.width();
    // For a window 600 high with a 24 high bar, 576 is stored. geometry() leaves out the system's
    // title bar and borders.
    status->ContainerHeight = frame.height() - MenuBarHeight();
    status->ContainerLeft = frame.x();
    status->ContainerTop = frame.y();
    return true;
}

void ViewerBaseWindow::resizeEvent(QResizeEvent* event) {
    // The members follow the contents before the controller places them.
    PlaceContents();
    QWidget::resizeEvent(event);
    // A true answer also proves that vif_ is set, which the Redraw below relies on.
    if (!StoreFrame()) return;
    resizeSettle_.start();
    vif_->Redraw(false);
}

void ViewerBaseWindow::FinishResize() {
    // A direct call may come while the timer is still running; stopping it prevents a second full
    // redraw.
    resizeSettle_.stop();
    if (StoreFrame()) vif_->Redraw(true);
}

void ViewerBaseWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    StoreFrame();
}

void ViewerBaseWindow::EnableMenuItems() {
    if (!vif_) return;
    ViewerOptionalFuncsInterface::ViewerOFI_SetMenu(vif_);
    // Runs second, so an item the command layer has just enabled is still disabled when its
    // command is absent.
    PrDisableMissingCommands();
}

void ViewerBaseWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // A further close event, even one arriving during vif->Close() below, ends here, so the
    // controller is closed at most once from this handler.
    if (closed_) return;
    closed_ = true; // from here the controller no longer routes redraws here
    resizeSettle_.stop();
    // Keeps the controller alive until this handler is done with it.
    const std::shared_ptr<ViewerInterface> vif = vif_;
    if (vif && vif->ViewerWindow() == this) vif->Close();
    updater_.reset();
    vif_.reset();
}

} // namespace kavio
