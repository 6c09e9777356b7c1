// PicEditOutLink: the editing engine's links to the program's folders and to
// the dictionary archive. The edit dialogs hand out copies of their settings
// by ArchiveDict followed by InitDict; the edit-settings table is stored in
// the same archive.
//
// Any thread (nothing is kept here). Nothing raises: a missing folder is a nil
// item, bytes that are no dictionary archive (damaged ones included) give
// nullptr.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Variant.h"

#include <QtCore/QByteArray>

namespace kavio::PicEditOutLink {

// The dictionary's archive (one dictionary record); empty for nullptr.
QByteArray ArchiveDict(const DictionaryRef& dict);
// The dictionary an archive holds; an empty archive gives a new empty
// dictionary, anything that is not a complete dictionary record nullptr.
DictionaryRef InitDict(const QByteArray& archive);
// The settings folder; nil when the program has none.
FolderItem PrefFolder();
// The library folder ("KavioLibrary"); nil when the program has none.
FolderItem LibFolder();

} // namespace kavio::PicEditOutLink
