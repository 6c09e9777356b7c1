// KavioFolderMng: the one place that turns a file item into a folder object,
// and the folder model's settings, kept in the application preferences as
// one dictionary under "Class:KavioFolder". The preview settings among them
// live in PreviewSettings.h, read by the preview workers.
//
// Main thread only (the preview settings excepted).
#pragma once

#include "model/KavioFolderLoader.h"
#include "model/previews/PreviewSettings.h"

#include <QtCore/QString>
#include <cstdint>
#include <memory>

namespace kavio {
class KavioFolder;
}

namespace kavio::KavioFolderMng {

// --- settings kept and saved; the preferences window edits them
int64_t PICTResourcePreviewSize();
void SetPICTResourcePreviewSize(int64_t size);
bool ShouldCreatePICTResouce();
void SetShouldCreatePICTResouce(bool on);
bool ShouldCreateResourceForkAutomaticaly();
void SetShouldCreateResourceForkAutomaticaly(bool on);
// The listing filter of folder windows: "recursive", "img", "file",
// "imgAndFolder", "invisible"; anything else is the default filter.
QString LoaderType();
void SetLoaderType(const QString& type);

// The number of preview workers of a folder window:
// LoadPreviewWithGCDMaxThread when it lies in 1 to 16, else 4.
int PreviewWorkerCount();

// Reads the settings from the preferences store. A missing dictionary, one
// without its marker or version, or one written for a newer version is
// ignored as a whole.
void InitKavioFolderMng();
// Writes the settings into the preferences store (not to disk).
void SaveKavioFolderMng();

// A new loader with the filters LoaderType asks for.
KavioFolderLoaderRef NewLoaderForMainView();

// The folder object for the item, the first of these that holds: no item, a
// plain folder on no item; a trash folder of the desktop layout, the trash
// folder (the loader unused); the path "/Volumes", the Computer folder; the
// Desktop, the Desktop folder with the loader's filters; a name ending in
// ".pickup" (any case), a pick-up folder; else a plain folder with the
// loader. A missing item raises NilObjectException.
std::shared_ptr<KavioFolder> NewKavioFolder(const FolderItem& item, KavioFolderLoaderRef loader = nullptr);
// NewKavioFolder with the loader NewLoaderForMainView makes.
std::shared_ptr<KavioFolder> NewKavioFolderForMainView(const FolderItem& item);
// The folder a window opens on: NewKavioFolderForMainView, made on the main
// thread under KavioFolder::OpenedLater (a plain folder, the Desktop, the
// Trash, the Computer or a pick-up list: its disk is asked on a worker, the
// window shows it opening meanwhile). On other threads as
// NewKavioFolderForMainView.
std::shared_ptr<KavioFolder> NewKavioFolderForWindow(const FolderItem& item);

} // namespace kavio::KavioFolderMng
