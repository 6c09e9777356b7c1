// KavioViewersMng: the Window and Recent Folders menus, and the pieces every
// menu builder shares.
#include "viewers/KavioViewersMngMenus.h"
#include "core/threads/BackgroundThread.h"

#include "core/errors/LogMng.h"
#include "messages/MC.h"
#include "viewers/FileMenuItem.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/KavioViewersHooks.h"
#include "viewers/KavioViewersMng.h"
#include "viewers/PictureViewerAccess.h"
#include "viewers/ViewerStatusWindowMenuItem.h"

#include "core/threads/MainThreadCallbackExecutor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QMenu>
#include <algorithm>
#include <mutex>

namespace kavio::KavioViewersMng {

namespace detail {

MenuState& State() {
    static MenuState state;
    return state;
}

QMenu* MenuNamed(const QString& name) {
    QMenu* menu = KavioViewersHooks::FindMenu(name);
    if (!menu) LogMng::AddToLog(QStringLiteral("KavioViewersMng"), QStringLiteral("no menu ") + name);
    return menu;
}

// A position outside the current list is ignored. removeAction only detaches the action; one with
// another parent stays with its owner.
void RemoveItemAt(QMenu* menu, int position) {
    const QList<QAction*> items = menu->actions();
    if (position < 0 || position >= items.size()) return;
    QAction* item = items.at(position);
    menu->removeAction(item);
    // Later: a rebuild may run while one of the menu's items is being chosen.
    if (item->parent() == menu) item->deleteLater();
}

// Tells three cases apart: no entry yet gives the item made from the key's bytes, an entry gives
// the worker's item, and a nil entry means gone and comes back nil.
FolderItem MenuLooks::Shown(const QByteArray& key) {
    std::lock_guard lock(mutex_);
    const auto it = found_.constFind(key);
    return it != found_.constEnd() ? *it : FolderItem::FromNativeBytes(key);
}

void MenuLooks::Ask(const QList<QByteArray>& keys, Look look, std::function<void()> changed) {
    QList<QByteArray> ask;
    {
        // Keys are marked before the thread starts, so overlapping builds do not look at one key
        // twice at once: with A pending, an ask for A and B sends only B. When nothing is left to
        // ask, this call's `changed` is dropped and the earlier ask's one serves.
        std::lock_guard lock(mutex_);
        for (const QByteArray& key : keys)
            if (!asking_.contains(key)) {
                asking_.insert(key);
                ask.append(key);
            }
    }
    if (ask.isEmpty()) return;
    // The detached thread holds a bare `this`, so a MenuLooks must not be destroyed while a look
    // may run.
    StartDetachedBackgroundThread("kavio-menu-look", [this, ask, look = std::move(look), changed = std::move(changed)] {
        bool differs = false;
        for (const QByteArray& key : ask) {
            FolderItem now;
            try {
                // Runs without the lock, so that Shown on the main thread does not wait on the
                // disk. When it throws, `now` stays nil and the key is recorded as gone.
                now = look(key);
            } catch (const std::exception& e) {
                LogMng::AddToLog(QStringLiteral("KavioViewersMng"), QString::fromUtf8(e.what()));
            }
            // Shown takes the mutex itself and std::mutex is not recursive, so this read must come
            // before the lock below.
            const FolderItem before = Shown(key);
            std::lock_guard lock(mutex_);
            if (now != before) differs = true;
            found_.insert(key, now);
            asking_.remove(key);
        }
        // Posted once, after the last key. The rebuild it causes asks again and settles: a path
        // first shown and then found nil differs, so the menu is rebuilt; the second look compares
        // nil with nil and posts nothing.
        if (differs && changed) MainThreadCallbackExecutor::Post(changed);
    });
}

void MenuLooks::Clear() {
    // asking_ is kept: a look under way takes its own keys out when it ends.
    std::lock_guard lock(mutex_);
    found_.clear();
}

MenuLooks& RecentLooks() {
    static auto* looks = new MenuLooks;
    return *looks;
}

MenuLooks& FavoriteLooks() {
    static auto* looks = new MenuLooks;
    return *looks;
}

QAction* AppendHeading(QMenu* menu, const QString& text, bool enabled) {
    // Owned by the menu, so RemoveItemAt deletes it too.
    auto* heading = new QAction(text, menu);
    heading->setVisible(true);
    heading->setEnabled(enabled);
    menu->addAction(heading);
    return heading;
}

} // namespace detail

namespace {

namespace FVM = FolderViewerMng;
using namespace detail;

const QString kTabIndent = QStringLiteral("    ");

// One item per tab whose history has a current status, in tab order.
void AppendTabs(QMenu* menu, const ItemStatusTableRef& table) {
    if (!table) return;
    for (int64_t i = 0; i < table->StackCount(); ++i) {
        const ItemStatusStackRef stack = table->GetAt(i);
        const ItemStatusRef status = stack ? stack->CrStatus() : nullptr;
        if (!status) continue;
        auto* item = new ViewerStatusWindowMenuItem(status, menu);
        item->SetCaption(kTabIndent + item->Caption());
        menu->addAction(item);
    }
}

} // namespace

void CreateWindowMenu() {
    if (QMenu* menu = MenuNamed(QStringLiteral("WindowMenu"))) CreateWindowMenu(menu);
}

void CreateWindowMenu(QMenu* menu) {
    // Counts down so that a removal does not shift the positions still to visit: with five items,
    // 4, 3 and 2 go while 0 and 1 stay.
    for (int i = int(menu->actions().size()) - 1; i >= 2; --i) RemoveItemAt(menu, i);

    const int64_t folderViewers = FVM::ViewerMng_CountViewer();
    if (folderViewers > 0) AppendHeading(menu, MC::Folder(), false);
    for (int64_t i = 0; i < folderViewers; ++i) {
        if (const ViewerRef viewer = FVM::ViewerMng_GetViewerAtIndex(i)) AppendTabs(menu, viewer->Status()->StatusTable());
    }
    const int64_t pictureViewers = PictureViewerAccess::CountViewer();
    if (pictureViewers > 0) AppendHeading(menu, MC::Img(), false);
    for (int64_t i = 0; i < pictureViewers; ++i) AppendTabs(menu, PictureViewerAccess::StatusTableAt(i));
}

void CreateRecentMenu() {
    if (QMenu* menu = MenuNamed(QStringLiteral("ViewRecentFolder"))) CreateRecentMenu(menu);
}

void CreateRecentMenu(QMenu* menu) {
    MenuState& state = State();
    // 0 stands for not set, so a caller that sets 0 gets 15 at the next build.
    if (state.maxRecentMenuCount == 0) state.maxRecentMenuCount = 15;
    // Limits the history entries read, not the items shown: with 20 entries and a limit of 15, two
    // left out below leave 13 items.
    const int64_t count = std::min(state.maxRecentMenuCount, KavioViewersHooks::HistoryCount());
    while (!menu->actions().isEmpty()) RemoveItemAt(menu, 0);

    // Folders lying directly in the program's own folder are its own.
    const FolderItem programFolder(QCoreApplication::applicationDirPath());
    QList<QByteArray> listed;
    for (int64_t i = 0; i < count; ++i) {
        const QByteArray path = KavioViewersHooks::HistoryPathAtIndex(i);
        if (path.isEmpty()) continue;
        const FolderItem folder = FolderItem::FromNativeBytes(path);
        const FolderItem parent = folder.Parent();
        if (parent.IsNull() || parent == programFolder) continue;
        // Listed even when last found gone, so the folder is asked about again and can return to
        // the menu once it exists.
        listed.append(path);
        if (!RecentLooks().Shown(path).IsNull())
            menu->addAction(new FileMenuItem(folder, FileMenuItem::KnownPresent(), menu));
    }
    RecentLooks().Ask(
        listed,
        [](const QByteArray& path) {
            const FolderItem folder = FolderItem::FromNativeBytes(path);
            return folder.Exists() ? folder : FolderItem();
        },
        [menu = QPointer<QMenu>(menu)] {
            // The QPointer is null when the menu was destroyed before the answer came.
            if (menu) CreateRecentMenu(menu);
        });
}

FolderItem LastDir() { return State().lastDir; }

int64_t MaxRecentMenuCount() { return State().maxRecentMenuCount; }

void SetMaxRecentMenuCount(int64_t count) { State().maxRecentMenuCount = count; }

void ResetForTesting() {
    State() = MenuState();
    RecentLooks().Clear();
    FavoriteLooks().Clear();
}

} // namespace kavio::KavioViewersMng
