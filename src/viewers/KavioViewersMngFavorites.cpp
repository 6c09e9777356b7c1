// KavioViewersMng: the Favourites menu, one item per entry of the favourites
// pick-up list, rebuilt when the list's file changes (and once the list, read
// on a worker, is in). Each entry is shown by
// the item it last stood for; whether it is still there (and the target of
// an alias) is asked on a worker (MenuLooks), and an entry found gone is
// left out from the build that follows.
#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/prefs/SpFolders.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "viewers/FileMenuItem.h"
#include "viewers/KavioViewersMng.h"
#include "viewers/KavioViewersMngMenus.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

namespace kavio::KavioViewersMng {

namespace {

using namespace detail;

// Rebuilds the menu from the list when its file changed since the last
// rebuild that succeeded.
void Rebuild(QMenu* menu) {
    const auto favorites = std::dynamic_pointer_cast<KavioPickUpFolder>(SpFolders::Favorite());
    if (!favorites) return;
    MenuState& state = State();
    if (favorites->IsOpening()) {
        // The list is still being read on its open's worker: the menu is
        // built once it is in (once, however many passes ask meanwhile).
        if (state.favoriteAwaited.lock() != favorites) {
            state.favoriteAwaited = favorites;
            favorites->WhenListed([menu = QPointer<QMenu>(menu)] {
                State().favoriteAwaited.reset();
                if (menu) CreateFavoriteMenu(menu);
            });
        }
        return;
    }
    const FolderItem file = favorites->TrueFolderItem();
    if (file.IsNull()) return;
    const KavioFile::Signature stamp = KavioFile::SignatureOf(file);
    if (state.lastFavorite && *state.lastFavorite == stamp) return;
    state.lastFavorite.reset();

    // Everything but the two fixed items at the bottom goes.
    for (int i = int(menu->actions().size()) - 3; i >= 0; --i) RemoveItemAt(menu, i);
    // Each entry goes to the top: the last entry is listed first.
    QHash<QByteArray, KavioFileRef> entries;
    for (const KavioFileRef& entry : favorites->EntriesInListOrder()) {
        const FolderItem listed = entry ? entry->LastKnownTrueItem() : FolderItem();
        if (listed.IsNull()) continue;
        entries.insert(listed.PathBytes(), entry);
        const FolderItem shown = FavoriteLooks().Shown(listed.PathBytes());
        if (shown.IsNull()) continue;
        auto* item = new FileMenuItem(shown, FileMenuItem::KnownPresent(), menu);
        const QList<QAction*> items = menu->actions();
        menu->insertAction(items.isEmpty() ? nullptr : items.first(), item);
    }
    state.lastFavorite = stamp;
    FavoriteLooks().Ask(
        entries.keys(),
        [entries](const QByteArray& key) {
            const FolderItem item = entries.value(key)->GetFolderItem(); // an alias's target
            return FileMenuItem::IsPresent(item) ? item : FolderItem();
        },
        [menu = QPointer<QMenu>(menu)] {
            if (!menu) return;
            State().lastFavorite.reset();
            CreateFavoriteMenu(menu);
        });
}

} // namespace

void CreateFavoriteMenu() {
    if (QMenu* menu = MenuNamed(QStringLiteral("ViewFavorite"))) CreateFavoriteMenu(menu);
}

void CreateFavoriteMenu(QMenu* menu) {
    try {
        Rebuild(menu);
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("EVM"), QStringLiteral("CreateFavoriteMenu:Err"));
        LogMng::AddToLog(QStringLiteral("EVM"), QString::fromUtf8(e.what()));
    }
}

} // namespace kavio::KavioViewersMng
