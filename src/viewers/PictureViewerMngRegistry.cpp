// PictureViewerMng: the registry of picture viewers, its lock, its lookups
// and opening one picture.
#include "viewers/PictureViewerMng.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "tasks/TaskMng.h"
#include "viewers/PictureViewerSettings.h"
#include "widgets/windows/WindowFront.h"
#include "widgets/windows/WindowList.h"

#include <QtWidgets/QWidget>
#include <algorithm>
#include <mutex>

namespace kavio::PictureViewerMng {

namespace {

const QString kRegistrySender = QStringLiteral("PictureViewerMng");

// A standard re-entrant mutex: ThreadSanitizer sees it (Qt's own is not
// built with it here).
std::recursive_mutex& PictureListLock() {
    // Re-entrant because the functions here nest: Open holds the lock while GetViewerFromFile,
    // CountViewer and GetViewerAtIndex take it again on the same thread. A plain mutex would
    // deadlock there.
    static std::recursive_mutex lock;
    return lock;
}

// The registered viewers, oldest first; guarded by PictureListLock.
std::vector<PictureViewerRef>& PictureViewerList() {
    static std::vector<PictureViewerRef> list;
    return list;
}

// Guards both the viewer maker and the editor maker. It is held just long enough to set or copy
// one, so a maker runs without it and may itself call the setters.
std::mutex g_makerMutex;
ViewerMaker& TheViewerMaker() {
    static ViewerMaker maker;
    return maker;
}

// The name is wanted for error lines, some of them written inside catch blocks. A status that
// raises when asked for its name therefore yields the error's text instead of a second exception.
QString StatusNameOf(const ItemStatusRef& status) {
    try {
        return status ? status->GetDisplayName() : QString();
    } catch (const std::exception& e) {
        return ErrMng::MessageOf(e);
    }
}

// Counts stacks: one stack is one tab, however many statuses it holds.
int64_t TabCountOf(const PictureViewerRef& viewer) { return viewer->Status()->StatusTable()->StackCount(); }

// The registry as the dispatcher and the menus see it.
class PictureViewerRegistry : public PictureViewerRegistryIF {
public:
    int64_t CountViewer() override { return PictureViewerMng::CountViewer(); }
    // The count and this lookup take the lock separately, so an index that was in range may be
    // stale by now; it then gives null.
    ItemStatusTableRef StatusTableAt(int64_t index) override {
        const PictureViewerRef viewer = GetViewerAtIndex(index);
        return viewer ? viewer->Status()->StatusTable() : nullptr;
    }
    bool ActivateViewerForStatus(const ItemStatusRef& status) override {
        return PictureViewerMng::ActivateViewerForStatus(status);
    }
    void OpenBackground(const QList<KavioFileRef>& pictures) override { PictureViewerMng::OpenBackground(pictures); }
    void RefreshAllPictureViewer() override { PictureViewerMng::RefreshAllPictureViewer(); }
};

} // namespace

void SetViewerMaker(ViewerMaker maker) {
    std::lock_guard lock(g_makerMutex);
    TheViewerMaker() = std::move(maker);
}

namespace {
EditorMaker& TheEditorMaker() {
    static EditorMaker maker;
    return maker;
}
} // namespace

void SetEditorMaker(EditorMaker maker) {
    std::lock_guard lock(g_makerMutex);
    TheEditorMaker() = std::move(maker);
}

// The maker is copied under the mutex and called after its release. Null comes back when no maker
// was set or the status is null.
PictureViewerEditorRef NewEditor(const PictureViewerStatusRef& status) {
    EditorMaker maker;
    {
        std::lock_guard lock(g_makerMutex);
        maker = TheEditorMaker();
    }
    return maker && status ? maker(status) : nullptr;
}

// Trying first keeps the log quiet in the usual case, a nested lock by the same thread included.
// Two lines appear just when another thread holds the lock: one before the wait and one after it.
RegistryLock::RegistryLock() {
    if (PictureListLock().try_lock()) return;
    LogMng::AddToLog(kRegistrySender, QStringLiteral("Wait for lock"));
    PictureListLock().lock();
    LogMng::AddToLog(kRegistrySender, QStringLiteral("get lock"));
}

// Gives back one level of the re-entrant lock; other threads get in when the outermost
// RegistryLock of this thread ends.
RegistryLock::~RegistryLock() { PictureListLock().unlock(); }

void detail::ClearRegistry() {
    // Declared outside the locked block, so the viewers' references are released after the unlock
    // and a destructor run by that does not hold the registry.
    std::vector<PictureViewerRef> dropped;
    {
        RegistryLock lock;
        dropped.swap(PictureViewerList());
    }
}

// Registering a viewer twice keeps its first place. Order matters: the lookups below return the
// last match, and Open searches from the newest viewer back.
void RegistViewer(const PictureViewerRef& viewer) {
    if (!viewer) return;
    RegistryLock lock;
    std::vector<PictureViewerRef>& list = PictureViewerList();
    if (std::find(list.begin(), list.end(), viewer) == list.end()) list.push_back(viewer);
}

// Takes a raw pointer and compares addresses only, so a viewer that is not in the list, or is
// already removed, is left alone.
void UnRegistViewer(const PictureViewerIF* viewer) {
    if (!viewer) return;
    PictureViewerRef dropped; // released after the lock
    RegistryLock lock;
    std::vector<PictureViewerRef>& list = PictureViewerList();
    const auto it = std::find_if(list.begin(), list.end(), [&](const PictureViewerRef& v) { return v.get() == viewer; });
    if (it == list.end()) return;
    dropped = *it;
    list.erase(it);
}

int64_t CountViewer() {
    RegistryLock lock;
    return int64_t(PictureViewerList().size());
}

PictureViewerRef GetViewerAtIndex(int64_t index) {
    RegistryLock lock;
    const std::vector<PictureViewerRef>& list = PictureViewerList();
    if (index < 0 || index >= int64_t(list.size())) return nullptr;
    // Returns a shared reference, so the viewer stays alive for the caller even if it is
    // unregistered right after the lock ends.
    return list[size_t(index)];
}

// Compares path bytes with each file's last known true item, so the caller should pass a true
// item, as Open does. A file last seen as missing does not match. If several viewers show the
// file, the one registered last wins. An error while asking a viewer is logged and counts as not
// found.
PictureViewerRef GetViewerFromFile(const FolderItem& item) {
    if (item.IsNull()) return nullptr;
    const QByteArray path = item.PathBytes();
    RegistryLock lock;
    try {
        // The files as last seen: the open's route asks on the main thread.
        PictureViewerRef found;
        for (const PictureViewerRef& viewer : PictureViewerList()) {
            for (const KavioFileRef& file : viewer->Files()) {
                if (file && file->LastKnownExists() && file->LastKnownTrueItem().PathBytes() == path) found = viewer;
            }
        }
        return found;
    } catch (const std::exception&) {
        ErrMng::LogError(kRegistrySender, QStringLiteral("Fail to get viewer for file=") + item.NativePath());
        return nullptr;
    }
}

PictureViewerRef GetViewerFromWindow(const QWidget* window) {
    if (!window) return nullptr;
    RegistryLock lock;
    try {
        PictureViewerRef found;
        for (const PictureViewerRef& viewer : PictureViewerList()) {
            if (viewer->ViewerWindow() == window) found = viewer;
        }
        return found;
    } catch (const std::exception&) {
        ErrMng::LogError(kRegistrySender, QStringLiteral("Fail to get viewer for window=") + window->windowTitle());
        return nullptr;
    }
}

PictureViewerRef GetViewerFromStatus(const ItemStatusRef& status) {
    if (!status) return nullptr;
    RegistryLock lock;
    try {
        PictureViewerRef found;
        for (const PictureViewerRef& viewer : PictureViewerList()) {
            for (const ItemStatusStackRef& stack : viewer->Status()->StatusTable()->GetStackArr()) {
                // A status matches only while it is the current one of its stack; one held further
                // back in the stack is not found.
                if (stack && stack->CrStatus() == status) found = viewer;
            }
        }
        return found;
    } catch (const std::exception&) {
        ErrMng::LogError(kRegistrySender, QStringLiteral("Fail to get viewer for Status=") + StatusNameOf(status));
        return nullptr;
    }
}

// Walks the windows from the front and skips those that belong to no registered viewer, so a
// dialog or folder window on top does not hide the viewer behind it.
PictureViewerRef GetFrontViewer() {
    for (QWidget* window : WindowList::FrontToBack()) {
        if (PictureViewerRef viewer = GetViewerFromWindow(window)) return viewer;
    }
    return nullptr;
}

// Finds the viewer first, then the index of the tab, and switches tabs before the window comes
// forward. A null status returns false without an error line; a status no viewer shows, or an
// exception, logs one.
bool ActivateViewerForStatus(const ItemStatusRef& status) {
    try {
        if (!status) return false;
        if (const PictureViewerRef viewer = GetViewerFromStatus(status)) {
            const ItemStatusTableRef table = viewer->Status()->StatusTable();
            bool found = false;
            for (int64_t i = 0; i < table->StackCount() && !found; ++i) {
                const ItemStatusStackRef stack = table->GetAt(i);
                if (stack && stack->CrStatus() == status) {
                    table->ChangeStack(i);
                    found = true;
                }
            }
            WindowFront::ShowInFront(viewer->ViewerWindow());
            viewer->Redraw();
            if (found) return true;
        }
    } catch (const std::exception& e) {
        LogMng::AddToLog(QStringLiteral("PVM"), ErrMng::MessageOf(e));
    }
    ErrMng::LogError(QStringLiteral("PVM"), QStringLiteral("fail for ActivateViewerForStatus: st=") + StatusNameOf(status));
    return false;
}

void RefreshAllPictureViewer() {
    LogMng::AddToLog(QStringLiteral("PictureViewersMng"), QStringLiteral("RefreshAllPictureViewer"));
    RegistryLock lock;
    // A copy: a rebuilt window may close and unregister its viewer.
    const std::vector<PictureViewerRef> viewers = PictureViewerList();
    // The lock is held through the loop. The thread doing the refresh can still unregister a
    // viewer, as the lock is re-entrant, and the copy keeps both the iteration and the viewers
    // valid.
    for (const PictureViewerRef& viewer : viewers) viewer->Reflesh();
}

// Shows the file in the tab that already has it, else in a new tab of a viewer with room, else in
// a new viewer. The registry stays locked throughout, so two threads cannot both find the file
// unopened and open it twice. Null means no file, no maker or an exception, which is swallowed
// here.
PictureViewerRef Open(const KavioFileRef& file) {
    if (!file) return nullptr;
    try {
        RegistryLock lock;
        const FolderItem item = file->LastKnownTrueItem();
        if (const PictureViewerRef shown = GetViewerFromFile(item)) {
            const std::vector<KavioFileRef> files = shown->Files();
            for (size_t i = 0; i < files.size(); ++i) {
                if (files[i] && files[i]->LastKnownTrueItem() == item) {
                    // The position in Files() serves as the stack index, so both lists must run in
                    // the same order.
                    shown->Status()->StatusTable()->ChangeStack(int64_t(i));
                    shown->Redraw();
                    WindowFront::ShowInFront(shown->ViewerWindow());
                    break;
                }
            }
            return shown;
        }
        PictureViewerRef target;
        if (PictureViewerSettings::ShouldUseTab()) {
            const int64_t limit = PictureViewerSettings::MaxTabCountPerWindow();
            // With a limit of 20, a front viewer with 19 tabs takes the file as its twentieth. One
            // with 20 is full, so the others are tried from newest to oldest for one below 20. If
            // none has room, or no viewer window is found, `target` stays null and a new viewer is
            // made.
            if (const PictureViewerRef front = GetFrontViewer()) {
                if (TabCountOf(front) < limit) {
                    target = front;
                } else {
                    for (int64_t i = CountViewer() - 1; i >= 0 && !target; --i) {
                        const PictureViewerRef viewer = GetViewerAtIndex(i);
                        if (viewer && TabCountOf(viewer) < limit) target = viewer;
                    }
                }
            }
        }
        if (target) {
            target->OpenTab(file);
            // Weak, so the queued call does not keep alive a viewer closed before the call runs;
            // it then does nothing.
            const std::weak_ptr<PictureViewerIF> weak = target;
            MainThreadCallbackExecutor::Post([weak] {
                if (const PictureViewerRef viewer = weak.lock()) viewer->Show();
            });
            return target;
        }
        ViewerMaker maker;
        {
            std::lock_guard makerLock(g_makerMutex);
            maker = TheViewerMaker();
        }
        if (!maker) return nullptr;
        // Called with the registry lock still held but the maker mutex released; being re-entrant,
        // the registry lock lets the maker register its viewer on this thread.
        return maker(file);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Created at the first call and shared from then on; its own mutex keeps two first callers from
// making two.
std::shared_ptr<TaskMng> Background() {
    static std::mutex backgroundMutex;
    static std::shared_ptr<TaskMng> background;
    std::lock_guard lock(backgroundMutex);
    if (!background) {
        // Edits and saves: the user waits for them.
        background = TaskMng::Create(1, TaskMng::kUserWaits);
        background->SetShouldShowTaskViewer(true);
    }
    return background;
}

namespace {
std::mutex g_posterMutex;
std::function<void(const TaskRef&)>& TheTaskPoster() {
    static std::function<void(const TaskRef&)> poster;
    return poster;
}
} // namespace

// An empty function removes the poster, and tasks go to Background() again.
void detail::SetTaskPoster(std::function<void(const TaskRef&)> poster) {
    std::lock_guard lock(g_posterMutex);
    TheTaskPoster() = std::move(poster);
}

void PostTask(const TaskRef& task) {
    std::function<void(const TaskRef&)> poster;
    {
        std::lock_guard lock(g_posterMutex);
        // Copied so that the poster runs outside the mutex and may post further tasks without a
        // deadlock.
        poster = TheTaskPoster();
    }
    if (poster) poster(task);
    else Background()->AddTask(task);
}

// The adapter holds no state of its own, so each call can hand out a new one; all of them act on
// the same registry.
PictureViewerRegistryRef AsRegistry() { return std::make_shared<PictureViewerRegistry>(); }

} // namespace kavio::PictureViewerMng
