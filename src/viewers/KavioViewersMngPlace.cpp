// KavioViewersMng: the Place menu: the path of an item, from the computer
// down to the folder that holds it, then the folders beside it.
#include "messages/MC.h"
#include "model/KavioFolderMng.h"
#include "model/kinds/KavioTrashFolder.h"
#include "model/kinds/KavioTrashPlaces.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/VolumeMng.h"
#include "viewers/FileMenuItem.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/KavioViewersMng.h"
#include "viewers/KavioViewersMngMenus.h"

#include <QtGui/QKeySequence>
#include <QtWidgets/QMenu>

namespace kavio::KavioViewersMng {

namespace {

namespace KavioViewersMngPlaceFVM = FolderViewerMng;
using namespace detail;

// The key of the enclosing folder in the file managers.
const QKeySequence kUpKey(Qt::ALT | Qt::Key_Up);

// An item on the folder whose text is the indentation and the folder's name
// (`name`, when given, in place of it).
FileMenuItem* NewItem(QMenu* menu, const FolderItem& item, const QString& indent, const QString& name = QString()) {
    auto* entry = new FileMenuItem(item, menu);
    entry->SetCaption(indent + (name.isNull() ? entry->Caption() : name));
    return entry;
}

FileMenuItem* NewComputerItem(QMenu* menu, int indent) {
    return NewItem(menu, KavioViewersMngPlaceFVM::ViewerMng_Computerfolder(), QString(indent, QLatin1Char(' ')), MC::Computer());
}

// The trash's own item after the computer item; the volumes follow.
void AppendTrash(QMenu* menu, const FolderItem& item) {
    const auto trash = std::dynamic_pointer_cast<KavioTrashFolder>(KavioFolderMng::NewKavioFolder(item, nullptr));
    const FolderItem own = trash ? trash->TrueFolderItem() : item;
    const QString name = trash ? trash->DisplayName() : item.DisplayName();
    menu->addAction(NewItem(menu, own, QStringLiteral("    "), name));
    FileMenuItem* computer = NewComputerItem(menu, 6);
    computer->setShortcut(kUpKey);
    menu->insertAction(menu->actions().at(1), computer);
}

// The computer item, then every ancestor from the top-most down, the nearest
// carrying the key of the enclosing folder.
void AppendPath(QMenu* menu, const FolderItem& item) {
    QList<FolderItem> ancestors; // nearest first
    for (FolderItem parent = item.Parent(); !parent.IsNull(); parent = parent.Parent()) ancestors << parent;
    menu->addAction(NewComputerItem(menu, 6));
    QString indent(7, QLatin1Char(' '));
    FileMenuItem* nearest = nullptr;
    for (qsizetype i = ancestors.size() - 1; i >= 0; --i) {
        indent += QStringLiteral("   ");
        nearest = NewItem(menu, ancestors.at(i), indent);
        menu->addAction(nearest);
    }
    if (nearest) nearest->setShortcut(kUpKey);
}

// A folder worth listing beside the item: a visible folder, links followed.
bool IsListedFolder(const FolderItem& folder) {
    return !folder.IsNull() && folder.IsFolder() && folder.IsVisible() && !folder.NameBytes().startsWith('.');
}

// The folders beside the item, each under its name (a volume under the name
// a user knows it by), the item's own checked.
void AppendBeside(QMenu* menu, const QList<FolderItem>& candidates, const FolderItem& item, bool volumes) {
    AppendHeading(menu, MC::FoldersInSamePath(), true);
    for (const FolderItem& candidate : candidates) {
        const FolderItem folder = candidate.IsAlias() ? candidate.ResolveAlias() : candidate;
        if (!IsListedFolder(folder)) continue;
        auto* entry = NewItem(menu, folder, QStringLiteral("    "), volumes ? VolumeMng::VolumeName(folder) : QString());
        if (folder.NameBytes() == item.NameBytes()) {
            entry->setCheckable(true);
            entry->setChecked(true);
        }
        menu->addAction(entry);
    }
}

} // namespace

void CreateDirMenu(const FolderItem& item) {
    if (QMenu* menu = MenuNamed(QStringLiteral("ViewPlace"))) CreateDirMenu(menu, item);
}

void CreateDirMenu(QMenu* menu, const FolderItem& item) {
    MenuState& state = State();
    if (!state.lastDir.IsNull() && !item.IsNull() && state.lastDir == item) return;
    state.lastDir = FolderItem();
    while (!menu->actions().isEmpty()) RemoveItemAt(menu, 0);
    if (!FileMenuItem::IsPresent(item)) return;

    AppendHeading(menu, MC::Path(), true);
    if (item == KavioViewersMngPlaceFVM::ViewerMng_Computerfolder()) {
        menu->addAction(NewComputerItem(menu, 4));
    } else if (item.IsFolder() && KavioTrashPlaces::IsTrashFolder(item)) {
        AppendTrash(menu, item);
        AppendBeside(menu, VolumeMng::Volumes(), item, true);
    } else {
        AppendPath(menu, item);
        const FolderItem parent = item.Parent();
        if (!parent.IsNull()) AppendBeside(menu, BasicFileInfo::FInfo_GetChildren(parent), item, false);
    }
    state.lastDir = item;
}

} // namespace kavio::KavioViewersMng
