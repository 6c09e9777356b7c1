#include "model/kinds/KavioPickupFile.h"

#include "core/errors/ErrMng.h"
#include "core/prefs/DictionaryFile.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "model/KavioFolder.h"
#include "platform/files/BasicFileInfo.h"
#include "runtime/RuntimeException.h"
#include "tasks/AppQuitLocker.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

namespace kavio {

namespace {

const QString kKavioPickupFileSender = QStringLiteral("KavioPickUpFolder");

// The open lists by exact path, guarded by OpenFilesMutex. Never destroyed:
// lists kept by long-lived objects (the favourites) may end after this
// file's statics.
QHash<QByteArray, std::weak_ptr<KavioPickupFile>>& OpenFiles() {
    static auto* files = new QHash<QByteArray, std::weak_ptr<KavioPickupFile>>();
    return *files;
}
std::mutex& OpenFilesMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}

// Writes an entry whose item is missing now (moved away, on a volume not
// mounted) under the path it was listed with, so that a save never drops
// that path. Archived under KavioFile's class number; it comes back as a
// KavioFile.
class MissingEntry : public KavioFile {
public:
    explicit MissingEntry(QByteArray path) : path_(std::move(path)) {}
    QByteArray Archive() const override { return path_; }

private:
    QByteArray path_;
};

// The value an entry is written as.
Variant StoredValue(const KavioFileRef& entry) {
    if (!entry->Archive().isEmpty()) return Variant(entry);
    const FolderItem listed = entry->LastKnownItem();
    if (listed.IsNull()) return Variant(entry);
    return Variant(std::shared_ptr<Object>(std::make_shared<MissingEntry>(listed.PathBytes())));
}

// Writes the entries to `file` through the one checked write (any thread).
// True when written.
bool WriteEntries(const KavioPickupFile::Entries& entries, const FolderItem& file) {
    DictionaryFile store{FolderItem()};
    const DictionaryRef dict = store.GetDictionary();
    int64_t n = 0;
    for (const KavioFileRef& e : entries) dict->SetValue(Variant(++n), StoredValue(e));
    store.SetFile(file);
    return !store.Save();
}

} // namespace

struct KavioPickupFile::SaveQueue {
    struct Job {
        Entries entries;
        FolderItem fallback; // File() when the save was asked
        SaveSteps steps;
        uint64_t generation = 0;
        std::vector<std::function<void(const Saved&)>> thens;
    };
    std::mutex mutex;
    // The saves waiting, oldest first; the one being written is not here.
    std::deque<Job> waiting;
    bool running = false;
    std::condition_variable idle; // told when running goes false
    // Held while saves wait or run: a quit writes them on a disk that
    // answers, and gives up after its time limit on one that does not.
    std::shared_ptr<AppQuitLocker> quitLock;
};

KavioPickupFile::KavioPickupFile(const FolderItem& file) : file_(file) {}

KavioPickupFile::~KavioPickupFile() {
    std::lock_guard lock(OpenFilesMutex());
    auto& files = OpenFiles();
    const auto it = files.find(file_.PathBytes());
    if (it != files.end() && it->expired()) files.erase(it);
}

KavioPickupFileRef KavioPickupFile::Open(const FolderItem& file) {
    if (file.IsNull()) return nullptr;
    KavioPickupFileRef list;
    {
        std::lock_guard lock(OpenFilesMutex());
        auto& files = OpenFiles();
        if (KavioPickupFileRef open = files.value(file.PathBytes()).lock()) return open;
        list.reset(new KavioPickupFile(file));
        // Known before it is read: an entry that names this very list (a
        // crafted file) gets this object instead of reading the file again
        // and again.
        files.insert(file.PathBytes(), list);
    }
    list->Read();
    return list;
}

KavioPickupFileRef KavioPickupFile::ReadAside(const FolderItem& file) {
    if (file.IsNull()) return nullptr;
    KavioPickupFileRef list(new KavioPickupFile(file));
    list->Read();
    return list;
}

KavioPickupFileRef KavioPickupFile::Adopt(const KavioPickupFileRef& read) {
    if (!read) return nullptr;
    std::lock_guard lock(OpenFilesMutex());
    auto& files = OpenFiles();
    if (KavioPickupFileRef open = files.value(read->file_.PathBytes()).lock()) return open;
    files.insert(read->file_.PathBytes(), read);
    return read;
}

void KavioPickupFile::Read() {
    entries_.clear();
    try {
        store_ = std::make_unique<DictionaryFile>(file_);
    } catch (const RuntimeException& e) {
        // A damaged archive.
        ErrMng::LogError(kKavioPickupFileSender, QStringLiteral("Unreadable pick-up file kept unchanged: ") + file_.NativePath());
        ErrMng::LogError(kKavioPickupFileSender, e);
        store_ = std::make_unique<DictionaryFile>(FolderItem());
        store_->SetFile(file_);
        damaged_ = true;
        return;
    }
    new_ = store_->WasMissing();
    if (store_->IsProtected()) {
        ErrMng::LogError(kKavioPickupFileSender, QStringLiteral("Unreadable pick-up file kept unchanged: ") + file_.NativePath());
        damaged_ = true;
        return;
    }
    const DictionaryRef dict = store_->GetDictionary();
    for (int64_t n = 1; dict->HasKey(Variant(n)); ++n) {
        const Variant value = dict->Value(Variant(n));
        if (!value.IsObject()) continue;
        KavioFileRef entry = value.ObjectAs<KavioFile>();
        if (!entry) continue;
        if (dynamic_cast<KavioFolder*>(entry.get())) {
            // Lists hold plain entries; a folder object here (a crafted file)
            // becomes one on its item, so that no list holds another open.
            const QByteArray path = entry->LastKnownItem().PathBytes();
            entry = KavioFile::New();
            entry->InitWithArchive(path);
        }
        entries_.push_back(std::move(entry));
    }
}

QByteArray KavioPickupFile::EntryPath(const KavioFile& entry) {
    FolderItem item = entry.TrueFolderItem();
    if (item.IsNull()) return entry.LastKnownItem().PathBytes(); // missing now: its listed path
    if (item.IsAlias()) {
        const FolderItem target = item.ResolveAlias();
        if (!target.IsNull()) item = target;
    }
    return item.PathBytes();
}

void KavioPickupFile::Changed() {
    ++generation_;
    unsaved_ = true;
    // Listeners may change the list or go away while they are told.
    const std::vector<std::weak_ptr<Listener>> listeners = listeners_;
    for (const std::weak_ptr<Listener>& weak : listeners)
        if (const std::shared_ptr<Listener> listener = weak.lock()) listener->PickupListChanged();
}

void KavioPickupFile::AddListener(const std::weak_ptr<Listener>& listener) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [&](const std::weak_ptr<Listener>& l) {
                                        return l.expired() || (!l.owner_before(listener) && !listener.owner_before(l));
                                    }),
                     listeners_.end());
    listeners_.push_back(listener);
}

void KavioPickupFile::RemoveListener(const Listener* listener) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [&](const std::weak_ptr<Listener>& l) {
                                        const std::shared_ptr<Listener> held = l.lock();
                                        return !held || held.get() == listener;
                                    }),
                     listeners_.end());
}

int KavioPickupFile::Append(const QList<FolderItem>& items) {
    const Entries added = LookAt(items, {}).added;
    entries_.insert(entries_.end(), added.begin(), added.end());
    if (!added.empty()) Changed();
    return int(added.size());
}

KavioPickupFile::Looked KavioPickupFile::LookAt(const QList<FolderItem>& items, const Entries& listed) {
    Looked looked;
    for (const FolderItem& item : items) {
        if (BasicFileInfo::CheckBasicalFileErr(item)) continue;
        KavioFileRef entry;
        try {
            entry = KavioFile::New(item);
        } catch (const RuntimeException&) {
            continue; // gone meanwhile
        }
        entry->CreateAlias();
        looked.added.push_back(std::move(entry));
    }
    for (const Entries* entries : std::initializer_list<const Entries*>{&listed, &looked.added})
        for (const KavioFileRef& e : *entries)
            if (e) looked.paths.emplace_back(e, EntryPath(*e));
    return looked;
}

int KavioPickupFile::AppendLooked(const Looked& looked) {
    if (looked.added.empty()) return 0;
    entries_.insert(entries_.end(), looked.added.begin(), looked.added.end());
    Changed();
    RemoveLookedDuplicates(looked);
    int stayed = 0;
    for (const KavioFileRef& e : looked.added) stayed += std::find(entries_.begin(), entries_.end(), e) != entries_.end();
    return stayed;
}

bool KavioPickupFile::RemoveLookedDuplicates(const Looked& looked) {
    QHash<const KavioFile*, QByteArray> paths;
    for (const auto& [entry, path] : looked.paths) paths.insert(entry.get(), path);
    return RemoveDuplicatesBy([&](const KavioFileRef& e) { return paths.value(e.get()); });
}

void KavioPickupFile::AddInMemory(const Entries& entries) {
    bool any = false;
    for (const KavioFileRef& e : entries)
        if (e) {
            entries_.push_back(e);
            any = true;
        }
    if (any) Changed();
}

int KavioPickupFile::Remove(const Entries& entries) {
    const auto before = entries_.size();
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const KavioFileRef& e) {
                                      return std::find(entries.begin(), entries.end(), e) != entries.end();
                                  }),
                   entries_.end());
    const int removed = int(before - entries_.size());
    if (removed > 0) Changed();
    return removed;
}

bool KavioPickupFile::RemoveDuplicates() {
    return RemoveDuplicatesBy([](const KavioFileRef& e) { return EntryPath(*e); });
}

bool KavioPickupFile::RemoveDuplicatesBy(const std::function<QByteArray(const KavioFileRef&)>& pathOf) {
    std::set<QByteArray> seen;
    Entries kept;
    kept.reserve(entries_.size());
    for (const KavioFileRef& e : entries_) {
        const QByteArray path = pathOf(e);
        if (!path.isEmpty() && !seen.insert(path).second) continue; // the older entry stays at its place
        kept.push_back(e);
    }
    if (kept.size() == entries_.size()) return false;
    entries_ = std::move(kept);
    Changed();
    return true;
}

bool KavioPickupFile::Save() { return SaveTo(FolderItem()); }

void KavioPickupFile::Follow(const FolderItem& file) {
    if (file.IsNull() || file.PathBytes() == file_.PathBytes()) return;
    // The pick-up file was renamed or moved: the list follows it.
    std::lock_guard lock(OpenFilesMutex());
    auto& files = OpenFiles();
    if (files.value(file.PathBytes()).expired()) {
        const auto it = files.find(file_.PathBytes());
        if (it != files.end()) files.erase(it);
        file_ = file;
        files.insert(file_.PathBytes(), weak_from_this());
    }
}

bool KavioPickupFile::SaveTo(const FolderItem& file) {
    if (saves_) {
        // A caller that needs the answer at once: the saves asked earlier
        // land first, so this newer state is the one that stays. Once the
        // application is gone (a list let go among the statics) a save held
        // by its disk gets the moment the program's other workers get.
        std::unique_lock lock(saves_->mutex);
        const auto idle = [&] { return !saves_->running; };
        if (QCoreApplication::instance()) {
            saves_->idle.wait(lock, idle);
        } else if (!saves_->idle.wait_for(lock, std::chrono::seconds(1), idle)) {
            ErrMng::LogError(kKavioPickupFileSender,
                             QStringLiteral("SavePickup:err: an earlier save is still waiting for the disk: ") +
                                 file_.NativePath());
            return false;
        }
    }
    Follow(file);
    if (damaged_) {
        ErrMng::LogError(kKavioPickupFileSender, QStringLiteral("SavePickup:err: the file could not be read and is kept: ") +
                                      file_.NativePath());
        return false;
    }
    const DictionaryRef dict = store_->GetDictionary();
    dict->RemoveAll();
    int64_t n = 0;
    for (const KavioFileRef& e : entries_) dict->SetValue(Variant(++n), StoredValue(e));
    store_->SetFile(file_);
    if (store_->Save()) return false;
    unsaved_ = false;
    new_ = false;
    return true;
}

void KavioPickupFile::SaveLater(SaveSteps steps, std::function<void(const Saved&)> then) {
    if (damaged_) {
        ErrMng::LogError(kKavioPickupFileSender, QStringLiteral("SavePickup:err: the file could not be read and is kept: ") +
                                      file_.NativePath());
        if (then) then(Saved());
        return;
    }
    if (!saves_) saves_ = std::make_shared<SaveQueue>();
    ++savesAsked_;
    bool start = false;
    {
        std::lock_guard lock(saves_->mutex);
        auto& waiting = saves_->waiting;
        if (waiting.empty()) waiting.emplace_back();
        // A state still waiting is replaced by this newer one; its caller
        // gets this save's answer.
        SaveQueue::Job& job = waiting.back();
        job.entries = entries_;
        job.fallback = file_;
        job.steps = std::move(steps);
        job.generation = generation_;
        job.thens.push_back(std::move(then));
        start = !saves_->running;
        saves_->running = true;
        if (!saves_->quitLock) saves_->quitLock = AppQuitLocker::Create();
    }
    if (!start) return;
    // A save is work the user waits for: it keeps the caller's level. The
    // worker holds the list until the last answer is posted; the steps go
    // back with the answers, to be let go on the main thread.
    StartDetachedThread([queue = saves_, self = shared_from_this()]() mutable {
        SetThreadName("kavio-pk-save");
        for (;;) {
            SaveQueue::Job job;
            {
                std::lock_guard lock(queue->mutex);
                if (queue->waiting.empty()) {
                    queue->running = false;
                    queue->quitLock.reset();
                    queue->idle.notify_all();
                    break;
                }
                job = std::move(queue->waiting.front());
                queue->waiting.pop_front();
            }
            Saved saved;
            try {
                FolderItem file = job.steps.where ? job.steps.where() : FolderItem();
                if (file.IsNull()) file = job.fallback;
                saved.file = file;
                saved.written = WriteEntries(job.entries, file);
                if (saved.written) {
                    if (job.steps.written) job.steps.written(file);
                    saved.facts = file.Stat(StatLinks::Follow);
                }
            } catch (const std::exception&) {
                ErrMng::LogCaught(kKavioPickupFileSender, QStringLiteral("SaveLater"));
            }
            MainThreadCallbackExecutor::Post([self, saved, generation = job.generation, thens = std::move(job.thens),
                                              steps = std::move(job.steps), entries = std::move(job.entries)] {
                self->SaveAnswered(saved, generation, thens);
            });
        }
        // The list goes back with the last answer, to be let go there.
        MainThreadCallbackExecutor::Post([self = std::move(self)] {});
    });
}

void KavioPickupFile::SaveAnswered(const Saved& saved, uint64_t generation,
                                   const std::vector<std::function<void(const Saved&)>>& thens) {
    savesAsked_ -= int(thens.size());
    if (saved.written) {
        Follow(saved.file);
        if (generation == generation_) unsaved_ = false;
        new_ = false;
    }
    for (const auto& then : thens)
        if (then) then(saved);
}

void KavioPickupFile::Delete() {
    if (!store_) return;
    store_->SetFile(file_);
    store_->Delete();
    if (!file_.Exists()) damaged_ = false; // nothing left to protect
    unsaved_ = true;
}

} // namespace kavio
