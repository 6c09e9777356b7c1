// MivoFolderTreeListItem: a node of the folder tree (MivoDirTree), a tree item
// bound to one file-system item. Its caption is the item's display name, it
// is a folder row when the item is a directory, its icon is the item's
// desktop icon at 32 pixels, made when the row is drawn from what the
// listing that found the item knew (its name, folder or link): a folder of
// hundreds of subfolders opens without looking up an icon for each, and
// drawing a row asks the disk nothing (the file model reads the true icon
// facts on a worker; a later paint shows them).
//
// Children are read on a worker, never on the main thread (a disk that does
// not answer holds only its own row): the first ChildItems() starts the
// listing and answers none; when it comes, the node holds the new children
// and tells its list (ChildrenCame), which shows them below the row. A look
// asked by IsChildExpired reads the folder's modification time (compared at
// full resolution, to the nanosecond) and lists the folder again only when
// it changed: invisible items ("." names) never, files only when
// ShouldListFile is true, sorted by name (BasicFileInfo::NameComp). A
// re-read makes new child nodes, closed. The time is read before the
// listing, so a change made while the folder is being read is seen by the
// next look. A folder that vanished has no children. An answer that finds
// what the node holds already tells the list nothing (only NothingCame). A
// late answer for a node that is gone is dropped.
//
// Paths and names compare exactly, byte for byte ("Foo" and "foo" are two
// folders here).
//
// Main thread only (the workers hold the folder's path and a weak reference
// to the node; their answers come back through MainThreadCallbackExecutor).
// Nothing is caught except in the icon, which is none on any failure, and in
// a look, whose failure is logged and leaves the rows as they are.
#pragma once

#include "folderview/tabs/MivoTreeListItem.h"
#include "model/KavioFile.h"
#include "runtime/FolderItem.h"

#include <functional>
#include <memory>
#include <optional>

namespace kavio {

class MivoFolderTreeListItem;
using MivoFolderTreeListItemRef = std::shared_ptr<MivoFolderTreeListItem>;

class MivoFolderTreeListItem : public MivoTreeListItem, public std::enable_shared_from_this<MivoFolderTreeListItem> {
public:
    // The node of item, asking the file system whether it is a folder; none
    // stands for the user's home folder. Not for the main thread.
    explicit MivoFolderTreeListItem(const FolderItem& item);
    // The node of an item whose kind is known (a listing has just read it,
    // or it is a mounted volume).
    MivoFolderTreeListItem(const FolderItem& item, bool isFolder, bool isAlias = false);

    // List files as well as folders among the children (copied to children).
    bool ShouldListFile = true;

    // The file-system item the node stands for.
    FolderItem GetFolderItem() const { return TargetFolder; }
    // The file object of the item as the listing saw it, made without asking
    // the file system: what the row's icon and its preview balloon show.
    KavioFileRef KnownFile();

    // Icon, from the file object above, unless one was set before.
    Picture RowIcon() override;

    // True when a listing came that the rows do not show yet, or when the
    // children were never read and no listing is on its way; otherwise
    // false, and a look at the folder starts (see above) unless one is on
    // its way.
    bool IsChildExpired() override;
    // The children of the last listing (none before the first); starts the
    // first listing (or one after the folder vanished), else a look.
    std::vector<MivoTreeListItemRef> ChildItems() override;
    // Whether a listing or a look is on its way.
    bool IsListing() const { return LookPending; }
    // Called when a look ends with nothing for the rows (the folder
    // unchanged, or gone while nothing of it showed), where ChildrenCame is
    // not: what waited on the look goes on. Set by whoever waits.
    std::function<void(MivoFolderTreeListItem& item)> NothingCame;

    // The node of item's topmost ancestor, with every node from it down to
    // item's parent marked Expanded, so that a tree list with SaveExpanded
    // shows item's row once given the returned node. When a name on the way
    // is not among the children (invisible, or a file while files are not
    // listed), the top node is returned marked as far as the path was found.
    // Reads the folders on the way now, on the calling thread: not for the
    // main thread.
    static MivoFolderTreeListItemRef CreateForFolder(const FolderItem& item);

protected:
    // The node of a listed child: none for a file while files are not listed.
    virtual MivoFolderTreeListItemRef NewChild(const FolderItem& item, bool isFolder, bool isAlias);

    FolderItem TargetFolder;

private:
    struct Listing;
    // Starts a look on a worker unless one is on its way; listAnyway: list
    // even when the modification time is the one of the last listing.
    void StartLook(bool listAnyway);
    void LookCame(const Listing& listing);
    // Reads the children now, on the calling thread (CreateForFolder's walk).
    void ListNow();
    void TakeListing(const Listing& listing);
    MivoFolderTreeListItemRef ChildForFolderItemName(const QByteArray& name);

    bool IsAlias = false;
    bool IsLoaded = false;
    bool LookPending = false;
    // A listing came that the rows have not been given yet.
    bool Fresh = false;
    KavioFileRef Known;
    Picture FileIcon; // the icon last taken from Known
    // The folder's modification time when the children were last read.
    std::optional<FileTime> LastUpdateTime;
};

} // namespace kavio
