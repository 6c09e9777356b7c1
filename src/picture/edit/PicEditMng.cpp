/*
 * Fills two submenus from the library folder through makers registered beforehand, and rebuilds
 * them on request. UpdateMenu removes the old members before BuildLists runs, since BuildLists
 * only adds and would otherwise list each entry twice. The shut-down step saves the edit settings
 * and logs a failure.
 */
#include "picture/edit/PicEditMng.h"

#include "core/errors/ErrMng.h"
#include "picture/edit/PicEditOutLink.h"
#include "picture/edit/PicEditPrefCenter.h"
#include "picture/edit/PictureFilterMenu.h"
#include "runtime/menus/Menus.h"

namespace kavio::PicEditMng {

namespace {

const QString kPicEditMngSender = QStringLiteral("PicEditMng");
// Both bounds are included: items with index 0 or 256 are left in the submenu.
constexpr int64_t kFirstMember = 1;
constexpr int64_t kLastMember = 255;

ListItemMakers& Makers() {
    static ListItemMakers makers;
    return makers;
}

// The library's child folder of that name; nil when it is not there.
FolderItem LibraryChild(const QString& name) {
    const FolderItem lib = PicEditOutLink::LibFolder();
    if (lib.IsNull()) return FolderItem();
    FolderItem child = lib.Child(name);
    // A plain file of that name counts as no folder, so its list is skipped.
    return child.IsFolder() ? child : FolderItem();
}

bool IsFilterFile(const FolderItem& entry) {
    // The test looks at the last four characters of the name only: "Blur.TXT" passes,
    // "Blur.txt.bak" does not, and a folder named "x.txt" would pass too.
    return entry.Name().right(4).compare(QLatin1String(".txt"), Qt::CaseInsensitive) == 0;
}

bool IsPluginFolder(const FolderItem& entry) {
    return entry.IsFolder() && entry.Child(QStringLiteral("pluginsetting.ppref")).Exists();
}

void BuildLists() {
    // Copies: a maker may register others while it runs.
    const auto newFilterItem = Makers().NewFilterItem;
    const auto newPluginItem = Makers().NewPluginItem;
    // Both makers are needed: with one missing, neither list is built.
    if (!newFilterItem || !newPluginItem) {
        ErrMng::LogError(kPicEditMngSender, QStringLiteral("no menu items to list the filters and plug-ins with"));
        return;
    }
    if (const FolderItem filters = LibraryChild(QStringLiteral("Filter")); !filters.IsNull()) {
        for (const FolderItem& entry : filters.Children()) {
            if (!IsFilterFile(entry)) continue;
            // The maker must answer an item, as the result is used without a test.
            newFilterItem()->SetFolderItem(entry);
        }
    }
    if (const FolderItem plugins = LibraryChild(QStringLiteral("GraphicsPlugin")); !plugins.IsNull()) {
        for (const FolderItem& entry : plugins.Children()) {
            if (IsPluginFolder(entry)) newPluginItem(entry);
        }
    }
}

// Removes the set members from the submenu, last first.
void CloseMembers(const QString& submenuName) {
    MenuItem* submenu = Menus::Item(submenuName);
    if (!submenu) return;
    // Counting down keeps the positions still to visit valid when a deleted item leaves the
    // submenu: with 4 items, removing position 3 does not move 2, 1 or 0.
    for (int64_t i = submenu->Count() - 1; i >= 0; --i) {
        MenuItem* item = submenu->Child(i);
        if (item && item->Index >= kFirstMember && item->Index <= kLastMember) delete item;
    }
}

} // namespace

void SetListItemMakers(ListItemMakers makers) { Makers() = std::move(makers); }

void InitPicEditMng() { BuildLists(); }

void UpdateMenu() {
    CloseMembers(QStringLiteral("MPicFilter"));
    CloseMembers(QStringLiteral("MPicPlugin"));
    BuildLists();
}

void SavePicEditMng() {
    try {
        PicEditPrefCenter::SavePicEditPrefCenter();
    } catch (const std::exception& e) {
        // The later shut-down saves (pick-ups, history, windows, preferences)
        // must still run.
        ErrMng::LogError(kPicEditMngSender + QStringLiteral(".SavePicEditMng"), e);
    }
}

} // namespace kavio::PicEditMng
