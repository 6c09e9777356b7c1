/*
 * Answers questions about mounted volumes by parsing the mount table text again on each call and
 * filtering the entries. The text comes from a replaceable source, shared by all threads under a
 * mutex, or from the system when none is set. Replacing the source also makes the shared mount
 * watch read its table again.
 */
#include "platform/files/VolumeMng.h"

#include "platform/desktop/MountTable.h"
#include "platform/desktop/MountWatch.h"

#include <mutex>

namespace kavio::VolumeMng {

namespace {

std::mutex gMutex;
std::function<QByteArray()> gSource;

QList<desktop::MountEntry> ReadMountEntries() {
    std::function<QByteArray()> source;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        // Copied under the lock and called after it is released, so a slow source does not hold up
        // other threads.
        source = gSource;
    }
    return desktop::ParseMountInfo(source ? source() : desktop::ReadMountInfo());
}

} // namespace

QList<desktop::MountEntry> VisibleMountEntries() {
    QByteArray home = FolderItem::CleanPath(qgetenv("HOME"));
    return desktop::VisibleMounts(ReadMountEntries(), home);
}

QList<desktop::MountEntry> MountEntries() { return ReadMountEntries(); }

QList<FolderItem> TrashTops() {
    QList<FolderItem> out;
    for (const desktop::MountEntry& e : desktop::TrashMounts(ReadMountEntries()))
        out.append(FolderItem::FromNativeBytes(e.mountPoint));
    return out;
}

int VolumeCount() { return int(VisibleMountEntries().size()); }

FolderItem Volume(int index) {
    QList<desktop::MountEntry> volumes = VisibleMountEntries();
    // The table may have changed since the caller counted: with two volumes left, index 2 gives
    // nil.
    if (index < 0 || index >= volumes.size()) return {};
    return FolderItem::FromNativeBytes(volumes[index].mountPoint);
}

QList<FolderItem> Volumes() {
    QList<FolderItem> out;
    for (const desktop::MountEntry& e : VisibleMountEntries()) out.append(FolderItem::FromNativeBytes(e.mountPoint));
    return out;
}

QString VolumeName(const FolderItem& volume) {
    // Mount points are matched byte for byte against the item's path.
    for (const desktop::MountEntry& e : VisibleMountEntries())
        if (e.mountPoint == volume.PathBytes()) return desktop::VolumeDisplayName(e);
    return volume.DisplayName();
}

void SetMountInfoSource(std::function<QByteArray()> source) {
    // Noted before the move below, which leaves `source` unspecified.
    const bool given = bool(source);
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gSource = std::move(source);
    }
    // The program's watch reads its table here: it learns this one now (a
    // test's table answers at once; the system's again in its own time).
    const std::shared_ptr<desktop::MountWatch> watch = desktop::MountWatch::Shared();
    // The lock is released by now; the watch's reading of the table takes the same mutex.
    watch->Relearn();
    if (given) watch->WaitSettled(std::chrono::seconds(10));
}

} // namespace kavio::VolumeMng
