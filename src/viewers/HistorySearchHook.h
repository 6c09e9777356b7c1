// HistorySearchHook: the one operation of the visited-folder history that the
// folder panels feed (HistorySearch.Add: record a folder as the newest entry,
// an entry with the same path removed first). The history registers it at
// start-up; until then recording a folder does nothing: the panels show
// their folders all the same, and nothing is there to keep the entry. Tests
// register a recorder.
//
// Main thread only; errors of the registered function pass to the caller.
#pragma once

#include "runtime/FolderItem.h"

#include <functional>

namespace kavio::HistorySearchHook {

using AddHook = std::function<void(const FolderItem& item)>;

// An empty function removes the hook.
void SetAddHook(AddHook hook);
// Hands the folder to the registered hook; true when one ran.
bool Add(const FolderItem& item);

} // namespace kavio::HistorySearchHook
