// PictureViewerSettings: the settings every picture window shares: tabs,
// tab size and limits, undo depth, the size of the next new window, the
// tool bar and guide, and how picture files are read. They live in the
// application preferences as one dictionary under "Class:PVTPref", read once
// at start-up (InitPictureViewerSettings) and written back at quit
// (SavePictureViewerSettings); in between they are plain shared values that
// the picture windows, their statuses and the preferences window read and
// write directly.
//
// Stored form: "Class:PVTPref" (True, the tag), "Version" (102, or the
// larger of 102 and the stored value as a Double once a stored dictionary
// was updated), "CompVersion" (100; an updated dictionary keeps its own),
// then the fourteen settings: ShouldEnableEdit, ShouldEnableOverWriteExifPhoto,
// ShouldHidePanelWhenTabCountIs1, ShouldModifyExif, ShouldUseMultiThread,
// ShouldUseTab, TabSize, MaxTabCountPerWindow, MaxUndoCount (format 100),
// DefaultWindowWidth, DefaultWindowHeight (101), ShouldUseToolbar,
// ShouldUseDefaultOpenAsPicture, ShouldShowGuide (102). A dictionary without
// the tag, or whose "CompVersion" is missing or 103 and above, is not read
// (a newer one is kept and written back into, so its other entries survive).
//
// The undo depth is held to 0 .. 100 whatever is stored or set: it sizes an
// array of steps per open picture.
//
// Threads: the values are atomics (the picture readers ask
// ShouldUseDefaultOpenAsPicture on workers). Init and Save, and the kept
// dictionary, belong to the main thread.
#pragma once

#include "runtime/Variant.h"

#include <cstdint>

namespace kavio::PictureViewerSettings {

// Reads "Class:PVTPref" (see above). A failure stops at the key it met:
// the keys read before keep their stored values, the later ones their
// defaults, and "PVTの初期設定読み込みに失敗しました" is logged under
// "PictureViewerSettings". Never raises.
void InitPictureViewerSettings();
// Writes the settings into the application preferences (in memory). Errors
// reach the caller.
void SavePictureViewerSettings();

bool ShouldEnableEdit();
void SetShouldEnableEdit(bool on);
bool ShouldEnableOverWriteExifPhoto();
void SetShouldEnableOverWriteExifPhoto(bool on);
bool ShouldHidePanelWhenTabCountIs1();
void SetShouldHidePanelWhenTabCountIs1(bool on);
bool ShouldModifyExif();
void SetShouldModifyExif(bool on);
bool ShouldUseMultiThread();
void SetShouldUseMultiThread(bool on);
bool ShouldUseTab();
void SetShouldUseTab(bool on);
// 0: large tabs; any other value: small ones.
int64_t TabSize();
void SetTabSize(int64_t size);
int64_t MaxTabCountPerWindow();
void SetMaxTabCountPerWindow(int64_t count);
// Held to 0 .. 100.
int64_t MaxUndoCount();
void SetMaxUndoCount(int64_t count);
int64_t DefaultWindowWidth();
void SetDefaultWindowWidth(int64_t width);
int64_t DefaultWindowHeight();
void SetDefaultWindowHeight(int64_t height);
bool ShouldUseToolbar();
void SetShouldUseToolbar(bool on);
// Read pictures as stored (the runtime's reader) instead of upright by their
// EXIF orientation. Any thread.
bool ShouldUseDefaultOpenAsPicture();
void SetShouldUseDefaultOpenAsPicture(bool on);
bool ShouldShowGuide();
void SetShouldShowGuide(bool on);

// The stored dictionary found at start-up (only one carrying the tag), kept
// so that the save writes into it; nullptr when none.
DictionaryRef PrefDict();

// Every value back to its state before start-up (all false or 0, no kept
// dictionary). For tests.
void ResetForTesting();

} // namespace kavio::PictureViewerSettings
