#include "app/shell/KavioApplication.h"

#include "app/menus/AppLabelMenu.h"
#include "app/menus/AppMenuEnabling.h"
#include "app/menus/Menu.h"
#include "app/shell/AppManagers.h"
#include "app/shell/QuitKey.h"
#include "runtime/AppQuitting.h"
#include "runtime/FileChooser.h"
#include "runtime/PlainText.h"
#include "runtime/RuntimeStats.h"
#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/input/KeyState.h"
#include "core/prefs/AppPref.h"
#include "core/prefs/SettingsSaveRound.h"
#include "core/util/AppVersion.h"
#include "export/settings/WinKavioGraphicsExporterSettimgsWithResizer.h"
#include "export/types/DefaultFileTypes.h"
#include "export/types/FileTypeMng.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "fileops/FNameEditor.h"
#include "fileops/FileOps.h"
#include "fileops/icons/TMakeIcon.h"
#include "fileops/icons/WinCreateIcon.h"
#include "fileops/openwith/OpenApp.h"
#include "folderview/commands/ViewerInterface.h"
#include "folderview/commands/ofi/ViewerOFIHooks.h"
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"
#include "folderview/panels/KavioFileView.h"
#include "folderview/tabs/MivoTabDragging.h"
#include "folderview/toolbar/ToolBarSetup.h"
#include "folderview/window/WinTabFolderView.h"
#include "model/ModelBackground.h"
#include "messages/MC.h"
#include "model/ModelClasses.h"
#include "runtime/menus/MenuWindow.h"
#include "slideshow/MivoSlideshowMng.h"
#include "runtime/menus/Menus.h"
#include "scripting/KavioScriptWindow.h"
#include "scripting/ScriptRuns.h"
#include "scripting/ScriptingSetup.h"
#include "scripting/plugins/KSGraphicsPluginMng.h"
#include "scripting/plugins/PluginsSetup.h"
#include "style/KavioThemeMng.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/PictureViewerAccess.h"
#include "search/HistorySearch.h"
#include "viewers/HistorySearchHook.h"
#include "viewers/KavioViewersHooks.h"
#include "viewers/KavioViewersMng.h"
#include "widgets/windows/ModalWindows.h"
#include "widgets/windows/WindowFront.h"
#include "widgets/windows/WindowList.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QSessionManager>
#include <QtWidgets/QMenu>

namespace kavio {

namespace {
const QString kSenderStart = QStringLiteral("KavioApp");

// The Recent Folders menu reads the folder history.
class RecentFoldersSource : public KavioViewersHooks::HistorySource {
public:
    int64_t Count() override { return HistorySearch::Count(); }
    QByteArray GetPathAtIndex(int64_t index) override { return HistorySearch::GetPathAtIndex(index); }
};
} // namespace

KavioApplication::KavioApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("kavio"));
    setApplicationVersion(AppVersion::ShortVersion());
    // Quitting is the program's own path (RequestQuit), run before the last
    // window goes.
    setQuitOnLastWindowClosed(false);
    installEventFilter(this);
    // Qt's own message boxes (its file dialog's questions) show a name as
    // written, as the program's own do.
    PlainText::KeepMessageBoxesPlain();
    // The choosers say "Loading..." in the user's language.
    FileChooser::SetLoadingText([] { return MC::Loading_r(); });
    // The archivable classes and the folder objects of the fixed locations.
    ModelClasses::RegisterArchiveClasses();
    ModelClasses::RegisterFolderObjectMaker();
    // The file operations' archivable tasks, and the copy-and-move service
    // through which the folders take the items dropped on them.
    FileOps::Init();
    // The named file types that the choosers filter by ("PlanePref", ...).
    DefaultFileTypes::_Initialize();
    // The file services below ask the type table whether a file is a picture.
    FileTypeMng::InstallImageFileTest();
    // The file model's background work goes to the application's manager.
    ModelBackground::SetBackGround(BackGround());
    // A theme change redraws every viewer.
    KavioThemeMng::SetRefreshAll([this] { RefreshAll(); });
    AppManagers::InstallDefaults();
    // The session's end quits the normal way; a refusal keeps the session.
    connect(this, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (!RequestQuit()) manager.cancel();
    });
    connect(this, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            Event_Activate();
        else if (IsActive)
            Event_Deactivate();
    });
    // The front-to-back order of the windows is followed from the first one on.
    WindowList::Install();
    // A window the program closes itself (File > Close, the last tab torn
    // off) runs the quit path first when it is the last one.
    WindowList::SetCloseRule([this](QWidget* window) { return ClosingWindow(window); });
    // Every tab bar's drags are carried by a floating tab window.
    MivoTabDragging::Register();
    // The folder windows' toolbar store is the item store of the toolbar.
    ToolBarSetup::RegisterToolBarDBMaker();
    // Menu commands and enabling go to the window in front (see
    // FrontCommandWindow); the enabling pass runs before shortcuts are
    // matched; the viewer menus are the bar's submenus.
    Menus::SetFrontWindowSource(&FrontCommandWindow);
    Menus::InstallShortcutPass();
    // The quit key also where a modal dialog keeps the menu bar's keys out.
    QuitKey::Install();
    // No modal window stays minimized while it holds the program.
    ModalWindows::Install();
    // The application's own share of every enabling pass.
    AppMenuEnabling::Install();
    // The script contexts, the toolbar's script runner and the scripting
    // commands, before the handlers bind.
    ScriptingSetup::Install();
    // The graphics plug-ins' edit task behind the Picture menu's plug-in list.
    PluginsSetup::Install();
    // Writing plug-ins: a new one from the template, or an existing one.
    AppManagers::Set(QStringLiteral("MPicPluginCreate"), &KSGraphicsPluginMng::CreateNewPlugin);
    AppManagers::Set(QStringLiteral("MPicPluginEdit"), [] { KSGraphicsPluginMng::OpenPlugInToEdit(FolderItem()); });
    AppManagers::Set(QStringLiteral("OptionKavioScript"), [] {
        WindowFront::ShowInFront(KavioScriptWindow::Shared());
    });
    // The one menu bar and the application's commands.
    Menu::Instance();
    _ApplicationAddMenuHandlers();
    KavioViewersHooks::SetMenuFinder([](const QString& name) -> QMenu* {
        MenuItem* item = Menus::Item(name);
        return item ? item->Submenu() : nullptr;
    });
    // Files no viewer of ours opens are offered to other applications.
    KavioViewersHooks::SetOpenWithPromptHook(OpenApp::PrepareOpenWithPrompt);
    // Documents handed to the application open in the viewer that suits them.
    KavioViewersHooks::SetOpenDocumentHook([](const FolderItem& item) { KavioViewersMng::OpenFolderItem(item); });
    // Every folder a panel shows goes into the folder history, which the
    // Recent Folders menu lists.
    HistorySearchHook::SetAddHook([](const FolderItem& item) { HistorySearch::Add(item); });
    KavioViewersHooks::SetHistorySource(std::make_shared<RecentFoldersSource>());
    // A folder window's Go to Folder asks with the go-to-folder sheet.
    ViewerOFIHooks::SetGoFolderHook([](const QString& text, QWidget* window, const FolderItem& base) {
        return HistorySearch::OpenSelector(text, window, base);
    });
    // Every file's cell is the grid's drawn cell.
    KavioFileView::RegisterFactory();
    // New folder viewers are ViewerInterface controllers.
    ViewerInterface::RegisterMaker();
    // Their windows are tabbed folder windows.
    WinTabFolderView::RegisterMaker();
    // The viewer side and the panels open and rename through the commands.
    ViewerOptionalFuncsInterface::RegisterHooks();
    // Renaming one item opens the rename sheet; the caller's text is its
    // heading.
    ViewerOFIHooks::SetRenameSheetHook([](QWidget* window, const KavioFileRef& file, const QString& text) {
        FNameEditor::OpenEditor(window, file, text);
    });
    // Making icons asks for the settings first; the task uses the maker the
    // window edited.
    ViewerOFIHooks::SetIconMakerHook([](QWidget* window, const std::vector<KavioFileRef>& files) -> TaskRef {
        WinCreateIcon dialog(window);
        IconMakerRef maker = dialog.ShowWithParentAndFiles(window, files, nullptr);
        if (!maker) return nullptr;
        return std::make_shared<TMakeIcon>(files, std::move(maker));
    });
    // Options > Start Slideshow plays the folder from its first selected
    // picture on.
    ViewerOFIHooks::SetSlideshowHook([](const KavioFolderRef& folder) { MivoSlideshowMng::OpenSlideshow(folder); });
    // A picture window's slideshow plays its tabs' files from the first tab on.
    ViewerOFIHooks::SetSlideshowListHook([](const KFListRef& files) { MivoSlideshowMng::OpenSlideshow(files); });
    // Every picture writer's settings come from one dialog: Paste Special,
    // the conversions, the save tasks and the picture viewer reach it.
    KavioGraphicsExporter::SetSettingsRequester(&WinKavioGraphicsExporterSettimgsWithResizer::RequestSettings);
    ViewerOFIHooks::SetExportSettingsHook([](KavioGraphicsExporter& exporter, const Picture& sample, QWidget* window) {
        return exporter.RequestSettings(sample, window);
    });
}

QWidget* KavioApplication::FrontCommandWindow() {
    for (QWidget* window : WindowList::FrontToBack()) {
        if (MenuWindow::Find(window) || window->windowType() != Qt::Tool) return window;
    }
    return nullptr;
}

KavioApplication::~KavioApplication() {
    removeEventFilter(this);
    WindowList::SetCloseRule(nullptr);
    HistorySearchHook::SetAddHook(nullptr);
    KavioViewersHooks::SetHistorySource(nullptr);
    ViewerOFIHooks::SetGoFolderHook(nullptr);
    ModelBackground::SetBackGround(nullptr);
    KavioThemeMng::SetRefreshAll(nullptr);
    KavioGraphicsExporter::SetSettingsRequester(nullptr);
}

void KavioApplication::InitLabelMenu() { AppLabelMenu::InitLabelMenu(); }

void KavioApplication::Event_Activate() {
    IsActive = true;
    if (!PrIsInited) return;
    if (FolderViewerMng::ViewerMng_CountViewer() != 0 || !WindowList::FrontToBack().isEmpty()) return;
    FolderViewerMng::OpenNewFolderViewer(FolderViewerMng::ViewerMng_HomeFolder());
}

void KavioApplication::ComeForward() {
    if (QWidget* front = WindowList::FrontWindow()) {
        WindowFront::ShowInFront(front);
    } else if (PrIsInited) {
        FolderViewerMng::OpenNewFolderViewer(FolderViewerMng::ViewerMng_HomeFolder());
    }
}

void KavioApplication::Event_Deactivate() { IsActive = false; }

void KavioApplication::Event_OpenDocument(const FolderItem& item, std::function<void()> done) {
    // A folder a window shows already (one the last session left, one an
    // earlier start opened) comes forward in that window: starting on it
    // again adds no window, and no window more to the saved ones.
    if (const ViewerRef shown = FolderViewerMng::ViewerMng_GetViewerFromFolder(item)) {
        if (QWidget* window = shown->ViewerWindow()) {
            WindowFront::ShowInFront(window);
            if (done) done();
            return;
        }
    }
    KavioViewersMng::OpenFolderItem(item, [done = std::move(done)](int64_t) {
        if (done) done();
    });
}

void KavioApplication::OpenStartDocuments(const QList<FolderItem>& documents) {
    if (documents.isEmpty()) return;
    struct Start {
        qsizetype left = 0;
        bool homeDecided = false;
    };
    const auto start = std::make_shared<Start>();
    start->left = documents.size();
    const bool restored = FolderViewerMng::ViewerMng_CountViewer() > 0;
    const auto homeUnlessAFolderWindow = [this, start] {
        if (start->homeDecided || QuitRequested()) return;
        start->homeDecided = true;
        if (FolderViewerMng::ViewerMng_CountViewer() == 0)
            FolderViewerMng::OpenNewFolderViewer(FolderViewerMng::ViewerMng_HomeFolder());
    };
    for (const FolderItem& item : documents)
        QTimer::singleShot(0, this, [this, item, start, restored, homeUnlessAFolderWindow] {
            if (QuitRequested()) return;
            Event_OpenDocument(item, [start, restored, homeUnlessAFolderWindow] {
                if (--start->left == 0 && !restored) homeUnlessAFolderWindow();
            });
        });
    // A disk that does not answer keeps its document's look waiting: the
    // start shows its window meanwhile.
    if (!restored)
        QTimer::singleShot(kStartDocumentsWaitMs, this, [start, homeUnlessAFolderWindow] {
            if (start->left > 0) homeUnlessAFolderWindow();
        });
}

bool KavioApplication::Event_UnhandledException(const std::exception& e) { return ErrMng::Error(e); }

void KavioApplication::Event_Open() { InitKavio(); }

void KavioApplication::Event_AppearanceChanged() { KavioThemeMng::OnOSAppearanceChanged(); }

std::shared_ptr<TaskMng> KavioApplication::BackGround() {
    if (!bgTaskMng_) {
        bgTaskMng_ = TaskMng::Create(1, 5);
        bgTaskMng_->SetShouldShowTaskViewer(true);
    }
    return bgTaskMng_;
}

void KavioApplication::RefreshAll() {
    LogMng::AddToLog(kSenderStart, QStringLiteral("アプリケーションを強制的に再描画します"));
    KavioViewersMng::RefreshAllViewers();
    PictureViewerAccess::RefreshAllPictureViewer();
}

int64_t KavioApplication::VersionNum() const { return AppPref::VersionNum(); }

void KavioApplication::SetKeyState(std::shared_ptr<const KeyState> keys) { keys_ = std::move(keys); }
void KavioApplication::SetClock(ClockFn clock) { clock_ = std::move(clock); }
void KavioApplication::SetWaitStep(std::function<void(int)> step) { waitStep_ = std::move(step); }
void KavioApplication::SetExit(std::function<void(int)> exit) { exit_ = std::move(exit); }

void KavioApplication::ResetForTesting() {
    saveRound_.reset();
    PrIsInited = false;
    IsActive = false;
    quitting_ = false;
    AppQuitting::SetQuitting(false);
    quitRequested_ = false;
    openingChooser_ = nullptr;
    options_ = StartOptions();
    keys_ = nullptr;
    clock_ = nullptr;
    waitStep_ = nullptr;
    exit_ = nullptr;
    ScriptRuns::ResetForTesting();
}

bool KavioApplication::notify(QObject* receiver, QEvent* event) {
    return ErrMng::RunGuarded([&] { return QApplication::notify(receiver, event); });
}

int64_t KavioApplication::ObjectCount() { return RuntimeStats::ObjectCount(); }

} // namespace kavio
