// MivoFolderTreeListItem: a node of the folder tree (MivoDirTree), a tree item
// bound to one file-system item. Its caption is the item's display name, it
// is a folder row when the item is a directory, its icon is the item's
// desktop icon at 32 pixels, fetched once, when the row is first drawn: a
// folder of hundreds of subfolders opens without looking up an icon for
// each (only the rows in sight ask for theirs).
//
// Children are read from disk on the first ChildItems() and read again only
// after the folder's modification time changed (compared at full resolution,
// to the nanosecond): invisible items ("." names) never, files only when
// ShouldListFile is true, sorted by name (BasicFileInfo::NameComp). A re-read
// makes new child nodes, closed. The time is read before the listing, so a
// change made while the folder is being read is seen by the next call. A
// folder that vanished has no children and counts as expired.
//
// Paths and names compare exactly, byte for byte ("Foo" and "foo" are two
// folders here).
//
// Main thread only (the reads happen there when a row opens). Nothing is
// caught except in the icon, which is none on any failure.
#pragma once

#include "folderview/tabs/MivoTreeListItem.h"
#include "runtime/FolderItem.h"

#include <optional>

namespace kavio {

class MivoFolderTreeListItem;
using MivoFolderTreeListItemRef = std::shared_ptr<MivoFolderTreeListItem>;

class MivoFolderTreeListItem : public MivoTreeListItem {
public:
    // The node of item; none stands for the user's home folder.
    explicit MivoFolderTreeListItem(const FolderItem& item);
    // The node of an item whose kind a listing has just read.
    MivoFolderTreeListItem(const FolderItem& item, bool isFolder);

    // List files as well as folders among the children (copied to children).
    bool ShouldListFile = true;

    // The file-system item the node stands for.
    FolderItem GetFolderItem() const { return TargetFolder; }

    // Icon, looked up on the first call unless one was set before.
    Picture RowIcon() override;

    // True when the folder is gone, was never read, or its modification time
    // differs from the one of the last read; false when the time cannot be
    // read.
    bool IsChildExpired() override;
    // The child nodes, read as described above.
    std::vector<MivoTreeListItemRef> ChildItems() override;

    // The node of item's topmost ancestor, with every node from it down to
    // item's parent marked Expanded, so that a tree list with SaveExpanded
    // shows item's row once given the returned node. When a name on the way
    // is not among the children (invisible, or a file while files are not
    // listed), the top node is returned marked as far as the path was found.
    static MivoFolderTreeListItemRef CreateForFolder(const FolderItem& item);

protected:
    // The node of a listed child: none for a file while files are not listed.
    virtual MivoFolderTreeListItemRef NewChild(const FolderItem& item, bool isFolder);
    // The first child whose file-system name is exactly name; none when no
    // child has it.
    MivoFolderTreeListItemRef ChildForFolderItemName(const QByteArray& name);

    FolderItem TargetFolder;

private:
    static Picture GetIcon(const FolderItem& item);

    bool IsLoaded = false;
    bool IconAsked = false;
    // The folder's modification time when the children were last read.
    std::optional<FileTime> LastUpdateTime;
};

} // namespace kavio
