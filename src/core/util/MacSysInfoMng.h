// MacSysInfoMng: a few facts about the running system, each kept for the rest
// of the run: the colours and names of the file labels by number, the system
// version as a short text, and two questions older code asks about the
// system's generation.
//
// On Linux the labels come from the program's own fixed table: number 0 is
// "no label", 1 to 7 the seven colours (gray, green, purple, blue, yellow,
// red, orange), with their names from the message catalogue in the user's
// language.
#pragma once

#include "runtime/Variant.h"

#include <QtCore/QString>
#include <cstdint>

namespace kavio::MacSysInfoMng {

// The colour of label `index` (0 none, 1 to 7); black outside the table.
Color MacSys_GetLabelColorAtIndex(int64_t index);
// The name of label `index` in the user's language; empty outside the table.
QString MacSys_GetLabelStrAtIndex(int64_t index);
// The running system's name and version with its kernel's, e.g.
// "Debian GNU/Linux 12 (bookworm) (linux 6.1.0)"; empty when the system does
// not tell (asked again on the next call).
QString MacSys_GetSysVersion();
// Whether the system is a current one rather than one before the modern
// generation: always true here, so callers take their current code paths
// (long file names, window-modal sheets).
bool MacSys_IsRunningOnMacOSX();
// Whether the system has the facilities of the newer generation (bookmarks,
// the mounted-volume list): always true here.
bool MacSys_IsOS10_6After();

} // namespace kavio::MacSysInfoMng
