// KavioThemeMng: the installed themes, the current one, the user's choice
// from one run to the next, and the light/dark switch.
//
// A theme is a folder holding a "style.ppref" named "Class:KavioStyle" whose
// "!CompVersion" is at most 100. Themes are looked for in the shipped data
// folder ("themes") and then in the user's library ("Theme", SpFolders); the
// shipped folder is only ever read. A theme's name is its folder's name;
// names compare ignoring letter case. "default" is the light default theme,
// "DarkMode" its dark counterpart: while one of them is current, the theme
// follows the desktop's appearance (DarkMode.h).
//
// The choice is kept in the application preferences under
// "KavioThemeMng:ThemeName". Main thread only.
#pragma once

#include "runtime/FolderItem.h"
#include "style/DarkMode.h"
#include "style/MITheme.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>
#include <memory>

namespace kavio::KavioThemeMng {

// Results of SetTheme.
enum SetThemeResult : int {
    kApplied = 0,
    kNotFound = 1,   // no theme at the index, or its style file is gone
    kLoadFailed = 2, // the style file is no longer a style document
};

// Scans the theme folders and appends every theme found (each folder's
// items in name order).
void LoadThemeFolder();
int64_t GetThemeCount();
// The style file of the theme at index; nil outside 0 to count - 1.
FolderItem GetThemeFileAtIndex(int64_t index);
// The name of the theme at index; empty outside.
QString GetThemeNameAtIndex(int64_t index);
// The lowest index whose theme has that name (letter case ignored); -1 for none.
int64_t GetThemeIndexForName(const QString& name);
int64_t GetCrThemeIndex();
// Applies the theme at index and remembers it. Redraws nothing.
int SetTheme(int64_t index);
// The start-up step: scan, restore the remembered theme (else "default"),
// follow the desktop's appearance, build the Theme menu, and watch the
// appearance from then on.
void InitKavioThemeMng();
// The light/dark rule: "default" while the desktop is dark becomes
// "DarkMode", "DarkMode" while it is light becomes "default"; other themes
// stay. Redraws after a switch.
void OnOSAppearanceChanged();

// The Theme submenu ("ViewTheme", titled MC::Theme()) that the menu bar
// shows; its entries are built by InitKavioThemeMng.
MIThemeRef ThemeMenu();

// The folders themes are looked for in, in order.
QStringList ThemeFolders();
// Replaces the theme folders (tests); an empty list restores the defaults.
void SetThemeFolders(const QStringList& folders);
// The dark-mode query and its change event; InitKavioThemeMng makes one on
// the desktop portal when none was set.
void SetDarkModeMonitor(std::shared_ptr<DarkModeMonitor> monitor);
// What redraws every viewer (the application's RefreshAll); none at first.
void SetRefreshAll(std::function<void()> refresh);

// Back to the state at program start (the folders, monitor and redraw
// handler included). For tests.
void ResetForTesting();

} // namespace kavio::KavioThemeMng
