#include "folderview/tabs/MivoFolderTreeListItem.h"

#include "core/errors/ErrMng.h"
#include "core/prefs/SpFolders.h"
#include "model/KavioFile.h"
#include "platform/files/VisibleChildren.h"

namespace kavio {

namespace {

FolderItem OrHome(const FolderItem& item) { return item.IsNull() ? FolderItem(SpFolders::HomeFolder()) : item; }

} // namespace

MivoFolderTreeListItem::MivoFolderTreeListItem(const FolderItem& item)
    : MivoFolderTreeListItem(OrHome(item), OrHome(item).IsFolder()) {}

MivoFolderTreeListItem::MivoFolderTreeListItem(const FolderItem& item, bool isFolder)
    : MivoTreeListItem(QString()), TargetFolder(OrHome(item)) {
    SetHasChild(isFolder);
    Text = TargetFolder.DisplayName();
}

Picture MivoFolderTreeListItem::RowIcon() {
    if (!IconAsked) {
        IconAsked = true;
        if (!Icon) Icon = GetIcon(TargetFolder);
    }
    return Icon;
}

Picture MivoFolderTreeListItem::GetIcon(const FolderItem& item) {
    try {
        if (item.IsNull() || !item.Exists()) return nullptr;
        const KavioFileRef file = KavioFile::New(item);
        file->IconSize = 32;
        Picture icon = file->Icon(true);
        if (icon) {
            icon->SetHorizontalResolution(1440);
            icon->SetVerticalResolution(1440);
        }
        return icon;
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("MivoFolderTreeListItem.GetIcon"), e);
        return nullptr;
    }
}

// ---------------------------------------------------------------- children

bool MivoFolderTreeListItem::IsChildExpired() {
    if (TargetFolder.IsNull()) return true;
    const FileStat facts = TargetFolder.Stat();
    if (!facts.exists) return true;
    return !LastUpdateTime || facts.modifiedTime != *LastUpdateTime;
}

std::vector<MivoTreeListItemRef> MivoFolderTreeListItem::ChildItems() {
    const FileStat facts = TargetFolder.IsNull() ? FileStat() : TargetFolder.Stat();
    if (!facts.exists) {
        Items.clear();
        IsLoaded = false;
        LastUpdateTime.reset();
        return Items;
    }
    if (!LastUpdateTime || facts.modifiedTime != *LastUpdateTime) {
        IsLoaded = false;
        Items.clear();
    }
    if (!IsLoaded) {
        for (const BasicFileInfo::VisibleChild& child :
             BasicFileInfo::FInfo_GetVisibleChildren(TargetFolder, ShouldListFile)) {
            if (MivoFolderTreeListItemRef node = NewChild(child.item, child.isFolder)) Items.push_back(node);
        }
        IsLoaded = true;
        LastUpdateTime = facts.modifiedTime; // as read before the listing
    }
    return Items;
}

MivoFolderTreeListItemRef MivoFolderTreeListItem::NewChild(const FolderItem& item, bool isFolder) {
    if (item.IsNull() || !item.IsVisible()) return nullptr;
    if (!isFolder && !ShouldListFile) return nullptr;
    auto node = std::make_shared<MivoFolderTreeListItem>(item, isFolder);
    node->ShouldListFile = ShouldListFile;
    return node;
}

MivoFolderTreeListItemRef MivoFolderTreeListItem::ChildForFolderItemName(const QByteArray& name) {
    for (const MivoTreeListItemRef& child : ChildItems()) {
        auto node = std::dynamic_pointer_cast<MivoFolderTreeListItem>(child);
        if (node && node->TargetFolder.NameBytes() == name) return node;
    }
    return nullptr;
}

MivoFolderTreeListItemRef MivoFolderTreeListItem::CreateForFolder(const FolderItem& item) {
    QList<QByteArray> names; // from item's parent up to the topmost ancestor
    FolderItem top = item;
    for (FolderItem up = item.Parent(); !up.IsNull(); up = up.Parent()) {
        names.append(up.NameBytes());
        top = up;
    }
    auto topNode = std::make_shared<MivoFolderTreeListItem>(top);
    topNode->Expanded = true;
    if (names.isEmpty()) return topNode;
    names.removeLast(); // the topmost ancestor's own
    MivoFolderTreeListItemRef node = topNode;
    for (auto name = names.crbegin(); name != names.crend(); ++name) {
        node = node->ChildForFolderItemName(*name);
        if (!node) break; // not shown in the tree: marked as far as found
        node->Expanded = true;
    }
    return topNode;
}

} // namespace kavio
