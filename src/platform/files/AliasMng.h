// AliasMng: finds files again through the two kinds of persistent reference
// the program deals with: aliases (symbolic links) and bookmark data.
//
// Bookmark data is our own small record of an item: its path and the device,
// inode and birth time it had. Resolving tries the path first; when the item
// there is gone or is another file, the folder it was in is searched for its
// inode, so a file renamed within its folder is found again; a file born
// later that was given the inode of a removed one is not taken for it.
// Bookmark files (".alias", at most 1000 bytes) hold exactly one such record.
//
// Record layout, little-endian: "KVBK", version (1 byte, 2), flags (1 byte,
// bit 0 folder), 2 reserved bytes, device (8), inode (8), birth time (8,
// nanoseconds since the epoch, 0 unknown), path length (2), path bytes.
// Version 1 records, without the birth time, are still read.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>

namespace kavio::AliasMng {

// A decoded bookmark record.
struct BookmarkRecord {
    bool folder = false;
    quint64 device = 0;
    quint64 inode = 0;
    quint64 birth = 0;  // 0: not known
    QByteArray path;
};
// Decodes a record; false for anything that is not a well-formed record of a
// version we know.
bool DecodeBookmark(const QByteArray& data, BookmarkRecord* record);

// The record of an existing item; empty for nil, a missing item or a path
// longer than a record holds. Logs nothing (NSURL::bookmarkData and
// CreateAlias build on it).
QByteArray MakeBookmarkRecord(const FolderItem& item);
// The item a decoded record refers to, found again in its folder when it
// was renamed there; nil when it cannot be found. Logs nothing.
FolderItem FindBookmarkedItem(const BookmarkRecord& record);

// The longest bookmark file that is read.
constexpr qint64 kMaxAliasFileSize = 1000;

// Bookmark data of an existing item; empty for nil or a missing item (logged).
QByteArray CreateAlias(const FolderItem& item);
// The item bookmark data refers to, or nil (empty data: no log entry).
FolderItem ResolveAlias(const QByteArray& data, bool allowUI = false);

// Through NSURL: the item's URL asked for its bookmark data, and the data
// resolved back to a URL.
QByteArray CreateAliasWithCFURLBookmark(const FolderItem& item);
FolderItem ResolveAliasWithCFURLBookmark(const QByteArray& data);

// The target of an alias: a symbolic link followed to its end, or the item a
// bookmark file refers to. Nil for anything else, and for a link that leads
// nowhere (logged with its error code).
FolderItem ResolveAliasFile(const FolderItem& item, bool allowUI = false);
// The item a bookmark file (name ending in ".alias", any case, or named
// "alias") refers to; nil for other files, files over 1000 bytes and records
// that are not ours (logged).
FolderItem ResolveDataforkAliasFile(const FolderItem& item, bool allowUI = false);

} // namespace kavio::AliasMng
