// The viewer menus' shared pieces: what the module remembers between
// rebuilds, and the handling of menu items every builder uses. Internal to
// KavioViewersMng. Main thread only.
#pragma once

#include "model/KavioFile.h"
#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QAction;
class QMenu;

namespace kavio {
class KavioFolder;
}

namespace kavio::KavioViewersMng::detail {

struct MenuState {
    FolderItem lastDir;                     // the Place menu's item once built
    std::optional<KavioFile::Signature> lastFavorite; // the favourites file once built
    std::weak_ptr<KavioFolder> favoriteAwaited;       // the favourites list being read, the menu built once it is in
    int64_t maxRecentMenuCount = 0;
};
MenuState& State();

// What stands behind each item of a menu listing files or folders (the
// Recent Folders, the Favourites), as a worker last found it. The enabling
// pass builds these menus at every selection change: asked there, an item on
// a disk that hangs (a share whose server is gone) held every window. An
// item not asked yet is shown as its menu has it; each build asks again, on
// a thread of its own, for the keys no earlier ask still waits on, and an
// answer that differs from what was shown builds the menu again. Any thread;
// the tables live as long as the program (a worker held by a disk may finish
// after the statics are gone).
class MenuLooks {
public:
    // The item to show for the key, found by a worker (it may wait on the
    // disk); nil when the item is gone.
    using Look = std::function<FolderItem(const QByteArray& key)>;

    // The item to show for the key: what a worker found last (nil: gone),
    // or the key's own item before any answer.
    FolderItem Shown(const QByteArray& key);
    // Looks at the keys no earlier ask waits on, on a worker; `changed` runs
    // on the main thread once when an answer differs from what was shown.
    void Ask(const QList<QByteArray>& keys, Look look, std::function<void()> changed);
    // Forgets every answer (tests).
    void Clear();

private:
    std::mutex mutex_;
    QHash<QByteArray, FolderItem> found_; // guarded by mutex_
    QSet<QByteArray> asking_;             // guarded by mutex_
};
MenuLooks& RecentLooks();
MenuLooks& FavoriteLooks();

// The menu of the menu bar by name; nullptr, with a developer-log line, when
// there is none.
QMenu* MenuNamed(const QString& name);
// Takes the item at the position out of the menu; an item the menu owns is
// deleted once control returns to the event loop.
void RemoveItemAt(QMenu* menu, int position);
// Appends a plain item with the text and no action, enabled as asked.
QAction* AppendHeading(QMenu* menu, const QString& text, bool enabled);

} // namespace kavio::KavioViewersMng::detail
