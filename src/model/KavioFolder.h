// KavioFolder: the program's model of one folder as every window shows it: a
// KavioFile that also holds its children as KavioFile objects, listed on first
// access, numbered from 1 to Count, with a selection, a focused item, a sort
// key and order, listeners per event name, and a background reload whenever
// the folder's own item reports a change.
//
// Threads. Preview workers read the items while the main thread replaces
// them. The contents are an immutable snapshot: a reader takes the current
// one under the folder's lock and keeps using it, whatever replaces it
// meanwhile; every change (load, replacement, addition, removal) builds a new
// list and swaps it in whole. Replacing and copying the contents, and so
// sorting, belong to the main thread and refuse other threads with
// ThreadOperationUnsupportedException. A background reload lists the folder on
// a worker, reusing the objects of unchanged files, and hands the new list to
// the main thread, which installs it, re-sorts it and fires
// "ContentsChanged".
//
// The focus follows its item: it names an object, not a number, so it stays
// on the same file when items are added, removed or re-sorted, and is gone
// when its file leaves the list.
//
// Make folders with KavioFile::Make<KavioFolder>(item, loader, noReload) (or
// KavioFolder::New), so that the Open handling runs once the object is whole.
//
// A folder window's folder is made under OpenedLater on the main thread: it
// asks its disk nothing there. It takes its item as a folder, and a worker
// reads its facts, makes its bookmark and lists it; the main thread then
// takes the facts and installs the list as a reload's (sorted,
// "ContentsChanged" fired). Meanwhile the main thread finds it empty and
// opening (IsOpening), and no call of the main thread waits for that
// listing; other threads list as they always do.
#pragma once

#include "model/KFList.h"
#include "model/KavioFile.h"
#include "model/KavioFolderLoader.h"
#include "model/KavioFolderSortKey.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kavio {

// Held by reference only: the header needs no more of them.
class Task;
using TaskRef = std::shared_ptr<Task>;
class MivoCallback;
using MivoCallbackRef = std::shared_ptr<MivoCallback>;
class EventListener;
using EventListenerRef = std::shared_ptr<EventListener>;
class MivoEventQue;

class KavioFolder;
using KavioFolderRef = std::shared_ptr<KavioFolder>;

class KavioFolder : public KavioFile {
public:
    // The items, 0-based: item number n is element n - 1. Never null.
    using Contents = std::vector<KavioFileRef>;
    using ContentsRef = std::shared_ptr<const Contents>;

    // The only event name the folder fires itself.
    static const QString kContentsChanged;

    // Raises NilObjectException when the item does not exist (a nil item
    // makes an empty folder that never lists). A null loader gives a default
    // one. Reload on change is off when noReloadOnChange is set or the loader
    // lists recursively.
    explicit KavioFolder(const FolderItem& item = FolderItem(), KavioFolderLoaderRef loader = nullptr,
                         bool noReloadOnChange = false);
    ~KavioFolder() override;

    static KavioFolderRef New(const FolderItem& item = FolderItem(), KavioFolderLoaderRef loader = nullptr,
                              bool noReloadOnChange = false);

    QString FullTypeName() const override { return QStringLiteral("KavioFolder"); }

    // A folder has no preview picture of its own through this call (the
    // folder preview comes from PreviewFolder).
    using KavioFile::Preview;
    Picture Preview();

    // --- access by number (any thread); the first access lists the folder
    int Count();
    // The item at 1..Count; null outside that range, and when listing fails.
    // Folder kinds override it to prepare the item they hand out.
    virtual KavioFileRef GetContentsAtNum(int num);
    // The current list as it stands (listed first when needed).
    ContentsRef Items();
    // The current list without listing.
    ContentsRef Snapshot() const;
    // The number of this very object (not another object on the same path); 0
    // when absent.
    int GetItemNum(const KavioFile* file);
    int GetItemNum(const KavioFileRef& file) { return GetItemNum(file.get()); }
    // The first number from `start` (0 counts as 1) whose existing item has
    // this name; both names are compared in decomposed Unicode form, exactly
    // (names are case-sensitive here). 0 when none. A negative start raises
    // OutOfBoundsException.
    int GetItemNum(const QString& name, int start);
    // Main thread only: a copy of the list (the same objects).
    Contents GetContentsCopy() const;
    // The time of the last load or replacement, in seconds since 1970.
    double GetLastLoadTime() const;

    // --- selection and focus (any thread)
    // A new list of the selected items, in folder order.
    KFListRef Selection();
    QList<int> SelectionIndex();
    using KavioFile::SetSelect;
    // Sets the flag of item `num` and, when selecting, focuses it. A number
    // without item changes nothing.
    void SetSelect(int num, bool selected);
    void SelectNone(); // also drops the focus
    void SelectAll();  // the focus stays
    // The number of the focused item; 0 when nothing is focused or the item
    // has left the list.
    int GetFocusedNum();
    // The focused item while it is in the list, else null.
    KavioFileRef GetFocusedItem();

    // --- changing the list (any thread; no event, no load time)
    void RemoveItem(int num);
    void RemoveSelection();
    // Appends the list's items in order, duplicates included; a null list
    // adds nothing.
    virtual void AddItem(const KFList* list);
    void AddItem(const KFListRef& list) { AddItem(list.get()); }
    // Main thread only. Installs the list as the folder's contents (null items
    // are dropped), stamps the load time, re-sorts by the folder's own key and
    // order when `sort` is set, then raises the folder's Changed event and
    // fires "ContentsChanged". Raises ThreadOperationUnsupportedException on
    // any other thread, changing nothing.
    void SetContents(Contents contents, bool sort);
    // Main thread only. SetContents(contents, true) for a listing of the
    // folder under `listedAs` made elsewhere (a background reload): the
    // path and the listing's error (see ListingError) are kept with them.
    void SetListedContents(Contents contents, const FolderItem& listedAs, int error);
    // Why the last listing of the folder could not read its entries: the
    // errno of opening or reading it (EACCES for a folder the user may not
    // list); 0 when it could, and for contents that came from no listing
    // of the folder's own. Any thread.
    int ListingError() const;

    // --- sorting (main thread): see KavioFolderSort.cpp. The sort weighs
    // the items as last seen and asks the disk nothing; a worker's look
    // after it drops the items gone and places the others again, once its
    // answer is back on the main thread.
    // A kind whose items keep an order of their own (the Computer's volume
    // order) takes the key and order but keeps its items as they are: the
    // sort asks nothing of them and replaces the contents with the same.
    void Sort(KavioFolderMng::KavioFolderSortKey key, KavioFolderMng::KavioFolderSortOrder order);
    virtual bool KeepsItsOwnOrder() const { return false; }
    KavioFolderMng::KavioFolderSortKey SortKey() const { return sortKey_.load(); }
    void SetSortKey(KavioFolderMng::KavioFolderSortKey key) { sortKey_.store(key); }
    KavioFolderMng::KavioFolderSortOrder SortOrder() const { return sortOrder_.load(); }
    void SetSortOrder(KavioFolderMng::KavioFolderSortOrder order) { sortOrder_.store(order); }

    // --- cached pictures
    void ReleaseImg() override;
    void ReleaseView() override;
    void ReleasePreview() override;
    // The items numbered first..last, clamped into 0..Count (last no lower
    // than first); the folder's own pictures stay.
    void ReleaseImg(int first, int last);
    void ReleaseView(int first, int last);

    // --- listeners: one-shot, run on the firing thread
    void AddEventListener(const MivoCallbackRef& callback, const QString& name);
    MivoCallbackRef RemoveEventListener(const MivoCallbackRef& callback, const QString& name);
    void AddEventListener(const EventListenerRef& listener, const QString& name);
    EventListenerRef RemoveEventListener(const EventListenerRef& listener, const QString& name);
    int ListenerCount(const QString& name);

    // --- drops and the parent test
    // Copies (Ctrl held now) or moves the dropped items into this folder
    // (as last seen) through the copy-and-move service; a copy within the
    // items' own folder (the same path) takes free names. Asks the file
    // system nothing: the service's worker does. Returns the service's
    // result code (0 done); an error of the drop is caught here, logged, and
    // gives 1000.
    virtual int MoveFInto(const QList<FolderItem>& items);
    // True when the file lies directly in this folder: its parent is this
    // folder by exact path, or the same folder reached by another path (a link
    // or a bind mount). On the main thread both are taken as last seen and
    // compared by exact path only: no disk is asked. Never raises.
    virtual bool IsChild(const KavioFile& file) const;
    // The facts of the folder that holds `file`, as last seen (the facts its
    // rename, move or trash weighs): this folder's own when the file was last
    // seen directly in it, unknown for an item of another folder (a pick-up
    // list's). Never asks the file system.
    ItemPermissions::Facts HoldingFolderFacts(const KavioFile& file) const;
    // KavioFile::Update, and a folder renamed or moved since its listing
    // (its bookmark finds it under another path) is listed again in the
    // background, so that its items name their new place. True when either
    // happened.
    bool Update() override;
    // The same from a look made elsewhere: asks the file system nothing.
    bool UpdateFromLook(const FolderItem& now, const FileStat& facts) override;
    // A folder kind's Update may do more than compare the facts: it runs.
    bool UpdateFromListing(const FileStat&) override { return Update(); }

    // --- archive: the folder's path; restoring lists it at once, unless a
    // ListingDeferred lives on the restoring thread
    void InitWithArchive(const QByteArray& archive) override;

    // While one lives on a thread, folders made and restored from an archive
    // on that thread neither look at their item nor list at once: they take
    // the stored item as it is (see KavioFile::InitWithArchiveUnseen) and
    // list on first access, as new folders do. For readers that take only the
    // item from a stored folder and make their own folder object for it.
    // Scopes nest.
    class ListingDeferred {
    public:
        ListingDeferred();
        ~ListingDeferred();
        ListingDeferred(const ListingDeferred&) = delete;
        ListingDeferred& operator=(const ListingDeferred&) = delete;
        static bool Active();
    };

    // While one lives on a thread, the folders made on that thread are
    // opened on a worker (see above). Scopes nest.
    class OpenedLater {
    public:
        OpenedLater();
        ~OpenedLater();
        OpenedLater(const OpenedLater&) = delete;
        OpenedLater& operator=(const OpenedLater&) = delete;
        static bool Active();
    };
    // Whether a folder made now on this thread is made without asking a
    // disk: an OpenedLater or a ListingDeferred lives on it. Kinds choose
    // their items by it (the one last found, not a fresh look).
    static bool MadeAskingNoDisk();
    // The worker's open and first listing are under way: the folder's facts
    // and items are not known yet. Any thread.
    bool IsOpening() const { return opening_.load(); }
    // Main thread: runs `then` now, or, while the folder is opening, once
    // the open's list is installed (or the folder found missing). For what
    // needs the items at once (a selection by name).
    void WhenListed(std::function<void()> then);

    KavioFolderLoaderRef Loader() const;
    bool UpdateOnChange() const { return updateOnChange_; }
    bool IsItemLoaded() const { return isItemLoaded_.load(); }
    // The last reload task posted (null before the first).
    TaskRef Updater() const;

protected:
    // Lists the folder now through its loader and installs the result
    // without event. Subclasses with their own source override it and install
    // with StoreLoadedContents.
    virtual void LoadContents();
    // Installs a listing made by LoadContents, unless a replacement came in
    // since `generation` (then the newer list stays). Stamps the load time.
    // `stamp`: what the listing saw of the folder (see ListingStamp), kept for
    // these contents only; its error becomes ListingError. `listedAs`: the
    // folder's path the listing was made under (empty for a kind with its
    // own source).
    void StoreLoadedContents(Contents contents, uint64_t generation, std::shared_ptr<const ListingStamp> stamp = {},
                             const QByteArray& listedAs = {});
    // The replacement count, read before a listing starts.
    uint64_t ContentsGeneration() const;
    void SetItemLoaded(bool loaded) { isItemLoaded_.store(loaded); }
    void PrRemoveContentsAtNum(int num);

    // The file's events, handled by the folder.
    void Event_Open() override;
    void Event_Changed() override;
    // For a kind opened later: what it must do on the open's worker before
    // the folder is looked at (its own places found or made).
    virtual void PrepareOnWorker() {}
    // For a kind whose item is a file holding its list (a pick-up list):
    // the open takes that file for the folder, where a plain folder's open
    // finds a file missing.
    virtual bool IsListInAFile() const { return false; }
    // The folder's own events for subclasses: Open once the folder is whole,
    // Changed after every replacement of the contents (before the listeners).
    virtual void Event_FolderOpen() {}
    virtual void Event_FolderChanged() {}

private:
    // A folder whose true item is now `now` although its listing named
    // another place is listed again: true when it is.
    bool ListAgainIfMoved(const FolderItem& now);
    // Lists the folder when it has not been listed yet: one thread lists,
    // others asking meanwhile wait for its list; the main thread does not
    // wait for the open's listing on a worker.
    void EnsureLoaded();
    // The open of a folder made under OpenedLater: on a worker, its facts,
    // its bookmark and its first listing; then, on the main thread, Opened.
    void OpenOnWorker();
    void Opened(const FolderItem& item, const FileStat& facts, bool there);
    KavioFileRef FocusedObject() const;
    static double NowSeconds();
    // The contents (listed first if need be) and the stamp of the listing
    // they come from; null when they were changed otherwise since.
    ContentsRef ItemsAndStamp(std::shared_ptr<const ListingStamp>& stamp);
    // SetContents, the stamp kept for the new contents (a sort's, which
    // hold some of the stamped items); answers the list it installed (a
    // sort it asks for installs another).
    ContentsRef ReplaceContents(Contents contents, bool sort, std::shared_ptr<const ListingStamp> stamp);
    // The look after a sort (main thread): a worker asks what the sort took
    // as last seen, and the main thread installs the order it gives when
    // the sorted list is still shown (see KavioFolderSort.cpp).
    struct SortLook;
    void LookAfterSort(std::shared_ptr<const SortLook> look);
    void SortLookCame(const SortLook& look, std::optional<Contents> seen, std::shared_ptr<const ListingStamp> holds);

    mutable std::mutex mutex_; // guards the members below
    ContentsRef contents_;
    uint64_t generation_ = 0;
    // The stamp of the listing `stamped_` came from; used while those are
    // still the contents.
    std::shared_ptr<const ListingStamp> stamp_;
    std::weak_ptr<const Contents> stamped_;
    double lastLoadTime_ = 0;
    // The path the contents were listed under (empty: not by a listing of
    // the folder's own), and why that listing read nothing.
    QByteArray listedAs_;
    int listingError_ = 0;
    std::weak_ptr<KavioFile> focused_;
    KavioFolderLoaderRef loader_;
    TaskRef updater_;

    std::atomic<bool> isItemLoaded_{false};
    // Held by the thread making the first listing; recursive, as a listing may
    // ask its own folder for its items.
    std::recursive_mutex firstListingMutex_;
    std::atomic<bool> firstListing_{false};
    // Made under OpenedLater, until the main thread has taken the worker's
    // open.
    std::atomic<bool> opening_{false};
    std::vector<std::function<void()>> whenListed_; // main thread
    bool sortLooking_ = false;                      // main thread
    std::shared_ptr<const SortLook> nextSortLook_;  // main thread: the look due after the one under way
    std::atomic<bool> takingFirstLook_{false}; // raised on the main thread only
    bool updateOnChange_ = true; // set by the constructor only
    std::atomic<KavioFolderMng::KavioFolderSortKey> sortKey_{KavioFolderMng::KavioFolderSortKey::Name};
    std::atomic<KavioFolderMng::KavioFolderSortOrder> sortOrder_{KavioFolderMng::KavioFolderSortOrder::Asc};
    const std::unique_ptr<MivoEventQue> folderEvent_;
};

} // namespace kavio
