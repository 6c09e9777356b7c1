// RenamerMng: the batch renamer's preferences, kept in a file of their own,
// "RenamerLib.pref" in the settings folder: one dictionary in the binary
// archive of values with "ClassName" "RenamerMng", "Version" 100 and
// "CompVer" 100, and "ScriptLibrary", the named rule scripts (eleven built-in
// ones when no library is stored).
//
// Loaded once at start-up, written once at quit and only when its archive
// differs from the bytes read. A file that does not parse, or whose
// "ScriptLibrary" is no dictionary, is moved aside ("....damaged-<time>"),
// logged, and the run starts from an empty dictionary; it is never written
// over. Writes are atomic. The windows change the library that
// ScriptLibrary hands out in place.
//
// Main thread only.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Variant.h"

namespace kavio::RenamerMng {

// Reads the file into the store.
void InitRenamerMng();
// Writes the store to the file when its archive changed.
void SaveRenamerMng();
// The live library, made with the built-in scripts when the store has none;
// a new empty dictionary at every call while the store is unset.
DictionaryRef ScriptLibrary();
// "RenamerLib.pref" in the settings folder, whether it exists or not.
FolderItem GetPrefFile();

// The store back to unset (tests).
void ResetForTesting();

} // namespace kavio::RenamerMng
