#include "platform/files/ItemPermissions.h"

#include <sys/stat.h>

namespace kavio::ItemPermissions {

namespace {

bool MayWrite(const Facts& f, const Who& who) { return PermissionBits::Apply(S_IWUSR, f.mode, f.uid, f.gid, who); }

// The superuser searches any folder.
bool MaySearch(const Facts& f, const Who& who) {
    return who.IsSuperuser() || PermissionBits::Apply(S_IXUSR, f.mode, f.uid, f.gid, who);
}

// The sticky bit lets only the entry's owner, the folder's owner or the
// superuser remove or rename an entry.
bool StickyRefuses(const Facts& folder, const Facts& item, const Who& who) {
    if (!(folder.mode & S_ISVTX) || who.IsSuperuser()) return false;
    return item.entryOwner != who.uid && folder.uid != who.uid;
}

// A link cannot carry the immutable attribute; what a followed link's facts
// say of it is its target's.
bool EntryImmutable(const Facts& item) { return item.immutable && !item.link; }

Refusal ChangeEntries(const Facts& folder, const Who& who) {
    if (!folder.known) return Refusal::None;
    if (folder.immutable || !MayWrite(folder, who) || !MaySearch(folder, who)) return Refusal::Folder;
    return Refusal::None;
}

} // namespace

Facts Facts::Of(const FileStat& st) {
    Facts f;
    if (!st.exists) return f;
    f.known = true;
    f.link = st.isAlias;
    f.folder = S_ISDIR(st.mode);
    f.plainFile = S_ISREG(st.mode);
    f.immutable = st.immutable;
    f.mode = st.mode;
    f.uid = st.uid;
    f.gid = st.gid;
    f.entryOwner = st.entryOwner;
    return f;
}

Refusal MakeIn(const Facts& folder, const Who& who) { return ChangeEntries(folder, who); }

Refusal Rename(const Facts& folder, const Facts& item, const Who& who) {
    if (const Refusal r = ChangeEntries(folder, who); r != Refusal::None) return r;
    if (!item.known) return Refusal::None;
    if (folder.known && StickyRefuses(folder, item, who)) return Refusal::Sticky;
    if (EntryImmutable(item)) return Refusal::Item;
    return Refusal::None;
}

Refusal MoveOut(const Facts& folder, const Facts& item, const Who& who) {
    if (const Refusal r = Rename(folder, item, who); r != Refusal::None) return r;
    // A folder that goes to another folder has its ".." changed (a link to
    // one goes as itself).
    if (item.known && item.folder && !item.link && !MayWrite(item, who)) return Refusal::Item;
    return Refusal::None;
}

Refusal SetAttributes(const Facts& item, const Who& who) {
    if (!item.known) return Refusal::None;
    if (item.link) return Refusal::Link;
    if (!item.plainFile && !item.folder) return Refusal::Special;
    if (item.folder && (item.mode & S_ISVTX) && !who.IsSuperuser() && item.uid != who.uid) return Refusal::Item;
    if (item.immutable || !MayWrite(item, who)) return Refusal::Item;
    return Refusal::None;
}

Refusal Replace(const Facts& folder, const Facts& item, const Who& who) {
    if (const Refusal r = ChangeEntries(folder, who); r != Refusal::None) return r;
    if (!item.known) return Refusal::None;
    if (item.folder || item.immutable || !MayWrite(item, who)) return Refusal::Item;
    if (folder.known && StickyRefuses(folder, item, who)) return Refusal::Sticky;
    return Refusal::None;
}

} // namespace kavio::ItemPermissions
