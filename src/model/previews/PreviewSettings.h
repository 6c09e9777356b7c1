// The folder model's preview settings, as the thumbnail code reads them: kept
// in the application preferences under "Class:KavioFolder" with the keys
// "LoadPreviewWithGCD", "LoadPreviewWithGCDMinSize" and
// "LoadPreviewWithGCDMaxThread". The folder-model settings module owns the
// dictionary and hands it here when it reads or changes it; until then the
// first-start values hold.
//
// Worker threads read these while making previews; the main thread writes
// them. Every value is atomic.
#pragma once

#include "runtime/Variant.h"

#include <cstdint>

namespace kavio::KavioFolderMng {

// The values of a first start.
constexpr bool kDefaultLoadPreviewWithGCD = true;
constexpr int64_t kDefaultLoadPreviewWithGCDMinSize = 32768;
constexpr int64_t kDefaultLoadPreviewWithGCDMaxThread = 8;
// What a stored dictionary without the key gives for the thread count.
constexpr int64_t kStoredDefaultLoadPreviewWithGCDMaxThread = 6;

// Whether thumbnails may be made by the thumbnail service's pool while the
// asking worker waits.
bool LoadPreviewWithGCD();
void SetLoadPreviewWithGCD(bool on);
// The smallest file length in bytes that takes that path; 0 lets every file.
int64_t LoadPreviewWithGCDMinSize();
void SetLoadPreviewWithGCDMinSize(int64_t bytes);
// The number of preview workers of a folder window (used when 1 to 16).
int64_t LoadPreviewWithGCDMaxThread();
void SetLoadPreviewWithGCDMaxThread(int64_t count);

// Takes the three values from the stored "Class:KavioFolder" dictionary (a
// nullptr dictionary gives the first-start values). A dictionary without
// "LoadPreviewWithGCDMinSize" gives 32768 bytes: older settings stored 32
// meaning 32 KiB, which would send every small file to the pool.
void ReadPreviewSettings(const DictionaryRef& classDict);
// Writes the three values into the dictionary.
void WritePreviewSettings(const DictionaryRef& classDict);

} // namespace kavio::KavioFolderMng
