/*
 * Shows the volumes as top rows and opens the rows down to a requested folder. Walk passes once
 * down the rows and either selects the target, clears the selection, or stops at a folder still
 * being read and keeps the target in waitingFor_. The answer of that folder comes through
 * Event_ChildrenCame or the node's NothingCame, and GoOn then walks again from the top. A
 * selection change empties waitingFor_, so a late answer cannot move the selection.
 */
#include "folderview/tabs/MivoDirTree.h"

#include "core/errors/ErrMng.h"
#include "platform/files/VolumeMng.h"

#include <QtCore/QPointer>
#include <utility>

namespace kavio {

MivoDirTree::MivoDirTree(QWidget* parent) : MivoTreeList(parent) { SetVolumeSource({}); }

MivoDirTree::~MivoDirTree() = default;

void MivoDirTree::SetVolumeSource(VolumeSource source) {
    // Each part falls back on its own, so Init can call both without testing them.
    if (!source.volumes) source.volumes = [] { return VolumeMng::Volumes(); };
    if (!source.name) source.name = [](const FolderItem& volume) { return VolumeMng::VolumeName(volume); };
    volumes_ = std::move(source);
}

void MivoDirTree::Init(bool listFiles) {
    for (const FolderItem& volume : volumes_.volumes()) {
        if (volume.IsNull()) continue;
        auto node = std::make_shared<MivoFolderTreeListItem>(volume, true); // a mount is a folder: nothing asked
        node->Text = volumes_.name(volume);
        node->ShouldListFile = listFiles;
        AddItem(node);
    }
}

MivoFolderTreeListItemRef MivoDirTree::NodeForRow(int row) const {
    return std::dynamic_pointer_cast<MivoFolderTreeListItem>(GetItemForRow(row));
}

void MivoDirTree::SetFolderItem(const FolderItem& item) {
    if (item.IsNull()) return;
    waitingFor_ = FolderItem();
    Walk(item);
}

void MivoDirTree::Event_ChildrenCame(int) { GoOn(); }

void MivoDirTree::GoOn() {
    if (waitingFor_.IsNull()) return;
    // Emptied before the walk, because Walk sets it again when it meets another folder being read.
    const FolderItem item = std::exchange(waitingFor_, FolderItem());
    Walk(item);
}

void MivoDirTree::Walk(const FolderItem& item) {
    try {
        // item first, the top row's folder (else the topmost ancestor) last
        const FolderItem top = TopRowHolding(item);
        // For "/home/a/b" under a top row "/home" this holds b, a, "/home"; takeLast then gives
        // the levels from the top down.
        QList<FolderItem> path;
        for (FolderItem up = item; !up.IsNull(); up = up.Parent()) {
            path.append(up);
            if (up == top) break;
        }
        FolderItem level = path.takeLast();
        MivoFolderTreeListItemRef opened; // the deepest row opened on the way
        // ListCount() is asked on every turn, since opening a row can add rows below it. Children
        // stand after their parent, so one pass down is enough.
        for (int row = 0; row < ListCount(); ++row) {
            const MivoFolderTreeListItemRef node = NodeForRow(row);
            if (!node || node->GetFolderItem().IsNull() || node->GetFolderItem() != level) continue;
            if (path.isEmpty()) {
                SetListIndex(row);
                return;
            }
            SetRowExpanded(row, true);
            opened = node;
            level = path.takeLast();
        }
        if (opened && opened->IsListing()) {
            // Its children are being read (the first time, or again): the
            // walk goes on when they come, or when the look finds nothing
            // new (the name it wants is then not there).
            waitingFor_ = item;
            // The node is shared and may outlive the tree, hence the QPointer. The callback stays
            // set after the walk; GoOn returns at once when nothing waits.
            opened->NothingCame = [tree = QPointer<MivoDirTree>(this)](MivoFolderTreeListItem&) {
                if (tree) tree->GoOn();
            };
            return;
        }
        SetListIndex(-1);
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("MivoDirTree.SetFolderItem"), e);
    }
}

FolderItem MivoDirTree::TopRowHolding(const FolderItem& item) const {
    FolderItem best;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const auto node = std::dynamic_pointer_cast<MivoFolderTreeListItem>(TagOf(topLevelItem(i)));
        const FolderItem volume = node ? node->GetFolderItem() : FolderItem();
        // The longest path wins: for "/home/a", "/home" (5 bytes) beats "/" (1 byte).
        if (!volume.IsNull() && item.IsInside(volume) && volume.PathBytes().size() > best.PathBytes().size()) {
            best = volume;
        }
    }
    return best;
}

FolderItem MivoDirTree::GetFolderItem() const {
    const MivoFolderTreeListItemRef node = NodeForRow(ListIndex());
    return node ? node->GetFolderItem() : FolderItem();
}

void MivoDirTree::Event_Change() {
    waitingFor_ = FolderItem(); // a row chosen meanwhile ends the walk
    // The temporary reference keeps the node alive until the slots called directly have returned.
    Q_EMIT Change(NodeForRow(ListIndex()).get());
}

} // namespace kavio
