// MivoDirTree: the folder tree of the folder window's side bar, a tree list
// (MivoTreeList) of MivoFolderTreeListItem nodes: one top row per mounted
// volume (Init), each opening into the folders of the disk, and into the
// files too when asked, read on a worker when a row opens and read again when
// the folder's modification time changed (UpdateList); a row shows its
// children when they come.
//
// SetFolderItem opens the rows down to a folder and selects its row, or
// clears the selection when the tree cannot reach it (its volume is not
// listed, a folder on the way is invisible, or it is a file while files are
// not listed). The walk starts at the top row whose volume holds the folder
// most closely (volumes are mounted inside one another here, "/home" inside
// "/"), and otherwise at the folder's topmost ancestor. Paths compare
// exactly. A folder on the way whose children are being read (the first
// time, or again after a change) holds the walk, which goes on when they come
// (the selection stays as it was meanwhile), or when the folder's look finds
// nothing new; a later SetFolderItem, or a row
// chosen meanwhile, ends it. GetFolderItem answers the selected folder. Every selection change that the spring list box passes on is
// reported by Change with the selected node (none when nothing, or a row of
// another maker, is selected); the list box's own Change is consumed.
//
// The volumes come from VolumeMng::Volumes, shown under their volume names;
// tests give their own list (SetVolumeSource).
//
// Main thread only. SetFolderItem logs and drops a failure of its walk (the
// rows stay as far as it opened them); Init, GetFolderItem and the Change
// report catch nothing.
#pragma once

#include "folderview/tabs/MivoFolderTreeListItem.h"
#include "folderview/tabs/MivoTreeList.h"

#include <QtCore/QList>
#include <functional>

namespace kavio {

class MivoDirTree : public MivoTreeList {
    Q_OBJECT
public:
    // The volumes to show, in order, and the caption of each.
    struct VolumeSource {
        std::function<QList<FolderItem>()> volumes;
        std::function<QString(const FolderItem& volume)> name;
    };

    explicit MivoDirTree(QWidget* parent = nullptr);
    ~MivoDirTree() override;

    // Adds a closed folder row per volume after the rows already there;
    // listFiles: the volumes' nodes, and every node below them, list files
    // as well as folders.
    virtual void Init(bool listFiles);
    // Opens the rows down to item and selects its row (see above); none
    // changes nothing.
    virtual void SetFolderItem(const FolderItem& item);
    // The selected row's file-system item; none when nothing is selected or
    // the row is not a folder node.
    virtual FolderItem GetFolderItem() const;
    // The node of a row, none for other rows.
    MivoFolderTreeListItemRef NodeForRow(int row) const;
    // Whether a walk to a folder waits for a listing on its way.
    bool WalkWaits() const { return !waitingFor_.IsNull(); }

    // Null parts of source fall back to VolumeMng's.
    void SetVolumeSource(VolumeSource source);

Q_SIGNALS:
    // The selection changed to this node (null: none). Hides the list box's
    // Change(), which this class consumes.
    void Change(kavio::MivoFolderTreeListItem* item);

protected:
    void Event_Change() override;
    void Event_ChildrenCame(int row) override;

private:
    void Walk(const FolderItem& item);
    // The walk that waits for a listing goes on, if one waits.
    void GoOn();
    // The folder of the top row that holds item most closely (volumes are
    // mounted inside one another here); none when no top row holds it.
    FolderItem TopRowHolding(const FolderItem& item) const;

    VolumeSource volumes_;
    // The folder a walk waits to reach; none when no walk waits.
    FolderItem waitingFor_;
};

} // namespace kavio
