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

void RemoveItemAt(QMenu* menu, int position) {
    const QList<QAction*> items = menu->actions();
    if (position < 0 || position >= items.size()) return;
    QAction* item = items.at(position);
    menu->removeAction(item);
    // Later: a rebuild may run while one of the menu's items is being chosen.
    if (item->parent() == menu) item->deleteLater();
}

QAction* AppendHeading(QMenu* menu, const QString& text, bool enabled) {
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

namespace {

// Whether each recent folder is there, as a worker last found it. The
// enabling pass builds the menu at every selection change: asked there, a
// folder of the list on a disk that hangs (a share whose server is gone)
// held every window. A folder not asked yet is shown; each build asks again
// on a thread of its own for the folders no earlier ask still waits on, and
// a change builds the menu again. Never destroyed: a worker held by a disk
// may finish after the program's statics are gone.
struct RecentPresence {
    std::mutex mutex;
    QHash<QByteArray, bool> present;
    QSet<QByteArray> asking;
};

RecentPresence& Presence() {
    static auto* presence = new RecentPresence;
    return *presence;
}

// Asks on a worker whether the folders are there; builds the menu again when
// an answer differs from what it showed.
void AskPresence(const QList<QByteArray>& paths, QMenu* menu) {
    RecentPresence& presence = Presence();
    QList<QByteArray> ask;
    {
        std::lock_guard lock(presence.mutex);
        for (const QByteArray& path : paths)
            if (!presence.asking.contains(path)) {
                presence.asking.insert(path);
                ask.append(path);
            }
    }
    if (ask.isEmpty()) return;
    StartDetachedThread([ask, menu = QPointer<QMenu>(menu)] {
        bool changed = false;
        for (const QByteArray& path : ask) {
            const bool there = FolderItem::FromNativeBytes(path).Exists();
            RecentPresence& presence = Presence();
            std::lock_guard lock(presence.mutex);
            // Shown unless known to be gone.
            const bool shown = presence.present.value(path, true);
            if (shown != there) changed = true;
            presence.present.insert(path, there);
            presence.asking.remove(path);
        }
        if (changed) {
            MainThreadCallbackExecutor::Post([menu] {
                if (menu) CreateRecentMenu(menu);
            });
        }
    });
}

} // namespace

void CreateRecentMenu(QMenu* menu) {
    MenuState& state = State();
    if (state.maxRecentMenuCount == 0) state.maxRecentMenuCount = 15;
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
        listed.append(path);
        bool there = true;
        {
            RecentPresence& presence = Presence();
            std::lock_guard lock(presence.mutex);
            there = presence.present.value(path, true);
        }
        if (there) menu->addAction(new FileMenuItem(folder, FileMenuItem::KnownPresent(), menu));
    }
    AskPresence(listed, menu);
}

FolderItem LastDir() { return State().lastDir; }

int64_t MaxRecentMenuCount() { return State().maxRecentMenuCount; }

void SetMaxRecentMenuCount(int64_t count) { State().maxRecentMenuCount = count; }

void ResetForTesting() {
    State() = MenuState();
    RecentPresence& presence = Presence();
    std::lock_guard lock(presence.mutex);
    presence.present.clear();
}

} // namespace kavio::KavioViewersMng
