// ViewerOFIHooks: the services of later parts that the folder-window
// commands call: the rename sheet, the icon maker, the slideshow, the
// go-to-folder dialog, the file-information window and the exporter's
// settings dialog. The parts that provide them register them at start-up;
// tests register fakes.
//
// Until a hook is registered a call through it is logged under
// "ViewerOptionalFuncsInterface" and answers "not done" (false, nullptr or
// the nil item), with two exceptions: without a settings dialog the
// exporter's settings count as confirmed unchanged, so Paste Special writes
// with its stored settings; and the file-information window's visibility,
// asked by every menu pass, answers hidden without a log line.
//
// Main thread only. Errors of a hook pass to the caller.
#pragma once

#include "model/KFList.h"
#include "model/KavioFile.h"
#include "model/KavioFolder.h"
#include "runtime/FolderItem.h"
#include "runtime/Picture.h"
#include "tasks/Task.h"

#include <QtCore/QString>
#include <functional>
#include <vector>

class QWidget;

namespace kavio {
class KavioGraphicsExporter;
}

namespace kavio::ViewerOFIHooks {

// Opens the rename sheet over the window for the file, headed by the text
// (empty: the default heading).
using RenameSheetHook = std::function<void(QWidget* window, const KavioFileRef& file, const QString& text)>;
// Shows the icon maker over the window for the files and answers the task
// that makes their icons with the chosen settings; nullptr when cancelled.
using IconMakerHook = std::function<TaskRef(QWidget* window, const std::vector<KavioFileRef>& files)>;
// Starts a slideshow of the folder from its first selected item on.
using SlideshowHook = std::function<void(const KavioFolderRef& folder)>;
// Starts a slideshow of the list from its first file on (a picture window's
// tabs).
using SlideshowListHook = std::function<void(const KFListRef& files)>;
// Asks for a folder, starting with the text, relative paths taken from base;
// the nil item when cancelled.
using GoFolderHook = std::function<FolderItem(const QString& text, QWidget* window, const FolderItem& base)>;
// Shows (true) or hides (false) the file-information window.
using InfoWindowHook = std::function<void(bool visible)>;
// Whether the file-information window is shown.
using InfoWindowVisibleHook = std::function<bool()>;
// Shows the exporter's settings dialog for the picture within the window;
// true when confirmed (the exporter then holds the chosen settings).
using ExportSettingsHook =
    std::function<bool(KavioGraphicsExporter& exporter, const Picture& picture, QWidget* window)>;

// An empty function removes the hook.
void SetRenameSheetHook(RenameSheetHook hook);
void SetIconMakerHook(IconMakerHook hook);
void SetSlideshowHook(SlideshowHook hook);
void SetSlideshowListHook(SlideshowListHook hook);
void SetGoFolderHook(GoFolderHook hook);
void SetInfoWindowHook(InfoWindowHook hook);
void SetInfoWindowVisibleHook(InfoWindowVisibleHook hook);
void SetExportSettingsHook(ExportSettingsHook hook);

// Whether a service is there (the menu pass disables what is not).
bool HasRenameSheet();
bool HasIconMaker();
bool HasSlideshow();
bool HasSlideshowList();
bool HasGoFolder();
bool HasInfoWindow();

// Calls through the hooks. True (or the hook's answer) when a hook ran.
bool OpenRenameSheet(QWidget* window, const KavioFileRef& file, const QString& text);
// `ran` receives whether a hook ran.
TaskRef RequestIconTask(QWidget* window, const std::vector<KavioFileRef>& files, bool* ran);
bool OpenSlideshow(const KavioFolderRef& folder);
bool OpenSlideshowList(const KFListRef& files);
FolderItem OpenFolderSelector(const QString& text, QWidget* window, const FolderItem& base);
bool SetInfoWindowVisible(bool visible);
// The hook's answer; false (hidden) while none is registered.
bool IsInfoWindowVisible();
bool RequestExportSettings(KavioGraphicsExporter& exporter, const Picture& picture, QWidget* window);

// Removes every hook (tests).
void ClearAll();

} // namespace kavio::ViewerOFIHooks
