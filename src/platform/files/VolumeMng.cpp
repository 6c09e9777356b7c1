#include "platform/files/VolumeMng.h"

#include "platform/desktop/MountTable.h"

#include <mutex>

namespace kavio::VolumeMng {

namespace {

std::mutex gMutex;
std::function<QByteArray()> gSource;

QList<desktop::MountEntry> ReadMountEntries() {
    std::function<QByteArray()> source;
    {
        std::lock_guard<std::mutex> lock(gMutex);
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
    if (index < 0 || index >= volumes.size()) return {};
    return FolderItem::FromNativeBytes(volumes[index].mountPoint);
}

QList<FolderItem> Volumes() {
    QList<FolderItem> out;
    for (const desktop::MountEntry& e : VisibleMountEntries()) out.append(FolderItem::FromNativeBytes(e.mountPoint));
    return out;
}

QString VolumeName(const FolderItem& volume) {
    for (const desktop::MountEntry& e : VisibleMountEntries())
        if (e.mountPoint == volume.PathBytes()) return desktop::VolumeDisplayName(e);
    return volume.DisplayName();
}

void SetMountInfoSource(std::function<QByteArray()> source) {
    std::lock_guard<std::mutex> lock(gMutex);
    gSource = std::move(source);
}

} // namespace kavio::VolumeMng
