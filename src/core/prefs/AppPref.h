// AppPref: the application's one preference store, on "kavio5.pref" in the
// settings folder, and the small set of functions every module uses for its
// settings: a text under one key ("KavioThemeMng:ThemeName") or a whole
// dictionary under one key ("Class:PVTPref"), held by reference. The store is
// opened early in start-up and written at the end of shut-down; it records
// the version of the program that last saved it under "AppPref:LastOpenVer".
// Main thread only.
#pragma once

#include "core/prefs/PrefMng.h"
#include "runtime/Variant.h"

#include <QtCore/QString>
#include <cstdint>
#include <memory>

namespace kavio::AppPref {

// The keys of the settings file. A module keeps its settings dictionary under
// "Class:" and a name or under its bare name, a single text under its name,
// ":" and the setting's name.
namespace Keys {
inline constexpr char LastOpenVer[] = "AppPref:LastOpenVer";                          // text: this module
inline constexpr char BreakMsg[] = "LogMng:BreakMsg";                                 // text: developer log
inline constexpr char FolderViewerMng[] = "Class:FolderViewerMng";                    // dictionary
inline constexpr char DefaultViewerStates[] = "FolderViewerMng:DefaultViewerStates";  // dictionary
inline constexpr char SavedViewers[] = "FolderViewerMng:SavedViewers";                // dictionary
inline constexpr char PVTPref[] = "Class:PVTPref";                                    // dictionary: picture viewers
inline constexpr char SlideshowMng[] = "Class:MivoSlideshowMng";                      // dictionary
inline constexpr char KavioFolder[] = "Class:KavioFolder";                            // dictionary: folder model
inline constexpr char HistorySearch[] = "Class:HistorySearch";                        // dictionary
inline constexpr char PickupMng[] = "Class:KavioPickupMng";                           // dictionary
inline constexpr char SystemReport[] = "KavioSystemReport";                           // dictionary: error reports
inline constexpr char VerCheckMng[] = "VerCheckMng";                                  // dictionary: version check
inline constexpr char ThemeName[] = "KavioThemeMng:ThemeName";                        // text
inline constexpr char FInfoViewerVisible[] = "FInfoViewer:Visible";                   // text
inline constexpr char FInfoViewerPrefs[] = "FInfoViewer:Prefs";                       // text
inline constexpr char FileInfoDefaultScript[] = "FileInfoMng:DefaultScript";          // text
inline constexpr char PasteImgExporterSettings[] = "ViewerOFI_PasteImg:ExporterSettings"; // text
} // namespace Keys

// Opens the store on SpFolders::AppPrefFile (creating the file with an empty
// dictionary when it is missing). Without a settings folder nothing changes.
void InitAppPref();
// Records the running version under "AppPref:LastOpenVer" and writes the
// store. True when written. Raises NilObjectException before InitAppPref.
bool SaveAppPref();

// A text under the key, in memory; nothing happens before InitAppPref.
void AppPref_SetPref(const QString& key, const QString& value);
// The text under the key: empty when absent (or before InitAppPref), the
// text "NOT String data" when the key holds a value of another kind.
QString AppPref_GetPref(const QString& key);
// A dictionary under the key, by reference; nullptr stores " ".
void AppPref_SetDict(const QString& key, const DictionaryRef& dict);
// The dictionary under the key itself; nullptr when absent or not one.
DictionaryRef AppPref_GetDict(const QString& key);
// The version recorded by the last save (506 for 5.0.6); 0 when none.
int64_t LastOpenVer();

// The store; nullptr before InitAppPref.
std::shared_ptr<PrefMng> PM();
// The running program's version as one number: major x 100 + minor x 10 +
// the third part, from the application's version text ("5.0.6" -> 506).
int64_t VersionNum();

} // namespace kavio::AppPref
