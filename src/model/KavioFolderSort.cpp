// Sorting of a folder's contents: by name, extension, size, dates, path,
// label or at random, ascending or descending. Each item's key is made once
// (in parallel for big folders); the comparisons then touch no file. Length
// and dates are those the listing read (one query per item per load: a file
// changed since is caught by the folder's change watch, whose reload brings
// its new facts and sorts again).
//
// The sort itself (main thread) asks the file system nothing: every item is
// weighed as it was last seen, and one never seen as one whose facts are
// unknown. A worker then looks: whether the listing still holds, whether
// each item is still there (one listing of its folder), where a moved item
// went, an alias's target and the labels; when what it saw gives another
// order (an item gone drops out), the main thread installs that order, as
// long as the folder still shows the sorted list.
#include "model/KavioFolder.h"

#include "core/errors/ErrMng.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "model/ObjectSort.h"
#include "model/ParallelWork.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/NameSort.h"

#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <algorithm>
#include <atomic>
#include <optional>

#include <dirent.h>
#include <future>
#include <system_error>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kavio {

namespace {

using KavioFolderMng::KavioFolderSortKey;
using KavioFolderMng::KavioFolderSortOrder;

const QString kSortSender = QStringLiteral("KavioFolder.Sort");

// The sorter's key type for a key, or nothing for an unknown key.
std::optional<int> KeyType(KavioFolderSortKey key) {
    switch (key) {
    case KavioFolderSortKey::Name:
    case KavioFolderSortKey::Ext:
    case KavioFolderSortKey::Dir:
        return ObjectSort::KeyString;
    case KavioFolderSortKey::Size:
        return ObjectSort::KeyInt64;
    case KavioFolderSortKey::CDate:
    case KavioFolderSortKey::ModfDate:
    case KavioFolderSortKey::Rnd:
        return ObjectSort::KeyDouble;
    case KavioFolderSortKey::Label:
        return ObjectSort::KeyInteger;
    case KavioFolderSortKey::None:
        break;
    }
    return std::nullopt;
}

// The extension as the file-type table reads it: the text after the last
// period, empty when there is none or the only period leads the name.
QString Extension(const QString& name) {
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

// Keys that need the item's length or dates.
bool NeedsFacts(KavioFolderSortKey key) {
    return key == KavioFolderSortKey::Size || key == KavioFolderSortKey::CDate ||
           key == KavioFolderSortKey::ModfDate;
}

// A folder that this many items in a row lie in is listed once.
constexpr int kListFolderFrom = 32;

// Names are kept as hashes: a hundred thousand of them cost no allocation
// each. Two names with one hash would keep a gone item in the list, which
// the next listing mends.
size_t NameHash(QByteArrayView name) { return qHash(name, 0x9e3779b9u); }

// The hashes of the folder's entry names, sorted (one block of memory, not
// a node per name), with room for about `expected`; false when the folder
// cannot be read.
bool ListNames(const std::string& path, std::vector<size_t>& names, size_t expected) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return false;
    names.reserve(expected);
    while (const dirent* entry = ::readdir(dir)) names.push_back(NameHash(QByteArrayView(entry->d_name)));
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return true;
}

// A path's folder part (before its last slash) and its name, as views.
std::pair<std::string_view, QByteArrayView> Split(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return {std::string_view(), QByteArrayView(path)};
    return {std::string_view(path.constData(), size_t(slash)), QByteArrayView(path).sliced(slash + 1)};
}

// A value made once per folder, shared by the key threads: the first thread
// that needs a folder's value makes it while the others asking for it wait.
// At most 256 folders are kept; the others are asked item by item.
template <class Value>
class FolderTable {
public:
    // make(folder, value, expected) fills the value, with room for about
    // `expected` entries; false when the folder cannot be read.
    using Maker = bool (*)(const std::string& folder, Value& value, size_t expected);
    explicit FolderTable(Maker make) : make_(make) {}

    // The folder's value once made (made now when `make` and there is room);
    // nullptr when there is none.
    const Value* Get(std::string_view folder, bool make, size_t expected = 0) {
        if (folder.empty()) return nullptr;
        Entry* entry = nullptr;
        {
            std::lock_guard lock(mutex_);
            const auto it = entries_.find(folder);
            if (it != entries_.end())
                entry = it->second.get();
            else if (make && entries_.size() < kMaxFolders)
                entry = entries_.emplace(std::string(folder), std::make_unique<Entry>()).first->second.get();
        }
        if (!entry) return nullptr;
        std::call_once(entry->once, [&] { entry->made = make_(std::string(folder), entry->value, expected); });
        return entry->made ? &entry->value : nullptr;
    }

private:
    struct Entry {
        std::once_flag once;
        bool made = false;
        Value value;
    };
    static constexpr size_t kMaxFolders = 256;

    Maker make_;
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Entry>, std::less<>> entries_;
};

// One key thread's way through the items: the folder of the last ones and
// its value, so that a run of items of one folder takes no lock. A folder's
// value is made once `from` items in a row lie in it.
template <class Value>
class FolderRun {
public:
    FolderRun(FolderTable<Value>& table, int from) : table_(table), from_(from) {}

    // The value of the folder an item lies in, or nullptr.
    const Value* At(std::string_view folder) {
        if (folder == folder_) {
            if (!value_ && ++run_ == from_) value_ = table_.Get(folder, true);
        } else {
            folder_.assign(folder);
            run_ = 1;
            value_ = table_.Get(folder, false);
        }
        return value_;
    }

private:
    FolderTable<Value>& table_;
    const int from_;
    std::string folder_;
    const Value* value_ = nullptr;
    int run_ = 0;
};

// Whether each item is still there, from one listing of each folder that
// many items in a row lie in (the others are asked one by one).
using FolderListings = FolderTable<std::vector<size_t>>; // NameHash of each entry, sorted
class ListingCursor {
public:
    explicit ListingCursor(FolderListings& shared) : run_(shared, kListFolderFrom) {}

    // Whether the item is there (links not followed).
    bool Exists(const FolderItem& item) {
        const QByteArray path = item.PathBytes();
        const auto [folder, name] = Split(path);
        const std::vector<size_t>* names = run_.At(folder);
        if (!names) return item.Stat().exists;
        return std::binary_search(names->begin(), names->end(), NameHash(name));
    }

private:
    FolderRun<std::vector<size_t>> run_;
};

// The key of an item that is there, from its facts (only length and dates
// are read from them). `asks`: the label is read from the file, else taken
// as last read.
Variant KeyFrom(const FolderItem& item, const FileStat& facts, KavioFolderSortKey key, bool asks) {
    switch (key) {
    case KavioFolderSortKey::Name:
        return item.DisplayName();
    case KavioFolderSortKey::Ext:
        return Extension(item.Name());
    case KavioFolderSortKey::Size:
        return facts.length;
    case KavioFolderSortKey::CDate:
        return facts.createdTime.TotalSeconds();
    case KavioFolderSortKey::ModfDate:
        return facts.modifiedTime.TotalSeconds();
    case KavioFolderSortKey::Dir:
        return item.NativePath();
    case KavioFolderSortKey::Label:
        return asks ? BasicFileInfo::FInfo_GetFileLabel(item) : BasicFileInfo::FInfo_KnownFileLabel(item);
    case KavioFolderSortKey::Rnd:
        return QRandomGenerator::global()->generateDouble();
    case KavioFolderSortKey::None:
        break;
    }
    return Variant();
}

// Where an item is and its facts, asking the file system; false for an item
// whose file is gone (it drops out). An item gone from where it was last
// seen is looked for through its bookmark (or, for a file set to resolve
// aliases, its alias's target) before it drops out.
bool Locate(const KavioFileRef& file, FolderItem& item, FileStat& facts) {
    if (!file) return false;
    item = file->ShouldResolveAlias.load() ? FolderItem() : file->LastKnownItem();
    if (!item.IsNull()) facts = item.Stat();
    if (!facts.exists) {
        item = file->GetFolderItem();
        if (item.IsNull()) return false;
        facts = item.Stat();
        if (!facts.exists) return false;
    }
    return true;
}

// Every item's key in the one array its kind uses (numbers, texts, or for
// the name key the item whose name it is), and whether the item is still
// there; filled on several threads for big lists, so that no per-item value
// passes through the calling thread.
struct SortKeys {
    SortKeys(size_t count, KavioFolderSortKey key, bool text, bool asks) : present(count, 0), asks(asks) {
        if (key == KavioFolderSortKey::Name)
            named.resize(count);
        else if (text)
            texts.resize(count);
        else
            numbers.resize(count);
    }
    // Sets item i's key; a nil key (its file is gone) leaves it out.
    void Set(size_t i, const Variant& key) {
        if (key.IsNil()) {
            present[i] = 0;
            return;
        }
        present[i] = 1;
        if (!numbers.empty())
            numbers[i] = key.DoubleValue();
        else
            texts[i] = key.StringValue();
    }
    // For the name key: the item named; a nil item (its file is gone)
    // leaves it out.
    void SetNamed(size_t i, FolderItem item) {
        present[i] = item.IsNull() ? 0 : 1;
        named[i] = std::move(item);
    }
    // Item i's key from an item that is there.
    void SetFrom(size_t i, KavioFolderSortKey key, const FolderItem& item, const FileStat& facts) {
        if (!named.empty()) SetNamed(i, item);
        else Set(i, KeyFrom(item, facts, key, asks));
    }
    // Item i's key, asking the file system.
    void SetOf(size_t i, const KavioFileRef& file, KavioFolderSortKey key) {
        FolderItem item;
        FileStat facts;
        if (!Locate(file, item, facts)) present[i] = 0;
        else SetFrom(i, key, item, facts);
    }
    std::vector<double> numbers;
    std::vector<QString> texts;
    std::vector<FolderItem> named;
    std::vector<uint8_t> present;
    const bool asks; // the file system may be asked (a worker)
};

// The length and dates an item is weighed by: as last seen. An item no look
// has seen yet (taken as it was stored) has nothing known: it weighs as an
// item known only by its kind (no length, the earliest dates) until a look
// brings its facts and places it again. A link has no length of its own
// (only plain files have one) and weighs the dates the listing read of it; a
// file shown as its alias's target weighs the target's length.
void WeighAsSeen(const KavioFile& file, FileStat& there) {
    const KavioFile::LengthAndDates known = file.LastKnownLengthAndDates();
    there.length = known.alias && !file.ShouldResolveAlias.load() ? 0 : known.length;
    there.modifiedTime = known.modified;
    there.createdTime = known.created;
}

// The keys of every item as last seen, asking the file system nothing: each
// item weighs where it was last seen and what was seen of it (an item never
// seen as one whose facts are unknown, the label as last read); each is
// taken for there but the nil item.
SortKeys SeenKeys(const KavioFolder::Contents& items, KavioFolderSortKey key, bool text) {
    SortKeys keys(items.size(), key, text, false);
    const bool needsFacts = NeedsFacts(key);
    ParallelWork::ForRanges(items.size(), [&](size_t from, size_t to) {
        FileStat there;
        there.exists = true;
        for (size_t i = from; i < to; ++i) {
            const KavioFileRef& file = items[i];
            if (!file) continue;
            const FolderItem seen = file->LastKnownItem();
            if (seen.IsNull()) continue;
            if (needsFacts) WeighAsSeen(*file, there);
            keys.SetFrom(i, key, seen, there);
        }
    });
    return keys;
}

// The keys of every item, read once each, asking the file system (a
// worker's); on several threads for big lists. `stamp`: a listing of the
// folder that still holds (its items are there).
SortKeys CollectKeys(const KavioFolder::Contents& items, KavioFolderSortKey key, bool text, const ListingStamp* stamp) {
    SortKeys keys(items.size(), key, text, true);
    const bool needsFacts = NeedsFacts(key);
    // The keys are made from where each item was last seen and from what
    // was seen of it; what remains is to know that the item is still there.
    // Items of a stamped listing whose folder has not changed since are. For
    // the others the first item's folder is listed on a thread of its own
    // while the key threads make the keys (all at the priority of the
    // caller, which waits for them: see ParallelWork::Threads); then each
    // item is looked up in its folder's listing (other folders that many
    // items in a row lie in are listed when first needed), and one that is
    // not there is asked again on its own.
    const std::string_view trusted = stamp ? std::string_view(stamp->folder.constData(), size_t(stamp->folder.size()))
                                           : std::string_view();
    FolderListings folders(&ListNames);
    std::future<void> listing;
    const QByteArray firstPath = !items.empty() && items.front() ? items.front()->LastKnownItem().PathBytes() : QByteArray();
    const std::string first(Split(firstPath).first);
    if (!first.empty() && (trusted.empty() || first != trusted)) {
        try {
            listing = std::async(std::launch::async, [&] { (void)folders.Get(first, true, items.size() + 64); });
        } catch (const std::system_error&) {
            // No thread to spare: the key threads list it when they need it.
        }
    }
    std::vector<uint8_t> byListing(items.size(), 0); // keyed from where it was last seen, to be checked
    std::atomic<bool> anyByListing{false};
    ParallelWork::ForRanges(items.size(), [&](size_t from, size_t to) {
        FileStat there;
        there.exists = true;
        bool checks = false;
        for (size_t i = from; i < to; ++i) {
            const KavioFileRef& file = items[i];
            if (!file) continue;
            const bool resolves = file->ShouldResolveAlias.load();
            // Length and dates are weighed as last seen, whatever the item,
            // as the main thread's sort weighs them.
            if (resolves && !needsFacts) {
                keys.SetOf(i, file, key);
                continue;
            }
            FolderItem seen = file->LastKnownItem();
            if (seen.IsNull()) {
                keys.SetOf(i, file, key);
                continue;
            }
            if (needsFacts) WeighAsSeen(*file, there);
            const bool known = !trusted.empty() && Split(seen.PathBytes()).first == trusted;
            keys.SetFrom(i, key, seen, there);
            if (!known) {
                byListing[i] = 1;
                checks = true;
            }
        }
        if (checks) anyByListing.store(true, std::memory_order_relaxed);
    });
    if (listing.valid()) listing.get();
    if (!anyByListing.load()) return keys;
    ParallelWork::ForRanges(items.size(), [&](size_t from, size_t to) {
        ListingCursor cursor(folders);
        for (size_t i = from; i < to; ++i)
            if (byListing[i] && !cursor.Exists(items[i]->LastKnownItem())) keys.SetOf(i, items[i], key);
    });
    return keys;
}

// A name's bytes as FolderItem::Name decodes them: the path's last part,
// the root's "/" itself.
QByteArrayView NameBytesOf(const FolderItem& item) {
    const QByteArray& path = item.PathBytes();
    if (path == "/") return QByteArrayView(path);
    return QByteArrayView(path).sliced(path.lastIndexOf('/') + 1);
}

// Puts `places` in the ascending, stable order of the named items' names,
// in the order ObjectSort gives their display names. Names of printable
// ASCII alone (most folders) compare by the collator's ranks of their bytes
// in place: no text is made per item.
void SortPlacesByName(std::vector<uint32_t>& places, const std::vector<FolderItem>& named) {
    const BasicFileInfo::AsciiNameOrder* ascii = BasicFileInfo::AsciiNameOrder::Get();
    std::vector<QByteArrayView> names(ascii ? named.size() : 0);
    for (size_t i = 0; ascii && i < places.size(); ++i) {
        const QByteArrayView name = NameBytesOf(named[places[i]]);
        if (!BasicFileInfo::AsciiNameOrder::Covers(name.data(), size_t(name.size()))) ascii = nullptr;
        else names[places[i]] = name;
    }
    if (ascii) {
        const auto less = [&names, ascii](uint32_t a, uint32_t b) {
            const QByteArrayView x = names[a], y = names[b];
            return ascii->Compare(x.data(), size_t(x.size()), y.data(), size_t(y.size())) < 0;
        };
        // A folder listed by name is in this order already: one pass.
        if (!ParallelWork::IsSorted(places, less)) ParallelWork::StableSort(places, less);
        return;
    }
    std::vector<QString> texts(named.size());
    ParallelWork::ForRanges(places.size(), [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) texts[places[i]] = named[places[i]].DisplayName();
    });
    ObjectSort::SortPlacesByText(places, texts);
}

// The items in the order of their keys (those whose file is gone left out).
KavioFolder::Contents Ordered(const KavioFolder::Contents& items, const SortKeys& keys, KavioFolderSortKey key,
                              bool text, KavioFolderSortOrder order) {
    std::vector<uint32_t> places;
    places.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        if (keys.present[i]) places.push_back(uint32_t(i)); // else its file is gone
    if (key == KavioFolderSortKey::Name)
        SortPlacesByName(places, keys.named);
    else if (text)
        ObjectSort::SortPlacesByText(places, keys.texts);
    else
        ObjectSort::SortPlacesByNumber(places, keys.numbers);

    const size_t n = places.size();
    KavioFolder::Contents sorted;
    sorted.reserve(n);
    if (order == KavioFolderSortOrder::Desc)
        for (size_t i = n; i-- > 0;) sorted.push_back(items[places[i]]);
    else
        for (uint32_t place : places) sorted.push_back(items[place]);
    return sorted;
}

} // namespace

// The contents of a folder as the sort that made the list shown left them,
// for the worker's look after it: `from` what it sorted (for a random order
// the list shown, whose order the look keeps), `shown` the list it installed.
struct KavioFolder::SortLook {
    ContentsRef from;
    std::weak_ptr<const Contents> shown;
    KavioFolderSortKey key;
    KavioFolderSortOrder order;
    std::shared_ptr<const ListingStamp> stamp;
};

void KavioFolder::Sort(KavioFolderSortKey key, KavioFolderSortOrder order) {
    if (key == KavioFolderSortKey::None) {
        key = SortKey();
        if (key == KavioFolderSortKey::None)
            ErrMng::LogError(kSortSender, QStringLiteral("default sort key is none. use 'Name' as default."));
    }
    if (order == KavioFolderSortOrder::None) {
        order = SortOrder();
        if (order == KavioFolderSortOrder::None)
            ErrMng::LogError(kSortSender, QStringLiteral("default sort order is none. use 'Asc' as default."));
    }
    const std::optional<int> type = KeyType(key);
    if (!type) {
        ErrMng::LogError(kSortSender, QStringLiteral("unknown sort key : ") + QString::number(int64_t(key)));
        return;
    }
    if (KeepsItsOwnOrder()) {
        ReplaceContents(*Snapshot(), false, nullptr);
        SetSortKey(key);
        SetSortOrder(order);
        return;
    }
    try {
        // A folder never listed is listed first: sorting the empty list would
        // stand in for its contents.
        std::shared_ptr<const ListingStamp> stamp;
        const ContentsRef items = ItemsAndStamp(stamp);
        const bool text = *type == ObjectSort::KeyString;
        // The sorted items are some of those the stamp speaks for (whether
        // it still holds is the look's to ask).
        const ContentsRef shown =
            ReplaceContents(Ordered(*items, SeenKeys(*items, key, text), key, text, order), false, stamp);
        SetSortKey(key);
        SetSortOrder(order);
        LookAfterSort(std::make_shared<const SortLook>(
            SortLook{key == KavioFolderSortKey::Rnd ? shown : items, shown, key, order, std::move(stamp)}));
    } catch (...) {
        ErrMng::LogError(kSortSender, QStringLiteral("Fail to sort : "));
    }
}

void KavioFolder::LookAfterSort(std::shared_ptr<const SortLook> look) {
    // One look at a time: a disk that does not answer holds one thread, and
    // the sorts made meanwhile are looked after by the last one's look.
    if (sortLooking_) {
        nextSortLook_ = std::move(look);
        return;
    }
    sortLooking_ = true;
    std::weak_ptr<KavioFolder> folder = std::static_pointer_cast<KavioFolder>(shared_from_this());
    try {
        StartDetachedBackgroundThread("kavio-sort-look", [folder = std::move(folder), look = std::move(look)] {
            std::optional<Contents> seen;
            std::shared_ptr<const ListingStamp> holds;
            try {
                if (look->stamp && look->stamp->StillHolds()) holds = look->stamp;
                const bool text = KeyType(look->key) == ObjectSort::KeyString;
                const SortKeys keys = CollectKeys(*look->from, look->key, text, holds.get());
                if (look->key == KavioFolderSortKey::Rnd) {
                    seen.emplace();
                    for (size_t i = 0; i < look->from->size(); ++i)
                        if (keys.present[i]) seen->push_back((*look->from)[i]);
                } else {
                    seen = Ordered(*look->from, keys, look->key, text, look->order);
                }
            } catch (...) {
                ErrMng::LogError(kSortSender, QStringLiteral("Fail to sort : "));
            }
            MainThreadCallbackExecutor::Post([folder, look, seen = std::move(seen), holds]() mutable {
                if (const KavioFolderRef alive = folder.lock())
                    alive->SortLookCame(*look, std::move(seen), std::move(holds));
            });
        });
    } catch (const std::system_error&) {
        // No thread to spare: the list stays as the sort left it, and the
        // next sort looks again.
        sortLooking_ = false;
        ErrMng::LogError(kSortSender, QStringLiteral("no thread to look after the sort"));
    }
}

void KavioFolder::SortLookCame(const SortLook& look, std::optional<Contents> seen,
                               std::shared_ptr<const ListingStamp> holds) {
    sortLooking_ = false;
    if (std::shared_ptr<const SortLook> next = std::move(nextSortLook_)) {
        nextSortLook_.reset();
        LookAfterSort(std::move(next));
    }
    // Only the list the sort showed is placed again, by the key it was
    // sorted by: a list given since stays as given, one sorted since has a
    // look of its own.
    const ContentsRef shown = look.shown.lock();
    if (!seen || !shown || Snapshot() != shown || SortKey() != look.key || SortOrder() != look.order) return;
    if (*seen == *shown) return;
    ReplaceContents(std::move(*seen), false, std::move(holds));
}

} // namespace kavio
