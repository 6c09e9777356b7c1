#include "folderview/tabs/MivoDirTree.h"

#include "core/errors/ErrMng.h"
#include "platform/files/VolumeMng.h"

namespace kavio {

MivoDirTree::MivoDirTree(QWidget* parent) : MivoTreeList(parent) { SetVolumeSource({}); }

MivoDirTree::~MivoDirTree() = default;

void MivoDirTree::SetVolumeSource(VolumeSource source) {
    if (!source.volumes) source.volumes = [] { return VolumeMng::Volumes(); };
    if (!source.name) source.name = [](const FolderItem& volume) { return VolumeMng::VolumeName(volume); };
    volumes_ = std::move(source);
}

void MivoDirTree::Init(bool listFiles) {
    for (const FolderItem& volume : volumes_.volumes()) {
        if (volume.IsNull()) continue;
        auto node = std::make_shared<MivoFolderTreeListItem>(volume);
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
    try {
        // item first, the top row's folder (else the topmost ancestor) last
        const FolderItem top = TopRowHolding(item);
        QList<FolderItem> path;
        for (FolderItem up = item; !up.IsNull(); up = up.Parent()) {
            path.append(up);
            if (up == top) break;
        }
        FolderItem level = path.takeLast();
        for (int row = 0; row < ListCount(); ++row) {
            const MivoFolderTreeListItemRef node = NodeForRow(row);
            if (!node || node->GetFolderItem().IsNull() || node->GetFolderItem() != level) continue;
            if (path.isEmpty()) {
                SetListIndex(row);
                return;
            }
            SetRowExpanded(row, true);
            level = path.takeLast();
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

void MivoDirTree::Event_Change() { Q_EMIT Change(NodeForRow(ListIndex()).get()); }

} // namespace kavio
