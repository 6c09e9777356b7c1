// VolumeMng: the mounted volumes a user would see, as file items of their
// mount points, in mount order. Every call reads the system's mount table
// anew; kernel and system file systems and hidden mount points are left out.
// Code on the main thread reads the table MountWatch keeps instead.
#pragma once

#include "platform/desktop/MountTable.h"
#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>

namespace kavio::VolumeMng {

int VolumeCount();
// The volume at a 0-based index, or nil.
FolderItem Volume(int index);
// Every volume in order.
QList<FolderItem> Volumes();
// The name a user knows a volume by (its label, else its folder's name); the
// item's own name for an item that is no volume's mount point.
QString VolumeName(const FolderItem& volume);

// The visible mounts with their file-system facts.
QList<desktop::MountEntry> VisibleMountEntries();
// Every mount the system lists, in mount order.
QList<desktop::MountEntry> MountEntries();
// The tops of the file systems that keep a trash of their own
// (desktop::TrashMounts), shown as volumes or not: the desktop trash puts
// an item that is not on the home trash's file system at the top of its
// own file system only when that is one of these, and the Trash lists the
// trashes at these tops; one rule for both.
QList<FolderItem> TrashTops();

// Replaces the source of the mount table text (nullptr: /proc/self/mountinfo)
// and of the home folder, and has the program's MountWatch learn it (a given
// table before this returns). For tests.
void SetMountInfoSource(std::function<QByteArray()> source);

} // namespace kavio::VolumeMng
