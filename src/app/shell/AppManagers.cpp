#include "app/shell/AppManagers.h"

#include "app/menus/AppLabelMenu.h"
#include "app/menus/PicEditListItems.h"
#include "app/shell/App.h"
#include "app/shell/KavioApplication.h"
#include "core/prefs/AppPref.h"
#include "coreimage/dialogs/RegisterCoreImageDialogs.h"
#include "core/prefs/SpFolders.h"
#include "devtools/WinDebugSandBox.h"
#include "devtools/WinMemChecker.h"
#include "devtools/testbench/TestBenches.h"
#include "export/print/kavioPrintingMng.h"
#include "fileinfo/FileInfoMng.h"
#include "fileinfo/FileInfoViewerMng.h"
#include "folderview/commands/ofi/ViewerOFIHooks.h"
#include "folderview/commands/quicklook/KavioQuickLookMng.h"
#include "folderview/window/FileInfoTarget.h"
#include "model/KavioFolderMng.h"
#include "model/kinds/KavioPickupMng.h"
#include "model/previews/KavioGCDMng.h"
#include "picture/dialogs/PictureEditDialogs.h"
#include "picture/edit/OpenPictureSetting.h"
#include "picture/edit/PicEditMng.h"
#include "picture/edit/WinMPicViewer.h"
#include "picture/viewer/PictureViewers.h"
#include "picture/viewer/WinClipboard.h"
#include "prefs/VerCheckAccess.h"
#include "prefs/WinAppPref.h"
#include "platform/desktop/ThumbnailService.h"
#include "reports/KavioSystemReport.h"
#include "renamer/RenamerUI.h"
#include "renamer/store/RenamerMng.h"
#include "reports/VerCheckMng.h"
#include "reports/WinAboutKavio.h"
#include "slideshow/MivoSlideshowMng.h"
#include "search/HistorySearch.h"
#include "style/KavioThemeMng.h"
#include "tasks/AppQuitLocker.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/PictureViewerSettings.h"
#include "widgets/windows/WindowFront.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <algorithm>
#include <mutex>

namespace kavio::AppManagers {

namespace {

QHash<QString, Operation>& Table() {
    static QHash<QString, Operation> table;
    return table;
}

ViewerCloser& Closer() {
    static ViewerCloser closer;
    return closer;
}

WindowFile& TheWindowFile() {
    static WindowFile fileOf;
    return fileOf;
}

std::shared_ptr<Splash>& TheSplash() {
    static std::shared_ptr<Splash> splash;
    return splash;
}

QString Key(const QString& name) { return name.toCaseFolded(); }

// Whether every window shown has been drawn once: a window's first paint
// comes with its first exposure.
bool ShownWindowsDrawn() {
    const QList<QWindow*> windows = QGuiApplication::topLevelWindows();
    return std::all_of(windows.begin(), windows.end(), [](const QWindow* w) { return !w->isVisible() || w->isExposed(); });
}

// Runs the work in a later turn, once the windows shown so far have been
// drawn: each restored window's first paint then has a turn of its own
// instead of all of them arriving from the window system in one batch
// (four windows' first paints at once held the main thread well over
// 100 ms). A window counts as drawn once it has been exposed at two checks
// in a row: its first paint comes with its first exposure, and the check
// after it leaves the event loop a turn between that paint and the work. A
// window the system does not expose (minimized, on another desktop) is
// waited for 100 ms at most. A quit meanwhile drops the work.
void WhenShownWindowsDrawn(std::function<void()> work, int checks = 0, bool drawnBefore = false) {
    constexpr int kCheckMs = 10, kMaxChecks = 10;
    QTimer::singleShot(checks == 0 ? 0 : kCheckMs, QCoreApplication::instance(),
                       [work = std::move(work), checks, drawnBefore]() mutable {
                           KavioApplication* running = App();
                           if (running && running->QuitRequested()) return;
                           const bool drawn = ShownWindowsDrawn();
                           if (checks < kMaxChecks && !(drawn && drawnBefore)) {
                               WhenShownWindowsDrawn(std::move(work), checks + 1, drawn);
                               return;
                           }
                           work();
                       });
}

// The start-up splash is the shared about box.
class AboutBoxSplash : public Splash {
public:
    void ShowWithVerInfo(int64_t lastVersion) override { WinAboutKavio::Shared()->ShowWithVerInfo(lastVersion); }
    void AppInited() override { WinAboutKavio::Shared()->AppInited(); }
};

} // namespace

void Set(const QString& name, Operation operation) {
    if (operation)
        Table().insert(Key(name), std::move(operation));
    else
        Table().remove(Key(name));
}

bool Has(const QString& name) { return Table().contains(Key(name)); }

bool Run(const QString& name) {
    const auto it = Table().constFind(Key(name));
    if (it == Table().constEnd()) return false;
    // A copy: the operation may install others.
    const Operation operation = it.value();
    operation();
    return true;
}

void SetPictureViewerCloser(ViewerCloser closer) { Closer() = std::move(closer); }
ViewerCloser PictureViewerCloser() { return Closer(); }

void SetPictureWindowFile(WindowFile fileOf) { TheWindowFile() = std::move(fileOf); }
WindowFile PictureWindowFile() { return TheWindowFile(); }

void SetSplash(std::shared_ptr<Splash> splash) { TheSplash() = std::move(splash); }
std::shared_ptr<Splash> CurrentSplash() { return TheSplash(); }

void InstallDefaults() {
    Set(QStringLiteral("AppQuitLocker.Init"), &AppQuitLocker::Init);
    Set(QStringLiteral("InitAppPref"), &AppPref::InitAppPref);
    Set(QStringLiteral("InitKavioGCDMng"), &KavioGCDMng::InitKavioGCDMng);
    Set(QStringLiteral("InitKavioFolderMng"), &KavioFolderMng::InitKavioFolderMng);
    Set(QStringLiteral("InitLabelMenu"), &AppLabelMenu::InitLabelMenu);
    Set(QStringLiteral("InitKavioThemeMng"), &KavioThemeMng::InitKavioThemeMng);
    // The Picture menu's lists are members of the bar's item sets.
    RegisterPicEditListItems();
    // The Core Image filters' setting windows and their edit task.
    RegisterCoreImageDialogs();
    // The edits' settings dialogs.
    RegisterPictureEditDialogs();
    // The default file-information template, compiled and held ready.
    Set(QStringLiteral("InitFileInfoMng"), &FileInfoMng::InitFileInfoMng);
    // The file-information window: it follows the target the folder and
    // picture windows set, and File > Show Info opens and closes it.
    Set(QStringLiteral("InitFInfoViewer"), &FileInfoViewerMng::InitFInfoViewer);
    FileInfoTarget::SetRetargetHook([](const KavioFileRef& file) { FileInfoViewerMng::FInfoViewer_SetTarget(file); });
    // Shown by the command, it becomes the active window.
    ViewerOFIHooks::SetInfoWindowHook([](bool visible) {
        if (visible)
            FileInfoViewerMng::FInfoViewer_ShowFromCommand();
        else
            FileInfoViewerMng::FInfoViewer_SetVisible(false);
    });
    ViewerOFIHooks::SetInfoWindowVisibleHook([] { return FileInfoViewerMng::FInfoViewer_GetVisible(); });
    Set(QStringLiteral("InitPicEditMng"), &PicEditMng::InitPicEditMng);
    Set(QStringLiteral("SavePicEditMng"), &PicEditMng::SavePicEditMng);
    Set(QStringLiteral("UpdatePicEditMenu"), &PicEditMng::UpdateMenu);
    // The developer items of the Option menu: the launcher, with the windows
    // it opens, and the memory monitor.
    TestBenches::Install();
    Set(QStringLiteral("OptionOpenSandbox"), [] {
        WinDebugSandBox* launcher = WinDebugSandBox::Shared();
        WindowFront::ShowInFront(launcher);
    });
    Set(QStringLiteral("ShowMemWin"), [] {
        WinMemChecker* monitor = WinMemChecker::Shared();
        WindowFront::ShowInFront(monitor);
    });
    Set(QStringLiteral("ShowCashView"), [] {
        WinMPicViewer* monitor = WinMPicViewer::Shared();
        monitor->show();
        monitor->raise();
    });
    // The batch renamer: its library file, its windows and its folder command.
    RenamerUI::Register();
    Set(QStringLiteral("InitRenamerMng"), &RenamerMng::InitRenamerMng);
    Set(QStringLiteral("SaveRenamerMng"), &RenamerMng::SaveRenamerMng);
    Set(QStringLiteral("InitFolderViewerMng"), [] {
        KavioApplication* app = App();
        // With the event loop running, each saved window comes back in a
        // turn of its own once the ones before it have been drawn (a quit
        // meanwhile keeps the rest saved).
        if (app && QCoreApplication::instance())
            FolderViewerMng::SetRestorePacer(
                [](std::function<void()> work) { WhenShownWindowsDrawn(std::move(work)); });
        FolderViewerMng::InitFolderViewerMng(!(app && app->GetStartOptions().namesDocuments));
    });
    Set(QStringLiteral("InitKavioPickupMng"), &KavioPickupMng::InitKavioPickupMng);
    // Picture viewers: the registry makes them, the dispatcher and the menus
    // reach them, quitting closes them (asking), and a picture window's file
    // counts as the active file.
    PictureViewers::Install();
    SetPictureViewerCloser([](int64_t index) {
        const PictureViewerRef viewer = PictureViewerMng::GetViewerAtIndex(index);
        return !viewer || viewer->Close(true);
    });
    SetPictureWindowFile([](QWidget* window, FolderItem& file) {
        const PictureViewerRef viewer = PictureViewerMng::GetViewerFromWindow(window);
        if (!viewer) return false;
        // As the window last saw it: a disk that does not answer holds no
        // script and no close of the window. A file seen gone counts as none.
        const KavioFileRef shown = viewer->File();
        file = shown && shown->LastKnownExists() ? shown->LastKnownFolderItem() : FolderItem();
        return true;
    });
    // Edit > Clipboard Editor: the clipboard viewer, made when none is open.
    Set(QStringLiteral("EditClipBoard"), [] {
        WinClipboard* window = WinClipboard::Shared();
        WindowFront::ShowInFront(window);
    });
    Set(QStringLiteral("InitPictureViewerSettings"), &PictureViewerSettings::InitPictureViewerSettings);
    Set(QStringLiteral("SavePictureViewerSettings"), &PictureViewerSettings::SavePictureViewerSettings);
    // Picture editing reads files as the picture viewers do.
    OpenPictureSetting::SetShouldUseDefaultOpenAsPictureProvider(
        &PictureViewerSettings::ShouldUseDefaultOpenAsPicture);
    Set(QStringLiteral("SlidePrefe"), [] { MivoSlideshowMng::OpenSettingWindow(); });
    // Edit > Preferences: the one preferences window, built or brought forward.
    Set(QStringLiteral("MAppPref"), [] {
        WinAppPref* window = WinAppPref::Shared();
        WindowFront::ShowInFront(window);
    });
    // Reports: the error report after an exception nothing caught, and the
    // Help menu's comment window.
    KavioSystemReport::InstallHooks();
    Set(QStringLiteral("InitSystemReport"), &KavioSystemReport::InitSystemReport);
    Set(QStringLiteral("SaveSystemRepoert"), [] { KavioSystemReport::SaveSystemRepoert(false); });
    Set(QStringLiteral("HelpSendComment"), &KavioSystemReport::OpenCommentWindow);
    // The about box: Help > About, and the splash of a start after an update.
    Set(QStringLiteral("AppleAbout"), [] { WinAboutKavio::Shared()->ShowAsNormalAbout(); });
    SetSplash(std::make_shared<AboutBoxSplash>());
    // File > Page Setup: the shared printer setup.
    Set(QStringLiteral("FilePaper"), [] { kavioPrintingMng::OpenPrinterSetup(); });

    // The version check: its settings, the automatic check 10 s after
    // start-up, and Help > Check for Updates.
    Set(QStringLiteral("InitVerCheckMng"), &VerCheckMng::InitVerCheckMng);
    Set(QStringLiteral("SaveVerCheckMng"), &VerCheckMng::SaveVerCheckMng);
    Set(QStringLiteral("AppleVerCheck"), [] { VerCheckMng::CheckNow(true, true); });
    // The preferences window's version-check group reads and sets the
    // interval and checks now through the module.
    VerCheckAccess::Install({[] { return VerCheckMng::CheckIntervalDay(); },
                             [](int64_t days) { VerCheckMng::SetCheckIntervalDay(days); },
                             [] { return VerCheckMng::LastCheckDate().value_or(0.0); },
                             [](bool interactive, bool showProgress) { VerCheckMng::CheckNow(interactive, showProgress); }});
    VerCheckMng::SetCheckedDateListener([] { VerCheckAccess::LastCheckChanged(); });

    Set(QStringLiteral("SaveKavioPickupMng"), &KavioPickupMng::SaveKavioPickupMng);
    Set(QStringLiteral("SaveHistorySearch"), [] { HistorySearch::SaveHistorySearch(); });
    // Go > Go to Folder without a folder window: the modal dialog, from the
    // home folder; the chosen folder opens in a new folder window.
    Set(QStringLiteral("ViewGoFolder"), [] {
        const FolderItem chosen =
            HistorySearch::OpenSelector(QString(), nullptr, FolderItem(SpFolders::HomeFolder()));
        if (!chosen.IsNull()) FolderViewerMng::OpenNewFolderViewer(chosen);
    });
    Set(QStringLiteral("SaveFolderViewerMng"), &FolderViewerMng::SaveFolderViewerMng);
    Set(QStringLiteral("SaveKavioFolderMng"), &KavioFolderMng::SaveKavioFolderMng);
    Set(QStringLiteral("SaveAppPref"), [] { AppPref::SaveAppPref(); });

    Set(QStringLiteral("TerminateKavioQuickLookMng"), &KavioQuickLookMng::TerminateKavioQuickLookMng);
    Set(QStringLiteral("TerminateFolderViewerMng"), &FolderViewerMng::TerminateFolderViewerMng);
    // The quit stops the thumbnails and goes on: a thread a disk holds in a
    // read is joined only as the process ends (Qt's last routines, once the
    // windows are gone, the settings written and the single-instance socket
    // and lock let go), so it holds no window and no new start.
    Set(QStringLiteral("ThumbnailService.Stop"), [] {
        ThumbnailService::Shared().Stop();
        static std::once_flag joinAtEnd;
        std::call_once(joinAtEnd, [] { qAddPostRoutine([] { ThumbnailService::Shared().Shutdown(); }); });
    });
}

void ResetForTesting() {
    Table().clear();
    Closer() = nullptr;
    TheSplash() = nullptr;
    TheWindowFile() = nullptr;
}

} // namespace kavio::AppManagers
