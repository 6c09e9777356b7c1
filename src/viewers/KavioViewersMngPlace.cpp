// KavioViewersMng: the Place menu: the path of an item, from the computer
// down to the folder that holds it, then the folders beside it.
#include "messages/MC.h"
#include "core/threads/BackgroundThread.h"
#include "model/KavioFolderMng.h"
#include "model/kinds/KavioTrashFolder.h"
#include "model/kinds/KavioTrashPlaces.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/VolumeMng.h"
#include "viewers/FileMenuItem.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/KavioViewersMng.h"
#include "viewers/KavioViewersMngMenus.h"

#include "core/threads/MainThreadCallbackExecutor.h"

#include <QtCore/QPointer>
#include <QtGui/QKeySequence>
#include <QtWidgets/QMenu>

namespace kavio::KavioViewersMng {

namespace {

namespace KavioViewersMngPlaceFVM = FolderViewerMng;
using namespace detail;

// The key of the enclosing folder in the file managers.
const QKeySequence kUpKey(Qt::ALT | Qt::Key_Up);

// An item on a folder known to be there whose text is the indentation and
// the folder's name (`name`, when given, in place of it).
FileMenuItem* NewItem(QMenu* menu, const FolderItem& item, const QString& indent, const QString& name = QString()) {
    auto* entry = new FileMenuItem(item, FileMenuItem::KnownPresent{}, menu);
    entry->SetCaption(indent + (name.isNull() ? entry->Caption() : name));
    return entry;
}

// The item of a folder found gone: kept in its place, hidden.
FileMenuItem* NewGoneItem(QMenu* menu, const QString& indent) {
    auto* entry = new FileMenuItem(menu);
    entry->SetCaption(indent);
    entry->setVisible(false);
    return entry;
}

FileMenuItem* NewComputerItem(QMenu* menu, int indent) {
    return NewItem(menu, KavioViewersMngPlaceFVM::ViewerMng_Computerfolder(), QString(indent, QLatin1Char(' ')), MC::Computer());
}

// The trash's own item after the computer item; the volumes follow.
void AppendTrash(QMenu* menu, const PlaceMenuPlan& plan) {
    menu->addAction(NewItem(menu, plan.trashOwn, QStringLiteral("    "), plan.trashName));
    FileMenuItem* computer = NewComputerItem(menu, 6);
    computer->setShortcut(kUpKey);
    menu->insertAction(menu->actions().at(1), computer);
}

// The computer item, then every ancestor from the top-most down, the nearest
// carrying the key of the enclosing folder.
void AppendPath(QMenu* menu, const PlaceMenuPlan& plan) {
    menu->addAction(NewComputerItem(menu, 6));
    QString indent(7, QLatin1Char(' '));
    FileMenuItem* nearest = nullptr;
    for (qsizetype i = plan.ancestors.size() - 1; i >= 0; --i) {
        indent += QStringLiteral("   ");
        const auto& [ancestor, there] = plan.ancestors.at(i);
        nearest = there ? NewItem(menu, ancestor, indent) : NewGoneItem(menu, indent);
        menu->addAction(nearest);
    }
    if (nearest) nearest->setShortcut(kUpKey);
}

// A folder worth listing beside the item: a visible folder, links followed.
bool IsListedFolder(const FolderItem& folder) {
    return !folder.IsNull() && folder.IsFolder() && folder.IsVisible() && !folder.NameBytes().startsWith('.');
}

// The folders beside the item, each under its name (a volume under the name
// a user knows it by).
QList<std::pair<FolderItem, QString>> Beside(const QList<FolderItem>& candidates, bool volumes) {
    QList<std::pair<FolderItem, QString>> beside;
    for (const FolderItem& candidate : candidates) {
        const FolderItem folder = candidate.IsAlias() ? candidate.ResolveAlias() : candidate;
        if (!IsListedFolder(folder)) continue;
        beside.append({folder, volumes ? VolumeMng::VolumeName(folder) : QString()});
    }
    return beside;
}

// The folders beside the item, the item's own checked.
void AppendBeside(QMenu* menu, const PlaceMenuPlan& plan, const FolderItem& item) {
    AppendHeading(menu, MC::FoldersInSamePath(), true);
    for (const auto& [folder, name] : plan.beside) {
        auto* entry = NewItem(menu, folder, QStringLiteral("    "), name);
        if (folder.NameBytes() == item.NameBytes()) {
            entry->setCheckable(true);
            entry->setChecked(true);
        }
        menu->addAction(entry);
    }
}

// The item the enabling pass has a plan read for.
FolderItem& Planning() {
    static FolderItem item;
    return item;
}

} // namespace

void CreateDirMenu(const FolderItem& item) {
    if (QMenu* menu = MenuNamed(QStringLiteral("ViewPlace"))) CreateDirMenu(menu, item);
}

PlaceMenuPlan PlanDirMenu(const FolderItem& item) {
    PlaceMenuPlan plan;
    plan.present = FileMenuItem::IsPresent(item);
    if (!plan.present) return plan;
    if (item == KavioViewersMngPlaceFVM::ViewerMng_Computerfolder()) {
        plan.kind = PlaceMenuPlan::Kind::Computer;
    } else if (item.IsFolder() && KavioTrashPlaces::IsTrashFolder(item)) {
        plan.kind = PlaceMenuPlan::Kind::Trash;
        const auto trash = std::dynamic_pointer_cast<KavioTrashFolder>(KavioFolderMng::NewKavioFolder(item, nullptr));
        plan.trashOwn = trash ? trash->TrueFolderItem() : item;
        plan.trashName = trash ? trash->DisplayName() : item.DisplayName();
        plan.beside = Beside(VolumeMng::Volumes(), true);
    } else {
        for (FolderItem parent = item.Parent(); !parent.IsNull(); parent = parent.Parent())
            plan.ancestors.append({parent, FileMenuItem::IsPresent(parent)});
        const FolderItem parent = item.Parent();
        if (!parent.IsNull()) plan.beside = Beside(BasicFileInfo::FInfo_GetChildren(parent), false);
    }
    return plan;
}

void FillDirMenu(QMenu* menu, const FolderItem& item, const PlaceMenuPlan& plan) {
    MenuState& state = State();
    state.lastDir = FolderItem();
    while (!menu->actions().isEmpty()) RemoveItemAt(menu, 0);
    if (!plan.present) return;

    AppendHeading(menu, MC::Path(), true);
    switch (plan.kind) {
    case PlaceMenuPlan::Kind::Computer:
        menu->addAction(NewComputerItem(menu, 4));
        break;
    case PlaceMenuPlan::Kind::Trash:
        AppendTrash(menu, plan);
        AppendBeside(menu, plan, item);
        break;
    case PlaceMenuPlan::Kind::Path:
        AppendPath(menu, plan);
        if (!item.Parent().IsNull()) AppendBeside(menu, plan, item);
        break;
    }
    state.lastDir = item;
}

void CreateDirMenu(QMenu* menu, const FolderItem& item) {
    MenuState& state = State();
    if (!state.lastDir.IsNull() && !item.IsNull() && state.lastDir == item) return;
    FillDirMenu(menu, item, PlanDirMenu(item));
}

void CreateDirMenuLater(QMenu* menu, const FolderItem& item) {
    MenuState& state = State();
    if (!state.lastDir.IsNull() && !item.IsNull() && state.lastDir == item) return;
    if (!item.IsNull() && Planning() == item) return;
    Planning() = item;
    StartDetachedThread([menu = QPointer<QMenu>(menu), item] {
        const PlaceMenuPlan plan = PlanDirMenu(item);
        MainThreadCallbackExecutor::Post([menu, item, plan] {
            // Only the plan last asked for is built.
            if (Planning() != item) return;
            Planning() = FolderItem();
            if (menu) FillDirMenu(menu, item, plan);
        });
    });
}

} // namespace kavio::KavioViewersMng
