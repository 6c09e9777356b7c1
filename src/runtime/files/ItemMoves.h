// ItemMoves: where the program itself has moved or renamed an item, told to
// the parts of the program that hold on to items by their path (a picture
// window's tabs), so that they find the item at its new place. The moves
// that tell are those of the copy engine (rename, move, drag and drop, the
// trash, a move across file systems once its source is gone) and of the
// batch renamer. Moves made by other programs are not known.
//
// Threads: any thread. A listener is called on the thread that moved the
// item, after the move, without a lock of ours held; it must be thread-safe
// and quick (hand the work to the main thread). Listeners added or removed
// while a move is being told may or may not hear of it.
#pragma once

#include "runtime/FolderItem.h"

#include <functional>

namespace kavio::ItemMoves {

using Listener = std::function<void(const FolderItem& from, const FolderItem& to)>;

// Adds a listener; the number answered removes it again.
int Listen(Listener listener);
void StopListening(int id);

// Tells every listener that the item at `from` is at `to` now. Nothing for
// nil items or an item moved onto itself.
void Tell(const FolderItem& from, const FolderItem& to);

// Tells every listener that this program changed the item's own attributes
// where it is (its label, comment, the visibility of its extension): it has
// a new change time and the same content. Listeners hear it as a move of the
// item onto itself (`from` == `to`). Nothing for a nil item.
void TellChangedInPlace(const FolderItem& item);

// Where `item` is after the move from `from` to `to`: `to` for `from`
// itself, the same place under `to` for an item inside the folder `from`,
// nil for any other item.
FolderItem Followed(const FolderItem& item, const FolderItem& from, const FolderItem& to);

} // namespace kavio::ItemMoves
