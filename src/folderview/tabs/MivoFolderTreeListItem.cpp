/*
 * Keeps the children of a tree node and reads them without holding up the main thread. ChildItems
 * and IsChildExpired call StartLook, a worker runs Listing::Read, and LookCame takes the answer on
 * the main thread and calls ChildrenCame or NothingCame. LookPending admits one look at a time,
 * and Fresh marks an answer that ChildItems has not handed out yet. CreateForFolder goes another
 * way: it reads each folder directly through ListNow.
 */
#include "folderview/tabs/MivoFolderTreeListItem.h"

#include "core/errors/ErrMng.h"
#include "core/prefs/SpFolders.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "platform/files/VisibleChildren.h"

namespace kavio {

namespace {

FolderItem OrHome(const FolderItem& item) { return item.IsNull() ? FolderItem(SpFolders::HomeFolder()) : item; }

} // namespace

// What a look read: the folder's facts, and its children when it listed them.
struct MivoFolderTreeListItem::Listing {
    // The two flags give three answers: not exists is gone, exists without listed is unchanged,
    // and both mean that children holds a new listing, which may be empty.
    bool exists = false;
    bool listed = false;
    FileTime modified;
    QList<BasicFileInfo::VisibleChild> children;

    static Listing Read(const FolderItem& folder, bool withFiles, const std::optional<FileTime>& known) {
        Listing out;
        const FileStat facts = folder.IsNull() ? FileStat() : folder.Stat();
        out.exists = facts.exists;
        if (!out.exists) return out;
        out.modified = facts.modifiedTime; // read before the listing
        // Without a known time the folder is listed in any case.
        if (known && *known == out.modified) return out;
        out.children = BasicFileInfo::FInfo_GetVisibleChildren(folder, withFiles);
        out.listed = true;
        return out;
    }
};

MivoFolderTreeListItem::MivoFolderTreeListItem(const FolderItem& item)
    : MivoFolderTreeListItem(OrHome(item), OrHome(item).IsFolder()) {}

MivoFolderTreeListItem::MivoFolderTreeListItem(const FolderItem& item, bool isFolder, bool isAlias)
    : MivoTreeListItem(QString()), TargetFolder(OrHome(item)), IsAlias(isAlias) {
    // The flag also records the item's kind: KnownFile reads it back through HasChild().
    SetHasChild(isFolder);
    Text = TargetFolder.DisplayName();
}

KavioFileRef MivoFolderTreeListItem::KnownFile() {
    if (!Known && !TargetFolder.IsNull()) Known = KavioFile::New(TargetFolder, FileStat::OfKind(HasChild(), IsAlias));
    return Known;
}

Picture MivoFolderTreeListItem::RowIcon() {
    // Icon equal to FileIcon came from the file model and may be replaced; any other picture was
    // set from outside.
    if (Icon && Icon != FileIcon) return Icon; // one given by the owner stays
    try {
        const KavioFileRef file = KnownFile();
        if (!file) return Icon;
        file->IconSize = 32;
        // The file model keeps the icon; it makes a new one when the facts
        // its worker read tell another.
        const Picture icon = file->Icon(true);
        if (icon && icon != Icon) {
            icon->SetHorizontalResolution(1440);
            icon->SetVerticalResolution(1440);
            // Both are set together, so the next paint still sees the icon as the file model's
            // own.
            Icon = FileIcon = icon;
        }
        return Icon;
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("MivoFolderTreeListItem.GetIcon"), e);
        return nullptr;
    }
}

// ---------------------------------------------------------------- children

bool MivoFolderTreeListItem::IsChildExpired() {
    // Stays true until ChildItems hands the new children out, and no further look starts before
    // that.
    if (Fresh) return true;
    // Nothing read yet: true makes the caller fetch, and ChildItems starts the first listing.
    // While that runs the answer is false.
    if (!IsLoaded) return !LookPending;
    StartLook(false);
    return false;
}

std::vector<MivoTreeListItemRef> MivoFolderTreeListItem::ChildItems() {
    Fresh = false;
    // Rows opened again show what was read last; a change since comes after.
    StartLook(!IsLoaded);
    return Items;
}

void MivoFolderTreeListItem::StartLook(bool listAnyway) {
    if (LookPending || TargetFolder.IsNull()) return;
    const std::weak_ptr<MivoFolderTreeListItem> self = weak_from_this();
    // weak_from_this is empty unless a shared_ptr owns the node, as for one made on the stack.
    if (self.expired()) return; // not shared: nobody to hand the answer to
    LookPending = true;
    const std::optional<FileTime> known = listAnyway ? std::nullopt : LastUpdateTime;
    // The worker gets copies of the folder, the file setting and the time, so it reads no field of
    // the node while the main thread may change it.
    StartDetachedBackgroundThread("kavio-tree", [self, folder = TargetFolder, files = ShouldListFile, known] {
        auto listing = std::make_shared<Listing>();
        try {
            *listing = Listing::Read(folder, files, known);
        } catch (const std::exception& e) {
            // Told as unchanged: the rows keep what they show.
            ErrMng::LogError(QStringLiteral("MivoFolderTreeListItem.Look"), e);
            // The assignment did not happen, so listed is still false and LookCame takes the
            // unchanged branch. After a failed first listing IsLoaded stays false, and the next
            // ChildItems lists again.
            listing->exists = true;
        }
        MainThreadCallbackExecutor::Post([self, listing] {
            // The locked reference keeps the node alive while its callbacks run, even if they drop
            // it from the tree.
            if (const MivoFolderTreeListItemRef node = self.lock()) node->LookCame(*listing);
        });
    });
}

void MivoFolderTreeListItem::LookCame(const Listing& listing) {
    // Cleared before any callback: a tree walk resumed from NothingCame asks IsListing and would
    // otherwise wait for a look that has already ended.
    LookPending = false;
    if (!listing.exists) {
        // Gone: told only when rows showed something of it.
        const bool shown = IsLoaded || !Items.empty();
        Items.clear();
        // Makes the next ChildItems list the folder whatever its time, in case it is back.
        IsLoaded = false;
        LastUpdateTime.reset();
        if (!shown) {
            if (NothingCame) NothingCame(*this);
            return;
        }
    } else if (!listing.listed) {
        if (NothingCame) NothingCame(*this); // unchanged
        return;
    } else {
        TakeListing(listing);
    }
    // Set before the callback, so that IsChildExpired already answers true when asked from inside
    // it.
    Fresh = true;
    if (ChildrenCame) ChildrenCame(*this);
}

void MivoFolderTreeListItem::TakeListing(const Listing& listing) {
    // The old nodes are replaced, not matched by name, so what they held (expanded marks,
    // children) is not carried over.
    Items.clear();
    for (const BasicFileInfo::VisibleChild& child : listing.children) {
        if (MivoFolderTreeListItemRef node = NewChild(child.item, child.isFolder, child.isAlias)) Items.push_back(node);
    }
    IsLoaded = true;
    LastUpdateTime = listing.modified;
}

// Neither tests nor sets LookPending, and lets a read failure reach the caller. For a vanished
// folder IsLoaded is left as it was.
void MivoFolderTreeListItem::ListNow() {
    const Listing listing = Listing::Read(TargetFolder, ShouldListFile, std::nullopt);
    if (listing.exists) {
        TakeListing(listing);
    } else {
        Items.clear();
    }
}

MivoFolderTreeListItemRef MivoFolderTreeListItem::NewChild(const FolderItem& item, bool isFolder, bool isAlias) {
    if (item.IsNull() || !item.IsVisible()) return nullptr;
    if (!isFolder && !ShouldListFile) return nullptr;
    auto node = std::make_shared<MivoFolderTreeListItem>(item, isFolder, isAlias);
    // Set before the child is ever listed, so the setting reaches every level below.
    node->ShouldListFile = ShouldListFile;
    return node;
}

MivoFolderTreeListItemRef MivoFolderTreeListItem::ChildForFolderItemName(const QByteArray& name) {
    if (!IsLoaded) ListNow();
    for (const MivoTreeListItemRef& child : Items) {
        auto node = std::dynamic_pointer_cast<MivoFolderTreeListItem>(child);
        if (node && node->TargetFolder.NameBytes() == name) return node;
    }
    return nullptr;
}

MivoFolderTreeListItemRef MivoFolderTreeListItem::CreateForFolder(const FolderItem& item) {
    // For "/home/a/b" the names are "a", "home" and the name of "/", and top ends as "/". After
    // removeLast the reverse loop looks up "home", then "a"; b itself is not marked.
    QList<QByteArray> names; // from item's parent up to the topmost ancestor
    FolderItem top = item;
    for (FolderItem up = item.Parent(); !up.IsNull(); up = up.Parent()) {
        names.append(up.NameBytes());
        top = up;
    }
    auto topNode = std::make_shared<MivoFolderTreeListItem>(top);
    topNode->Expanded = true;
    // An item without a parent is its own top node, and there is no name to remove.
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
