#include "platform/desktop/MountWatch.h"

#include "core/threads/BackgroundThread.h"
#include "platform/desktop/Trash.h"
#include "platform/files/VolumeMng.h"
#include "runtime/LazyShared.h"

#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace kavio::desktop {

namespace {

// One file system that keeps a trash, and what was learnt of it.
struct Volume {
    MountEntry entry;
    FolderItem trash;      // its trash (nil: none of the user's own)
    bool answered = false; // `trash` holds an answer
    bool asking = false;   // a question is on its way
    bool again = false;    // asked for anew while a question was on its way
};

// The same file system at the same place as the one seen before.
bool SameMount(const MountEntry& a, const MountEntry& b) {
    return a.id == b.id && a.mountPoint == b.mountPoint && a.device == b.device && a.root == b.root &&
           a.fsType == b.fsType;
}

} // namespace

struct MountWatch::State : std::enable_shared_from_this<State> {
    Sources sources;
    mutable std::mutex mutex;
    std::condition_variable settled;
    std::shared_ptr<const Known> known = std::make_shared<Known>();
    QList<Volume> volumes; // the trash mounts, in mount order
    uint64_t asked = 1;    // readings asked for (the first one at the start)
    uint64_t read = 0;     // readings asked for that a round has taken
    bool stop = false;
    int wake = -1;         // eventfd: a reading asked for, or the stop
    std::thread watcher;

    ~State() {
        if (wake >= 0) ::close(wake);
    }

    void Wake() const {
        const uint64_t one = 1;
        if (wake >= 0) (void)!::write(wake, &one, sizeof one);
    }

    // Swaps in the snapshot of what is known now. Under `mutex`.
    void Publish(const QList<MountEntry>& mounts) {
        auto next = std::make_shared<Known>();
        next->mounts = mounts;
        for (const Volume& v : volumes) {
            if (v.asking) ++next->asking;
            if (v.answered && !v.trash.IsNull() && !next->trashes.contains(v.trash)) next->trashes.append(v.trash);
        }
        known = std::move(next);
        settled.notify_all();
    }

    // Starts the question about the volume's trash (its entry marked asking).
    void Ask(const MountEntry& entry) {
        StartDetachedThread([self = shared_from_this(), entry] { self->Answer(entry); });
    }

    // On a question's own thread: may wait as long as the disk does.
    void Answer(const MountEntry& entry) {
        SetThreadName("kavio-trashask");
        const FolderItem top = FolderItem::FromNativeBytes(entry.mountPoint);
        const FolderItem trash = sources.trashAt ? sources.trashAt(top) : VolumeTrashFolder(top);
        bool askAgain = false;
        {
            std::lock_guard lock(mutex);
            for (Volume& v : volumes) {
                if (!SameMount(v.entry, entry)) continue;
                v.trash = trash;
                v.answered = true;
                askAgain = v.again;
                v.asking = askAgain;
                v.again = false;
            }
            Publish(known->mounts);
        }
        if (askAgain) Ask(entry);
    }

    // Reads the table and asks every volume in it (each at most once at a time).
    void Round() {
        uint64_t taking = 0;
        {
            std::lock_guard lock(mutex);
            taking = asked;
        }
        const QList<MountEntry> mounts = sources.table ? sources.table() : VolumeMng::MountEntries();
        QList<MountEntry> toAsk;
        std::lock_guard lock(mutex);
        QList<Volume> next;
        for (const MountEntry& e : TrashMounts(mounts)) {
            Volume v;
            for (const Volume& old : volumes)
                if (SameMount(old.entry, e)) v = old;
            v.entry = e;
            if (v.asking) {
                v.again = true;
            } else {
                v.asking = true;
                toAsk.append(e);
            }
            next.append(v);
        }
        volumes = std::move(next);
        read = taking;
        Publish(mounts);
        for (const MountEntry& e : toAsk) Ask(e);
    }

    void Run() {
        SetThreadName("kavio-mounts");
        const int table = sources.watchTable ? ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC) : -1;
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (stop) break;
            }
            Round();
            pollfd fds[2] = {{wake, POLLIN, 0}, {table, POLLPRI, 0}};
            while (::poll(fds, table >= 0 ? 2 : 1, -1) < 0 && errno == EINTR) {
            }
            uint64_t count = 0;
            if (fds[0].revents & POLLIN) (void)!::read(wake, &count, sizeof count);
        }
        if (table >= 0) ::close(table);
    }
};

MountWatch::MountWatch(Sources sources) : state_(std::make_shared<State>()) {
    state_->sources = std::move(sources);
    state_->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The thread waits and reads /proc only: it keeps the starter's level.
    state_->watcher = StartThread("kavio-mounts", [state = state_.get()] { state->Run(); });
}

MountWatch::~MountWatch() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stop = true;
    }
    state_->Wake();
    if (state_->watcher.joinable()) state_->watcher.join();
}

std::shared_ptr<const MountWatch::Known> MountWatch::Now() const {
    std::lock_guard lock(state_->mutex);
    return state_->known;
}

void MountWatch::Relearn() {
    {
        std::lock_guard lock(state_->mutex);
        ++state_->asked;
    }
    state_->Wake();
}

void MountWatch::Learnt(const FolderItem& top, const FolderItem& trash) {
    std::lock_guard lock(state_->mutex);
    bool changed = false;
    for (Volume& v : state_->volumes) {
        if (v.entry.mountPoint != top.PathBytes() || (v.answered && v.trash == trash)) continue;
        v.trash = trash;
        v.answered = true;
        changed = true;
    }
    if (changed) state_->Publish(state_->known->mounts);
}

bool MountWatch::WaitSettled(std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->mutex);
    const uint64_t target = state_->asked;
    return state_->settled.wait_for(lock, limit, [&] {
        if (state_->read < target) return false;
        for (const Volume& v : state_->volumes)
            if (v.asking) return false;
        return true;
    });
}

namespace {

// Made once and never destroyed: its thread waits in poll() until the
// process ends, and nothing at exit waits for a question stuck in a disk.
LazyShared<MountWatch>& SharedWatch() {
    static auto* shared = new LazyShared<MountWatch>();
    return *shared;
}

} // namespace

std::shared_ptr<MountWatch> MountWatch::Shared() {
    return SharedWatch().Get([] { return std::make_shared<MountWatch>(Sources{}); });
}

void MountWatch::SetShared(std::shared_ptr<MountWatch> watch) { SharedWatch().Set(std::move(watch)); }

} // namespace kavio::desktop
