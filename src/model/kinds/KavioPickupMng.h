// KavioPickupMng: the settings of pick-up lists and the start-up clean-up of
// the working pick-ups folder (SpFolders::Pickups).
//
// Pick-ups the program makes by itself are kept in the working pick-ups
// folder for AutoSavingTerms days. At every start, the ".pickup" items there
// that were created before that term are deleted or moved to the trash, after
// asking unless OldPickupRemovingMethod says otherwise. Symbolic links are
// taken as themselves (never followed); where the file system keeps no birth
// time, the modification time stands in.
//
// Settings live in the application preferences under "Class:KavioPickupMng".
// Main thread only.
#pragma once

#include "runtime/Clock.h"
#include "runtime/FolderItem.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <functional>

namespace kavio::KavioPickupMng {

// Days a pick-up stays in the working pick-ups folder (7 after Init).
int64_t AutoSavingTerms();
void SetAutoSavingTerms(int64_t days);
// Bit 0 set: expired pick-ups go to the trash, clear: they are deleted. A
// value above 1 removes them without asking.
int64_t OldPickupRemovingMethod();
void SetOldPickupRemovingMethod(int64_t method);
// Whether entries may be dragged out of a pick-up shown in the grid.
bool IsEnablePickupItemDragging();
void SetIsEnablePickupItemDragging(bool enable);

// Sets the start values, reads the stored settings, then cleans up the
// working pick-ups folder. Errors are logged ("ERROR@Init"), never raised.
void InitKavioPickupMng();
// Stores the settings dictionary in the application preferences.
void SaveKavioPickupMng();

// The expired pick-ups of the folder at the time `nowSeconds` (seconds since
// 1970), in listing order. Used by the clean-up.
QList<FolderItem> CollectExpired(const FolderItem& folder, double nowSeconds);
// The explanation of the clean-up question for these items.
QString CleanUpExplanation(const QList<FolderItem>& items);

// Shows the working pick-ups folder to the user before the question (the
// viewer manager registers it at start-up; none shows nothing).
void SetFolderOpener(std::function<void(const FolderItem&)> opener);
// The time source of the clean-up in microseconds since 1970 (nullptr: the
// system's wall clock). For tests.
void SetWallClock(ClockFn clock);

} // namespace kavio::KavioPickupMng
