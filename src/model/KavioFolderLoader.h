// KavioFolderLoader: decides what a folder lists. Five filters (leave out
// files that are not pictures, leave out folders, leave out invisible items,
// leave out names starting with ".", list the whole subtree), a plain listing
// in name order and a recursive one, and the wrapping of the listing into
// KavioFile objects: all new for a first load, reusing the objects of the
// previous listing for a reload.
//
// Facts are read once: the listing reads each child's facts relative to the
// open folder (one query per child; a link's target is asked too) and hands
// them to the objects it makes or reuses, which do not ask again.
//
// Lists are 0-based here; a folder numbers its items from 1 itself.
//
// Threads: a loader is shared by its folder and the folder's reload tasks and
// is only read once it is in use; set its flags before handing it over.
// Listings run on whichever thread asks (a reload on a worker).
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QList>
#include <memory>
#include <vector>

namespace kavio {

class KavioFile;
using KavioFileRef = std::shared_ptr<KavioFile>;
class KavioFolderLoader;
using KavioFolderLoaderRef = std::shared_ptr<KavioFolderLoader>;

// What a plain listing saw of its folder, so that a later walk over the
// listed items can tell that none of them went away without listing the
// folder again: a folder's entries change only with its status-change time,
// which nobody can set back. Kept only for local file systems, and only when
// that time was at least a quarter of a second old when the listing began (a
// change in the same clock tick as the listing would otherwise leave it as
// it was).
struct ListingStamp {
    QByteArray folder; // the path the items were listed under
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t changedSeconds = 0;
    int64_t changedNanoseconds = 0;
    bool valid = false;
    // Why the folder's entries could not be read (the errno of opening or
    // reading it: EACCES for a folder the user may not list); 0 when they
    // were. Kept whether the stamp is valid or not.
    int error = 0;
    // Whether the folder is still the one listed, unchanged since (one query).
    bool StillHolds() const;
};

class KavioFolderLoader {
public:
    // The recursive listing stops adding once a visit holds more entries than this.
    static constexpr int kRecursiveLimit = 5000;
    // Plain listings of more accepted entries log their timings.
    static constexpr int kTimingLogThreshold = 1000;

    KavioFolderLoader() = default;
    virtual ~KavioFolderLoader() = default;

    // A new loader with the defaults: invisible items and dot names left out,
    // one level.
    static KavioFolderLoaderRef CreateDefault();
    // Copies the five flags of `from` (nothing when it is null).
    void CopyFlags(const KavioFolderLoader* from);

    // The items the folder shows, filtered, each with its facts
    // (StatLinks::Follow). A nil or missing item, or one that is no folder,
    // gives an empty list; a failure inside the listing is logged ("Fail to
    // load,") and gives an empty list too. Kinds with their own source
    // override it.
    virtual QList<ListedChild> Listing(const FolderItem& folder) const;
    // The items of Listing.
    QList<FolderItem> Load(const FolderItem& folder) const;
    // Listing, each item wrapped in a new object (MakeFile; folders and
    // volumes included). An item that went away since the listing is left
    // out.
    virtual std::vector<KavioFileRef> LoadAsKavioFile(const FolderItem& folder) const;
    // The same, and what the plain listing saw of the folder (left invalid
    // for other listings).
    std::vector<KavioFileRef> LoadAsKavioFileStamped(const FolderItem& folder, ListingStamp& stamp) const;
    // Listing, reusing the object of `previous` whose current path is the
    // listed item's path, byte for byte (each reused object is updated with
    // the listed facts); new objects for the others. The listing's order.
    // `error`, when given, gets why the folder could not be read (see
    // ListingStamp::error).
    virtual std::vector<KavioFileRef> ReloadAsKavioFile(const FolderItem& folder,
                                                        const std::vector<KavioFileRef>& previous,
                                                        int* error = nullptr) const;
    // The object for a listed item: a KavioFile on the item and its facts;
    // null when the facts say it is gone. Kinds with their own objects
    // override it. Any thread.
    virtual KavioFileRef MakeFile(const ListedChild& child) const;

    bool IsRidNoImgFile = false; // files that are not pictures are left out (folders stay)
    bool IsRidFolder = false;    // folders are left out (plain listing only)
    bool IsRidInvisible = true;  // invisible items are left out
    bool IsRidDotFile = true;    // names starting with "." are left out
    bool IsRecursive = false;    // the files of the whole subtree, and no folders

protected:
    // The plain listing of `folder`, which is the folder `listed` (itself, or
    // the target of a link to it): the children in name order, filtered. A
    // failure stops the walk and returns what was accepted so far. `t0`: when
    // the listing began (for the timing line).
    QList<ListedChild> GetChildren(const FolderItem& folder, const FolderItem& listed, double t0) const;
    // The recursive listing, depth first, in name order at every level. Links
    // to folders are followed, but no folder is walked twice (links that lead
    // back up the tree or to a folder already walked are passed over).
    QList<ListedChild> GetRecursive(const FolderItem& listed, const FileStat& listedFacts) const;

    // Where the plain listing on this thread puts its stamp (null: nowhere);
    // answers the place set before.
    static ListingStamp* SetListingStamp(ListingStamp* stamp);
    // Listing, with what the plain listing saw of the folder in `stamp`.
    QList<ListedChild> StampedListing(const FolderItem& folder, ListingStamp& stamp) const;
    // Whether an entry of a listing passes the name filters.
    bool PassesNameFilters(const FolderItem& child) const;
};

// The Desktop's loader: the Desktop's own listing with this loader's filters,
// followed by the visible mounted volumes, the last one of the volume list
// first. The filters do not apply to the volumes.
class KavioDesktopFolderLoader : public KavioFolderLoader {
public:
    KavioDesktopFolderLoader() = default;
    // Copies the five flags of the template; with none the defaults stay.
    explicit KavioDesktopFolderLoader(const KavioFolderLoader* templ) { CopyFlags(templ); }
    QList<ListedChild> Listing(const FolderItem& folder) const override;
};

// The Computer folder's loader: the visible mounted volumes in volume order,
// whatever the folder and the filters, each known as a folder from the
// mount table alone (its disk is not asked).
class KavioComputerFolderLoader : public KavioFolderLoader {
public:
    KavioComputerFolderLoader() = default;
    explicit KavioComputerFolderLoader(const KavioFolderLoader* templ) { CopyFlags(templ); }
    QList<ListedChild> Listing(const FolderItem& folder) const override;
};

} // namespace kavio
