#include "picture/viewer/PictureViewerBaseWindow.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "folderview/tabs/ZbExWinMng.h"
#include "folderview/window/FileInfoTarget.h"
#include "messages/MC.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "picture/viewer/PictureViewerInterface.h"
#include "picture/viewer/WinSelectionSize.h"
#include "platform/cocoa/Foundation.h"
#include "platform/cocoa/NSWindow.h"
#include "runtime/PlainText.h"
#include "runtime/menus/MenuBar.h"
#include "runtime/menus/MenuWindow.h"
#include "runtime/menus/Menus.h"
#include "widgets/windows/WindowPlacing.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QShowEvent>
#include <QtWidgets/QMenuBar>
#include <algorithm>

namespace kavio {

namespace {

const QString kBaseSender = QStringLiteral("PictureViewerBaseWindow");

// Sets a flag for as long as it lives, also when an exception leaves; a
// nested application (a control's handler redrawing) leaves it set.
class UpdatingScope {
public:
    explicit UpdatingScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~UpdatingScope() { flag_ = old_; }
    UpdatingScope(const UpdatingScope&) = delete;
    UpdatingScope& operator=(const UpdatingScope&) = delete;

private:
    bool& flag_;
    const bool old_;
};

} // namespace

PictureViewerBaseWindow::PictureViewerBaseWindow(QWidget* parent) : EventProvideWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    resizeSettle_.setSingleShot(true);
    resizeSettle_.setInterval(kResizeSettleMs);
    connect(&resizeSettle_, &QTimer::timeout, this, [this] {
        ErrMng::RunGuarded([this] {
            FinishResize();
            return true;
        });
    });
    // The menu share dies with the window, and the step with it.
    MenuWindow::For(this)->Enabler = [this] { Event_EnableMenuItems(); };
    if (MenuBar* bar = Menus::CurrentBar()) menuBar_ = bar->ShowIn(this);
    contents_ = new QWidget(this);
    contents_->setObjectName(QStringLiteral("Contents"));
    PlaceContents();
}

PictureViewerBaseWindow::~PictureViewerBaseWindow() { LogMng::AddToLog(kBaseSender, QStringLiteral("Closed")); }

void PictureViewerBaseWindow::Init(const std::shared_ptr<PictureViewerInterface>& vif) {
    // Placed before it shows, so that the window manager places a window
    // without a position at the size it keeps. The facade is bound only
    // then: these moves and resizes are not the user's and must not become
    // the status's (or the next window's) frame.
    if (vif && vif->Status()) PlaceFrame(vif->Status()->GetContainerRect());
    show();
    vif_ = vif;
    Event_ViewerOpen(vif);
}

// ---------------------------------------------------------------- status

void PictureViewerBaseWindow::ViewerStatusChanged(const PictureWindowStatusRef& status) {
    const UpdatingScope updating(updating_);
    const ItemStatusTableRef& table = status->StatusTable();
    const ItemStatusStackRef stack = table->CrStack();
    const ItemStatusRef current = table->CrStatus();
    if (lastStatus_ && lastStatus_ != current) {
        Event_CurrentStatusSwitched(std::dynamic_pointer_cast<PictureViewerStatus>(lastStatus_));
    }
    if (lastStack_ && lastStack_ != stack) Event_CurrentStackSwitched(lastStack_);
    lastStatus_ = current;
    lastStack_ = stack;
    MUpdateWindow(status);
    Event_ViewerStatusChanged(status);
    if (!isVisible()) show();
}

void PictureViewerBaseWindow::ViewerRedrawRequired(const PictureWindowStatusRef& status) {
    Event_ViewerRedrawReqired(status);
}

void PictureViewerBaseWindow::MUpdateWindow(const PictureWindowStatusRef& status) {
    if (!status) return;
    try {
        PlaceFrame(status->GetContainerRect());

        const PictureViewerStatusRef tab = CurrentStatus();
        if (!tab->File) {
            if (windowTitle() != MC::Kavio()) setWindowTitle(MC::Kavio());
            return;
        }
        const QString title = PlainText::WindowTitle(MC::Kavio() + QLatin1Char(' ') + tab->GetDisplayName());
        if (windowTitle().compare(title, Qt::CaseInsensitive) != 0) {
            setWindowTitle(title);
            // The file as last seen: the title is set at every update.
            if (tab->File->LastKnownExists()) {
                if (std::optional<CocoaLibMod::NSWindow> window = ZbExWinMng::CocoaWindow(this)) {
                    window->setRepresentedURL(
                        CocoaLibMod::NSURL::FileURLWithPathBytes(tab->File->LastKnownTrueItem().PathBytes()));
                }
            }
        }
        if (FileInfoTarget::Get() != tab->File) FileInfoTarget::Set(tab->File);
    } catch (const std::exception& e) {
        ErrMng::LogError(kBaseSender, QStringLiteral("Err MUpdateWindow : ") + ErrMng::MessageOf(e));
    }
}

void PictureViewerBaseWindow::PlaceFrame(const Coordinates::sRect& frame) {
    // Only -1 means no position yet: 0 is the screen's edge.
    const auto given = [](int64_t v) { return v == -1 ? std::nullopt : std::optional<int>(int(v)); };
    WindowPlacing::Place(this, given(frame.x), given(frame.y), QSize(int(frame.w), int(frame.h) + MenuBarHeight()));
}

PictureViewerStatusRef PictureViewerBaseWindow::CurrentStatus() const {
    if (vif_) {
        if (PictureViewerStatusRef status = vif_->Status()->GetStatus()) return status;
    }
    return std::make_shared<PictureViewerStatus>();
}

bool PictureViewerBaseWindow::ViewerCancelCloseTab(const ItemStatusStackRef& stack) {
    return Event_ViewerCancelCloseTab(stack);
}

bool PictureViewerBaseWindow::ViewerCancelCloseAllTabs() { return Event_ViewerCancelCloseAllTabs(); }

void PictureViewerBaseWindow::OpenSelectionInput(int64_t member) {
    MivoImgViewEdit* view = RequestViewEditor();
    if (!view || !view->Image()) return;
    // Not deleted on close: the modal show would delete it under its own
    // feet (exec deletes such a dialog as it returns).
    const QPointer<WinSelectionSize> dialog = new WinSelectionSize(this);
    dialog->ShowModalWithin(this, view, member);
    if (dialog) dialog->deleteLater();
}

// ---------------------------------------------------------------- frame

int PictureViewerBaseWindow::MenuBarHeight() const {
    return menuBar_ && !menuBar_->isHidden() ? menuBar_->sizeHint().height() : 0;
}

void PictureViewerBaseWindow::PlaceContents() {
    const int top = MenuBarHeight();
    if (menuBar_) menuBar_->setGeometry(0, 0, width(), top);
    contents_->setGeometry(0, top, width(), std::max(0, height() - top));
}

bool PictureViewerBaseWindow::StoreFrame() {
    if (!vif_ || updating_) return false;
    const PictureWindowStatusRef status = vif_->Status();
    const QRect frame = geometry();
    status->ContainerLeft = frame.x();
    status->ContainerTop = frame.y();
    status->SetContainerWidth(frame.width());
    status->SetContainerHeight(frame.height() - MenuBarHeight());
    return true;
}

void PictureViewerBaseWindow::resizeEvent(QResizeEvent* event) {
    // The members follow the contents before the status places them.
    PlaceContents();
    EventProvideWindow::resizeEvent(event);
    if (!StoreFrame()) return;
    resizeSettle_.start();
    vif_->Redraw(false);
}

void PictureViewerBaseWindow::FinishResize() {
    resizeSettle_.stop();
    if (StoreFrame()) vif_->Redraw(true);
}

void PictureViewerBaseWindow::showEvent(QShowEvent* event) {
    EventProvideWindow::showEvent(event);
    // Shown by the program (not back from being minimized): it has the size
    // the last picture window had, perhaps on a larger screen, and comes
    // wholly on the screen it shows on, made smaller where it does not fit.
    // Once the status application that showed it is over, so that the new
    // size is stored (and is the next window's).
    if (!event->spontaneous())
        QTimer::singleShot(0, this, [this] { WindowPlacing::KeepOnScreenOnceFramed(this); });
}

void PictureViewerBaseWindow::moveEvent(QMoveEvent* event) {
    EventProvideWindow::moveEvent(event);
    StoreFrame();
}

void PictureViewerBaseWindow::closeEvent(QCloseEvent* event) {
    if (closed_) return;
    // Keeps the facade alive until this handler is done with it.
    const std::shared_ptr<PictureViewerInterface> vif = vif_;
    if (vif && vif->ViewerWindow() == this && !vif->IsClosed()) {
        if (!vif->Close(true)) {
            event->ignore();
            return;
        }
    }
    closed_ = true;
    resizeSettle_.stop();
    EventProvideWindow::closeEvent(event);
    vif_.reset();
    lastStack_.reset();
    lastStatus_.reset();
}

} // namespace kavio
