// What the parts of FolderViewerMng share among themselves (not for other
// callers): a copy of the registry, its emptying, and the stored form of the
// settings.
#pragma once

#include "runtime/Variant.h"
#include "viewers/ViewerInterfaceIF.h"
#include "viewers/ToolBarStore.h"

#include <vector>

namespace kavio::FolderViewerMng::detail {

// The registered viewers, oldest first, taken under the lock.
std::vector<ViewerRef> RegisteredViewers();
void ClearRegistry();

// The "Class:FolderViewerMng" dictionary of the current settings, in stored
// order.
DictionaryRef SettingsDictionary();
// Reads the settings from a dictionary that passed the tag and version
// tests; a damaged value is logged and its setting kept.
void ReadSettings(const DictionaryRef& stored);
// The settings as at load, and no default window state.
void ResetSettings();
// No pacer and no saved window waiting to be restored.
void ResetStartup();
void SetDefaultViewerStates(const DictionaryRef& states);

// Drops the toolbar store (the next ToolBarDB call makes a new one).
void DropToolBarStore();
// At quit: the store renumbers its item files, then is dropped.
void ReleaseToolBarStore();

} // namespace kavio::FolderViewerMng::detail
