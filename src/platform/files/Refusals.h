// Refusals: why the system refuses a change of an item, in the user's words,
// and the one message that tells the refusals of a command (one line per
// item: "“name”: why").
//
// A command checks what ItemPermissions says of the facts read just before
// it acts (FactsNow), and what the system answered when it tried; either way
// the user learns which item stayed as it was and why: its folder is
// locked, it is another user's in a folder that lets only owners change
// items, it is locked, it is a link, its disk is read-only, or the system's
// own words.
//
// Threads: any thread for the facts and the texts; Tell shows a modal
// message (a worker waits for it on the main thread).
#pragma once

#include "platform/files/ItemPermissions.h"
#include "runtime/FolderItem.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <utility>

namespace kavio::Refusals {

// The facts of the item (itself: a link as a link) and of its folder, read
// now. Unknown where they cannot be read.
struct ItemFacts {
    ItemPermissions::Facts item;
    ItemPermissions::Facts folder;
};
ItemFacts FactsNow(const FolderItem& item);

// Whether the disk that holds the item is mounted read-only (its folder's,
// for an item that is gone).
bool OnReadOnlyDisk(const FolderItem& item);

// The words for a refusal; empty for None.
QString Text(ItemPermissions::Refusal refusal);
// "its disk is read-only".
QString ReadOnlyDiskText();

// Why a change of `item` failed with `error` (an errno value; 0 when it was
// refused before it was tried): a read-only disk as read-only, what the
// facts say (`refusal`, the rule's answer for the item), a vanished item as
// vanished, else the system's words.
QString Why(const FolderItem& item, int error, ItemPermissions::Refusal refusal);

// One stop message: "`action` failed" and a line per item with its reason.
// Nothing for an empty list.
void Tell(const QString& action, const QList<std::pair<FolderItem, QString>>& stayed);

} // namespace kavio::Refusals
