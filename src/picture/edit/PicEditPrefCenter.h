// PicEditPrefCenter: the edit dialogs' settings table: one dictionary per edit
// function ("ChangeColorHSV", "FilterCustom", "TurnPictureWithRadian",
// "PictureResizer"), whose keys belong to the dialog that owns it. The table
// holds the dialogs' dictionaries themselves: what a dialog changes in its
// dictionary after SetDict is what the next Save writes.
//
// Stored as one dictionary archive, nothing else, in "PictureEditPrefs.pref"
// in the settings folder. Loaded lazily by the first GetDict that finds a
// readable file, never reloaded; written by Save only when the table was
// loaded or set in this run, so a run that used no dialog leaves the file
// untouched.
//
// A file that does not parse: GetDict answers nullptr (and tries the file
// again next time), the failure is logged once, and Save moves the file aside
// (SafeSave::KeepAside) before writing the new table: it is never written
// over. The write itself is atomic.
//
// Main thread only. GetDict, SetDict and CreateDict raise nothing; Save raises
// IOException when the table could not be written (the file is then as it
// was).
#pragma once

#include "runtime/Variant.h"

#include <QtCore/QString>

namespace kavio::PicEditPrefCenter {

// The file's name in the settings folder.
inline constexpr const char* kFileName = "PictureEditPrefs.pref";

// The stored settings of the function (the object itself, not a copy);
// nullptr when none is stored, when the table cannot be loaded (no settings
// folder, no file, a file that does not parse) or the entry is no dictionary.
DictionaryRef GetDict(const QString& name);
// Stores the dictionary under the name, replacing an earlier entry; nullptr
// stores nothing. Starts an empty table when none is loaded.
void SetDict(const QString& name, const DictionaryRef& dict);
// A new dictionary holding only "EditFunctionName" = name; not stored.
DictionaryRef CreateDict(const QString& name);
// Writes the table to the file, as above.
void Save();
void SavePicEditPrefCenter();

// Forgets the table and the file, as at start-up. For tests.
void ResetForTesting();

} // namespace kavio::PicEditPrefCenter
