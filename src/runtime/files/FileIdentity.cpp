/*
 * Reduces stat facts to a value that can be compared later. A null item and a missing file both
 * give the default value, with exists false.
 */
#include "runtime/files/FileIdentity.h"

namespace kavio {

FileIdentity FileIdentity::FromStat(const FileStat& facts) {
    FileIdentity id;
    if (!facts.exists) return id;
    id.exists = true;
    id.device = facts.device;
    id.inode = facts.inode;
    id.length = facts.length;
    id.modified = facts.modifiedTime;
    id.changed = facts.changedTime;
    return id;
}

FileIdentity FileIdentity::Of(const FolderItem& item) {
    if (item.IsNull()) return {};
    return FromStat(item.Stat(StatLinks::Follow));
}

bool FileIdentity::SameAs(const FileIdentity& now) const {
    // Two missing files match; a file that appeared or vanished does not.
    if (!exists || !now.exists) return exists == now.exists;
    return device == now.device && inode == now.inode && length == now.length && modified == now.modified &&
           changed == now.changed;
}

} // namespace kavio
