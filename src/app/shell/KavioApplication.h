// KavioApplication: the program's application object (App()).
//
// Made once by main before anything else; its constructor is the early
// start-up: the program's links between its parts (folder windows, the
// toolbar store, the archivable classes, the image-file test of the type
// table, the shared background manager, the theme's redraw), the one menu
// bar and the application's menu handlers. Event_Open, once the event loop
// runs, is the program's own initialisation (InitKavio): each manager's step
// in a fixed order, each guarded, and at its end the object counts as
// initialised (PrIsInited), whatever happened.
//
// Quitting has one path on Linux, RequestQuit: File > Quit, closing the last
// folder or picture window (before that window goes, so it is restored next
// time, whether its close button or File > Close closed it; tool, progress
// and developer windows do not keep the program running), the session's end
// and SIGTERM / SIGINT all run Event_CancelClose (the windows with unsaved
// work asked, the picture viewers close, the managers save) and Event_Close
// (running scripts stopped, the end of the managers, the wait for quit
// locks, which work in progress holds), then leave the event loop with exit
// code 0. The program counts as quitting (AppQuitting) from the start of the
// quit until it ends or is cancelled. Before PrIsInited nothing is saved and
// nothing is waited for.
//
// No exception escapes an event handler into the event loop: notify hands it
// to the error report (Event_UnhandledException) and the program goes on or
// quits as the user chooses.
//
// Main thread only.
#pragma once

#include "core/lists/FList.h"
#include "runtime/Clock.h"
#include "runtime/FolderItem.h"
#include "tasks/TaskMng.h"

#include <QtCore/QStringList>
#include <QtWidgets/QApplication>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace kavio {

class KeyState;
class SettingsSaveRound;

class KavioApplication : public QApplication {
    Q_OBJECT
public:
    KavioApplication(int& argc, char** argv);
    ~KavioApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // ---- events
    // The application became active: IsActive; once initialised, a folder
    // window on the home folder when the program has no window at all.
    void Event_Activate();
    void Event_Deactivate();
    // Another start without documents: the front window comes forward; with
    // none, once initialised, a folder window on the home folder.
    void ComeForward();
    // Opens the item in the viewer that suits it (KavioViewersMng, which
    // looks at it on a worker); a folder that a folder window shows already
    // brings that window forward instead. `done` runs on the main thread once
    // the item is handled.
    void Event_OpenDocument(const FolderItem& item, std::function<void()> done = {});
    // The command line's documents, once the last session's windows are back:
    // each opens as Event_OpenDocument does, in a turn of the event loop of
    // its own. When no folder window came back and none of the documents
    // opened one, the home folder's window opens, as on a start without
    // documents; while a disk keeps their looks waiting past
    // kStartDocumentsWaitMs, it opens meanwhile.
    void OpenStartDocuments(const QList<FolderItem>& documents);
    static constexpr int kStartDocumentsWaitMs = 1000;
    // True cancels the quit: a window with unsaved work was answered Cancel
    // (UnsavedWorkWindows) or a picture viewer refused to close. Otherwise
    // the managers have saved (SaveKavio) and false lets the quit go on.
    bool Event_CancelClose();
    // The end of the managers and the wait for quit locks (QuitKavio).
    void Event_Close();
    // The error report of an exception nothing caught (ErrMng::Error).
    bool Event_UnhandledException(const std::exception& e);
    // Runs InitKavio; passes on what escapes it.
    void Event_Open();
    void Event_AppearanceChanged();

    // ---- operations
    // The shared background task manager: one worker at priority 5 with its
    // progress window, made on the first call.
    std::shared_ptr<TaskMng> BackGround();
    bool States_IsApplicationActive() const { return IsActive; }
    // Logs "アプリケーションを強制的に再描画します" and redraws every viewer.
    void RefreshAll();
    // major x 100 + minor x 10 + fix level of the application's version.
    int64_t VersionNum() const;
    // The start-up sequence (see the file comment). Called by Event_Open.
    void InitKavio();
    // The settings migrations of a start after the version `lastVersion`.
    void OnVersionUp(int64_t lastVersion);
    // The start-up options (WinKavioOpeningOption) and their choice: true when
    // the program quits (nothing saved), false when start-up goes on.
    bool RunOpeningOption();
    // Whether a start-up option ended the program.
    bool QuitRequested() const { return quitRequested_; }
    // The label menu's names and colours.
    void InitLabelMenu();
    // The managers' saves, each guarded, then the preference file.
    void SaveKavio();
    // Running scripts stopped (ScriptRuns::EndAll), the end of the
    // managers, then the wait for quit locks: at most 8000 ms,
    // polled every 10 ms through a local event loop (work handed to the main
    // thread goes on meanwhile).
    void QuitKavio();

    // The window that menu commands act on: the front window, floating
    // windows (tool palettes, the information window, the slideshow's panel)
    // passed over unless they take part in the menus. A window in front
    // without commands of its own (the compile-error list, the graphics test
    // window) is still the front window: its menu commands are the
    // application's, and they never reach a window behind it.
    static QWidget* FrontCommandWindow();

    // The front document window: the first window from the front that is
    // neither floating (a tool window, passed over) nor modal (a dialog or
    // box, which ends the search with nullptr).
    QWidget* GetActiveDocumentWindow();
    // The items the front document window shows: a folder window's
    // selection in order, else its folder; a picture viewer's file. An empty
    // list for no document window; nullptr, logged, after an error.
    FListRef GetActiveFiles();
    // Always nullptr.
    std::nullptr_t GetActiveImg() const { return nullptr; }

    // ---- the application's menu commands (bound by item name)
    bool _FileNew_Action();
    // Closes the window in front when it has no close command of its own;
    // false when there is none or it has one (which has already run).
    bool _FileClose_Action();
    bool _FileNewPick_Action();
    bool _ViewGoHome_Action();
    bool _ViewPickupFolder_Action();
    bool _ViewDesktop_Action();
    bool _WindowShowAll_Action();
    bool _ShowLog_Action();
    bool _ViewComputer_Action();
    bool _ViewFavoriteFolder_Action();
    bool _ViewCustomiseToolBar_Action();
    bool _MPicPluginCreate_Action();
    bool _MPicPluginFolder_Action();
    bool _OptionOpenKavioLib_Action();
    bool _HelpShowWeb_Action();
    bool _ViewGoTrash_Action();

    // The one quit path (see the file comment). False when the quit was
    // cancelled; otherwise the event loop has been told to exit with 0.
    bool RequestQuit();

    // The runtime's count of live objects (RuntimeStats).
    static int64_t ObjectCount();

    // ---- start-up options from the command line (main)
    struct StartOptions {
        bool showOptions = false; // the start-up options dialog first
        bool debugLog = false;    // the developer log on
        // The command line names documents: the home window, when none of
        // the last run's is restored, is OpenStartDocuments' to open.
        bool namesDocuments = false;
    };
    void SetStartOptions(const StartOptions& options) { options_ = options; }
    const StartOptions& GetStartOptions() const { return options_; }

    // ---- links for tests
    // The key state read at start-up; nullptr restores the system's.
    void SetKeyState(std::shared_ptr<const KeyState> keys);
    // The clock of the quit-lock wait; empty restores the system's.
    void SetClock(ClockFn clock);
    // One pass of the quit-lock wait, given the milliseconds to wait; empty
    // restores the local event loop.
    void SetWaitStep(std::function<void(int ms)> step);
    // The choice of the start-up options in place of the dialog; empty
    // restores the dialog.
    void SetOpeningOptionChooser(std::function<int64_t()> chooser) { openingChooser_ = std::move(chooser); }
    // The exit of the event loop after a quit; empty restores QApplication::exit.
    void SetExit(std::function<void(int code)> exit);
    // Back to a new object's state: not initialised, no quit running, no
    // start-up options, the system's key state, clock, wait and exit; scripts
    // may run again.
    void ResetForTesting();

    // Set when InitKavio ends, also when an exception escaped from it.
    bool PrIsInited = false;
    bool IsActive = false;

    // Binds the application's menu handlers by item name, in the order of
    // the command table; a command of a later part only once installed
    // (AppManagers). Running it again binds what was installed since.
    void _ApplicationAddMenuHandlers();

private:
    bool IsOptionHeldAtLaunch() const;
    bool IsSpaceHeldAtLaunch() const;
    void QuitAtStartUp();
    // One guarded step: its exception is logged under the guard text.
    void RunGuardedStep(const QString& guardText, const QString& name);
    void WaitForQuitLocks();
    // Runs the quit path when the window being closed is the program's last.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Folder and picture windows: the ones that keep the program running
    // (tool, progress and developer windows do not).
    static bool IsDocumentWindow(QWidget* window);
    // The window is a document window and no other is open (or being made).
    static bool IsLastDocumentWindow(QWidget* window);
    // The window closes: the quit path first when it is the last document
    // window. False when the quit was cancelled (the window stays).
    bool ClosingWindow(QWidget* window);

    std::shared_ptr<TaskMng> bgTaskMng_;
    StartOptions options_;
    std::shared_ptr<const KeyState> keys_;
    ClockFn clock_;
    std::function<void(int)> waitStep_;
    std::function<void(int)> exit_;
    std::function<int64_t()> openingChooser_;
    bool quitting_ = false;
    bool quitRequested_ = false;
    // The settings saves of a running quit, from the managers' saves to the
    // end of the managers: the files not saved are told once, at its end.
    std::unique_ptr<SettingsSaveRound> saveRound_;
};

} // namespace kavio
