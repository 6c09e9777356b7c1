// AppManagers: the managers' start-up, save and end operations as the
// application object calls them, each under its name ("InitFolderViewerMng",
// "SaveKavioFolderMng"). The application installs the managers that are part
// of the program (InstallDefaults); a manager of a later part installs its
// own operations under the names below when it registers, and until one is
// installed its step is skipped (one developer-log line under "KavioApp").
// Tests install recording fakes.
//
// Start-up: "AppQuitLocker.Init", "InitAppPref", then the manager steps in
// the order of kStartupSteps. Saving at quit: kSaveSteps, then "SaveAppPref".
// Quitting: "TerminateKavioQuickLookMng", "TerminateFolderViewerMng",
// "ThumbnailService.Stop".
//
// The menu commands that show a window or dialog of a later part are
// installed under the item's name ("MAppPref", "ShowCashView",
// "AppleAbout", ...; "UpdatePicEditMenu" rebuilds the Picture menu's lists
// after "MPicPluginCreate"); the application binds those installed before it
// binds its handlers (KavioApplication::_ApplicationAddMenuHandlers), and an
// item nothing serves stays disabled.
//
// Main thread only.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace kavio::AppManagers {

using Operation = std::function<void()>;

// One guarded manager step of start-up: its name (also the end of its guard
// text "App.InitKavio:<name>") and the developer-log line written before it
// (nullptr for none).
struct StartupStep {
    const char* name;
    const char* logLine;
};
inline constexpr StartupStep kStartupSteps[] = {
    {"InitKavioGCDMng", nullptr},
    {"InitKavioFolderMng", nullptr},
    {"InitLabelMenu", nullptr},
    {"InitKavioThemeMng", "初期化：鈴舟サブシステム"},
    {"InitFileInfoMng", nullptr},
    {"InitFInfoViewer", nullptr},
    {"InitPicEditMng", nullptr},
    {"InitRenamerMng", nullptr},
    {"InitFolderViewerMng", "初期化：鈴舟ビューア"},
    {"InitKavioPickupMng", nullptr},
    {"InitPictureViewerSettings", nullptr},
    {"InitSystemReport", "初期化：鈴舟アプリケーション"},
    {"InitVerCheckMng", nullptr},
};

// The saves at quit, in order; the preference file ("SaveAppPref") follows.
inline constexpr const char* kSaveSteps[] = {
    "SaveSystemRepoert",  "SaveVerCheckMng",    "SavePictureViewerSettings",
    "SaveRenamerMng",     "SavePicEditMng",     "SaveKavioPickupMng",
    "SaveHistorySearch",  "SaveFolderViewerMng", "SaveKavioFolderMng",
};

// Installs the operation under the name (names ignore letter case); an empty
// one removes it.
void Set(const QString& name, Operation operation);
bool Has(const QString& name);
// Runs the operation of that name and answers true; false, with nothing
// run, when none is installed. Passes on what the operation raises.
bool Run(const QString& name);

// The picture viewers' close at quit: closes the viewer at the 0-based
// position, letting it ask the user; false when it refused. None installed:
// every viewer counts as closed.
using ViewerCloser = std::function<bool(int64_t index)>;
void SetPictureViewerCloser(ViewerCloser closer);
ViewerCloser PictureViewerCloser();

// The file shown by a picture-viewer window: true with the file when the
// window is one (the file nil when its tab shows none). None installed: no
// window is a picture viewer's.
using WindowFile = std::function<bool(QWidget* window, FolderItem& file)>;
void SetPictureWindowFile(WindowFile fileOf);
WindowFile PictureWindowFile();

// The about window as a splash during a start after another version: shown
// waiting, then told that start-up ended. None installed: no splash.
class Splash {
public:
    virtual ~Splash() = default;
    // lastVersion 0: the first start.
    virtual void ShowWithVerInfo(int64_t lastVersion) = 0;
    virtual void AppInited() = 0;
};
void SetSplash(std::shared_ptr<Splash> splash);
std::shared_ptr<Splash> CurrentSplash();

// The operations of the managers that are part of the program.
void InstallDefaults();
// No operation installed.
void ResetForTesting();

} // namespace kavio::AppManagers
