// ViewerInterface: construction, the window's life, tabs, histories, the
// stored state and the viewer's task manager.
#include "folderview/commands/ViewerInterface.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "folderview/tabs/TabPainting.h"
#include "model/KavioFolderMng.h"
#include "picture/edit/MPicMng.h"
#include "runtime/RuntimeException.h"
#include "tasks/TaskMng.h"
#include "viewers/FolderViewerMng.h"
#include "widgets/windows/WindowFront.h"
#include "widgets/windows/WindowList.h"
#include "widgets/windows/WindowPlacing.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

namespace kavio {

namespace {

const QString kLogSender = QStringLiteral("Viewer_Interface");

// The current tab's current entry; raises when the table has none.
ViewerStatusRef CurrentEntry(const ViewerWindowStatus& status) {
    ViewerStatusRef entry = status.GetStatus();
    if (!entry) throw NilObjectException(QStringLiteral("ViewerInterface: the current tab has no entry"));
    return entry;
}

KavioFolderRef HomeFolder() {
    return KavioFolderMng::NewKavioFolderForWindow(FolderViewerMng::ViewerMng_HomeFolder());
}

} // namespace

ViewerInterfaceRef ViewerInterface::New() {
    LogMng::AddToLog(kLogSender, QStringLiteral("Open:Viewer初期化開始"));
    auto viewer = std::make_shared<ViewerInterface>(Private{});
    viewer->PrMakeWindow();
    FolderViewerMng::ViewerMng_ViewerRegisterSelf(viewer);
    LogMng::AddToLog(kLogSender, QStringLiteral("Open:Viewer初期化完了"));
    return viewer;
}

ViewerInterface::ViewerInterface(Private)
    : status_(std::make_shared<ViewerWindowStatus>()), keys_(SystemKeyState()) {
    static const bool registered = [] {
        MivoCallback::RegisterObjectType<KavioFile>();
        return true;
    }();
    (void)registered;
}

ViewerInterface::~ViewerInterface() {
    LogMng::AddToLog(QStringLiteral("VIF"), QStringLiteral("VIF Closed"));
    if (QWidget* window = viewWidget_.data()) window->deleteLater();
}

void ViewerInterface::RegisterMaker() {
    ViewerFactory::SetMaker([]() -> ViewerRef {
        if (!ViewerWindowFactory::HasMaker()) {
            ErrMng::LogError(QStringLiteral("ViewerMng"), QStringLiteral("No folder window can be made: none is registered"));
            return nullptr;
        }
        return New();
    });
}

void ViewerInterface::SetKeyState(std::shared_ptr<const KeyState> keys) {
    keys_ = keys ? std::move(keys) : SystemKeyState();
}

void ViewerInterface::PrMakeWindow() {
    ViewerBaseWindowIF* window = ViewerWindowFactory::Make();
    if (!window) return;
    view_ = window;
    viewWidget_ = window->Widget();
    window->Init(std::static_pointer_cast<ViewerInterface>(shared_from_this()));
}

ViewerBaseWindowIF* ViewerInterface::PrLiveView() const { return viewWidget_ ? view_ : nullptr; }

ViewerBaseWindowIF* ViewerInterface::View() const { return PrLiveView(); }

QWidget* ViewerInterface::ViewerWindow() { return viewWidget_.data(); }

QWidget* ViewerInterface::PrDetachView() {
    QWidget* window = viewWidget_.data();
    view_ = nullptr;
    viewWidget_.clear();
    if (window) window->deleteLater();
    return window;
}

bool ViewerInterface::IsClosed() {
    const ViewerBaseWindowIF* view = PrLiveView();
    return !view || view->IsClosed();
}

// ---- opening folders and tabs

Picture ViewerInterface::PrFolderIcon(KavioFolder& folder) {
    const Picture icon = MPicMng::NewMPicture(16, 16, 32, 1, 1);
    QPainter g(&icon->Image());
    folder.PlotIcon(g, 0, 0, 16, 0, 0);
    return icon;
}

bool ViewerInterface::Open(const KavioFolderRef& folder) {
    if (!folder) throw NilObjectException(QStringLiteral("ViewerInterface.Open: no folder"));
    // Alt (Option) asks for the other window than the setting: a new one,
    // unless this viewer shows nothing yet or its folder has gone. Both
    // folders as last seen: the disk is not asked here.
    const bool optionDown = keys_->OptionDown();
    if (optionDown != FolderViewerMng::ViewerMng_ShouldOpenInNewWindow() && Folder()->LastKnownExists()) {
        FolderViewerMng::OpenNewFolderViewer(folder->LastKnownFolderItem());
        return false;
    }
    const ItemStatusStackRef history = status_->StatusTable()->CrStack();
    const ViewerStatusRef shown = CurrentEntry(*status_);
    const KavioFolderRef oldFolder = shown->Folder;
    if (oldFolder && oldFolder->LastKnownExists()) history->NewStatus();
    const ViewerStatusRef target = CurrentEntry(*status_);
    const Picture icon = PrFolderIcon(*folder);
    target->Folder = folder;
    target->Icon = icon;
    Redraw();
    if (oldFolder) {
        oldFolder->ReleaseImg();
        oldFolder->ReleasePreview();
        oldFolder->ReleaseView();
    }
    return true;
}

bool ViewerInterface::OpenTab(const KavioFolderRef& folder) {
    const ItemStatusTableRef table = status_->StatusTable();
    table->InsertNewStack(true, -1);
    const KavioFolderRef shown = folder ? folder : HomeFolder();
    const Picture icon = PrFolderIcon(*shown);
    TabPainting::MakeWhiteTransparent(icon->Image());
    const ViewerStatusRef entry = CurrentEntry(*status_);
    entry->Folder = shown;
    entry->Icon = icon;
    Redraw();
    return true;
}

bool ViewerInterface::CloseTab(int64_t index) {
    const ItemStatusTableRef table = status_->StatusTable();
    if (table->StackCount() < 2) return false;
    if (index >= table->StackCount()) return false;
    table->RemoveStack(index < 0 ? table->CrIndex() : index);
    Redraw(true);
    return true;
}

bool ViewerInterface::History_Back() {
    if (const ItemStatusStackRef history = status_->StatusTable()->CrStack()) history->Back();
    Redraw(true);
    return false;
}

bool ViewerInterface::History_Prev() {
    if (const ItemStatusStackRef history = status_->StatusTable()->CrStack()) history->Prev();
    Redraw(true);
    return false;
}

void ViewerInterface::History_Enable(bool& back, bool& forward) const {
    const ItemStatusStackRef history = status_->StatusTable()->CrStack();
    back = history && history->IsEnableBack();
    forward = history && history->IsEnablePrev();
}

// ---- stored state

DictionaryRef ViewerInterface::GetArchiveViewer(bool withTable) { return status_->ArchiveAsDict(withTable); }

bool ViewerInterface::SetArchiveViewer(const DictionaryRef& archive) {
    status_->InitWithArchiveDict(archive);
    const ViewerStatusRef entry = CurrentEntry(*status_);
    if (!entry->Folder) entry->Folder = HomeFolder();
    if (IsClosed()) return false;
    Redraw();
    // Saved on another screen, perhaps a larger one: the window comes back
    // wholly on this one, its menu bar and frame included.
    WindowPlacing::KeepOnScreenOnceFramed(viewWidget_.data());
    return true;
}

// ---- the window's life

bool ViewerInterface::Close() {
    // The window's close handler may hold the last reference to us.
    const std::shared_ptr<Object> keepAlive = shared_from_this();
    if (view_) {
        // The program's last window: the quit path saves it while this
        // viewer still counts, or a cancelled quit keeps it open.
        if (QWidget* window = viewWidget_.data(); window && !IsClosed() && !WindowList::MayClose(window)) return false;
        if (!view_) return true;  // the quit path closed it meanwhile
        FolderViewerMng::ViewerMng_UnRegisterViewerSelf(this);
        if (const std::shared_ptr<TaskMng> background = std::exchange(background_, nullptr))
            background->CancelAllTask();
        // Let go of the window before closing it: its close handler then finds
        // another window than ours and leaves this controller alone.
        const bool alreadyClosed = IsClosed();
        if (QWidget* window = PrDetachView(); window && !alreadyClosed) window->close();
    }
    status_->ClearTable();
    return true;
}

bool ViewerInterface::Show() {
    WindowFront::ShowInFront(viewWidget_.data());
    return false;
}

void ViewerInterface::Reflesh() {
    if (IsClosed()) return;
    const std::shared_ptr<Object> keepAlive = shared_from_this();
    if (QWidget* old = viewWidget_.data()) old->hide();
    // Detached first: the old window's close handler must leave us open.
    if (QWidget* old = PrDetachView()) old->close();
    PrMakeWindow();
    Redraw(true);
}

int64_t ViewerInterface::PostTask(const TaskRef& task) {
    if (!background_) background_ = TaskMng::Create(1, 5);
    background_->AddTask(task);
    return 0;
}

} // namespace kavio
