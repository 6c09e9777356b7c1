// MountWatch: the mount table and the trash of every file system that keeps
// one (TrashMounts, the trash VolumeTrashFolder names at its top), learnt on
// threads of its own and learnt again whenever the table changes, for
// readers that must not wait for a disk: the menu pass asks whether a
// selected item lies in a trash on every selection change, and a disk that
// does not answer (a network share whose server is gone, a FUSE file system)
// would hold the main thread in the very first lstat of its ".Trash".
//
// How: one thread reads the table, starts one question per volume (the
// lstats of its trash folders, on a thread of its own), publishes what is
// known and sleeps in poll() on /proc/self/mountinfo, which wakes it
// (POLLPRI) when a file system is mounted or unmounted; then it reads the
// table again and asks every volume again. A volume that does not answer
// holds only its own question: the table and every other volume's trash
// are known meanwhile, and it is not asked a second time while the first
// question waits. Until its first answer a volume has no known trash.
//
// Readers take an immutable snapshot (Now), swapped whole on each change;
// they never touch the file system. Learnt() records a trash the program has
// just made (the first item trashed on a disk with a shared ".Trash" makes
// ".Trash/$uid" there, which then is the volume's trash).
//
// Quit: a question stuck in a disk is never waited for. The watch's own
// thread only reads /proc and waits, so the destructor joins it at once; a
// question's thread is let go and ends when its disk answers.
//
// Threads: every member may be called on any thread. Failures: a table that
// cannot be read counts as empty; a volume whose trash is not the user's own
// has none (nil, as VolumeTrashFolder answers).
#pragma once

#include "platform/desktop/MountTable.h"
#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <chrono>
#include <functional>
#include <memory>

namespace kavio::desktop {

class MountWatch {
public:
    // What is known now.
    struct Known {
        QList<MountEntry> mounts;  // the table as last read, in mount order
        QList<FolderItem> trashes; // the volumes' trash folders (holding files/ and info/) known
                                   // so far, in mount order, each once
        int asking = 0;            // volumes whose trash is still being asked
    };
    struct Sources {
        // The table (empty: VolumeMng::MountEntries, the system's).
        std::function<QList<MountEntry>()> table;
        // The trash at a volume's top, as the desktop trash would use it
        // (empty: VolumeTrashFolder). Runs on a question's thread.
        std::function<FolderItem(const FolderItem& top)> trashAt;
        // Whether a change of the real table wakes the watch (POLLPRI).
        bool watchTable = true;
    };

    explicit MountWatch(Sources sources);
    ~MountWatch();
    MountWatch(const MountWatch&) = delete;
    MountWatch& operator=(const MountWatch&) = delete;

    // The last snapshot (never null; empty before the first reading).
    std::shared_ptr<const Known> Now() const;
    // Reads the table and asks every volume again (for a change the watch
    // cannot see: a test's table, a trash folder made by another program).
    void Relearn();
    // Records `trash` as the trash of the volume whose top is `top` (when
    // that volume is in the table).
    void Learnt(const FolderItem& top, const FolderItem& trash);
    // Waits until every Relearn asked before this call has been read and no
    // volume is being asked; false when `limit` passed first. For tests.
    bool WaitSettled(std::chrono::milliseconds limit);

    // The program's watch, started on first use on the system's table; it
    // lives until the process ends.
    static std::shared_ptr<MountWatch> Shared();
    // Replaces the program's watch (nullptr: the next Shared() starts the
    // real one again). For tests.
    static void SetShared(std::shared_ptr<MountWatch> watch);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace kavio::desktop
