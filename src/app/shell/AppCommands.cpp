// KavioApplication: the application's menu commands, bound by item name, and
// the front document window with the items it shows.
#include "app/shell/KavioApplication.h"

#include "app/shell/AppManagers.h"
#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/errors/ModMessage.h"
#include "core/errors/Prompter.h"
#include "core/prefs/AppPref.h"
#include "core/prefs/SpFolders.h"
#include "folderview/commands/ViewerInterface.h"
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"
#include "folderview/window/ViewerBaseWindow.h"
#include "messages/MC.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "platform/desktop/Trash.h"
#include "platform/files/FileAction.h"
#include "runtime/menus/MenuWindow.h"
#include "runtime/menus/Menus.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/KavioViewersMng.h"
#include "widgets/windows/WindowFront.h"
#include "widgets/windows/WindowList.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

namespace kavio {

namespace {

const QString kSender = QStringLiteral("App");

// A box with the text and an OK button.
void ShowPlainMessage(const QString& text) {
    MessageRequest request;
    request.message = text;
    request.action = MC::OK();
    if (const auto prompter = ModMessage::CurrentPrompter()) prompter->ShowMessage(request);
}

// A new folder window on the item; the result is not reported.
void OpenWindowOn(const FolderItem& item) { FolderViewerMng::OpenNewFolderViewer(item); }

// Runs the operation a later part installed under the command's name.
bool RunInstalled(const char* name) {
    AppManagers::Run(QString::fromLatin1(name));
    return true;
}

} // namespace

// ---------------------------------------------------------------- handlers

bool KavioApplication::_FileNew_Action() {
    const FolderItem home = FolderViewerMng::ViewerMng_HomeFolder();
    if (!home.IsNull()) KavioViewersMng::OpenFolderItem(home);
    return false;
}

// A window with a close command of its own has run it already (some answer
// false after closing, and the window in front is then another one): only
// a window without one is closed here.
bool KavioApplication::_FileClose_Action() {
    QWidget* front = Menus::CommandWindow();
    if (!front) return false;
    if (const MenuWindow* own = MenuWindow::Find(front); own && own->Handlers.Has(QStringLiteral("FileClose")))
        return false;
    front->close();
    return true;
}

bool KavioApplication::_FileNewPick_Action() {
    const FolderItem pickups(SpFolders::Pickups());
    const QString name = FileAction::FindName(pickups, MC::DefaultPickupName(), QStringLiteral("pickup"));
    if (name.isEmpty()) return false;
    const ViewerRef opened = FolderViewerMng::OpenNewFolderViewer(pickups.Child(name));
    const auto viewer = std::dynamic_pointer_cast<ViewerInterface>(opened);
    if (!viewer) return false;
    const auto list = std::dynamic_pointer_cast<KavioPickUpFolder>(viewer->Folder());
    if (list) ViewerOptionalFuncsInterface::ViewerOFI_EditName(viewer, list, MC::NewPickupName_c());
    return false;
}

bool KavioApplication::_ViewGoHome_Action() {
    OpenWindowOn(FolderViewerMng::ViewerMng_HomeFolder());
    return true;
}

bool KavioApplication::_ViewPickupFolder_Action() {
    OpenWindowOn(FolderItem(SpFolders::Pickups()));
    return true;
}

bool KavioApplication::_ViewDesktop_Action() {
    OpenWindowOn(FolderItem(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)));
    return true;
}

bool KavioApplication::_WindowShowAll_Action() {
    try {
        // Hidden windows too; back-most first, so the order stays as it was.
        const QList<QWidget*> windows = WindowList::Open();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            if (!*it) continue;
            WindowFront::Restore(*it);
            (*it)->show();
            (*it)->raise();
            WindowList::BringToFront(*it);
            QThread::yieldCurrentThread();
        }
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("App:Menu"), QStringLiteral("ERROR@WindowShowAll"));
        LogMng::AddToLog(QStringLiteral("App:Menu"), ErrMng::MessageOf(e));
    }
    return false;
}

bool KavioApplication::_ShowLog_Action() {
    LogMng::SetLogMng_ShouldShowLog(true);
    return false;
}

bool KavioApplication::_ViewComputer_Action() {
    OpenWindowOn(FolderViewerMng::ViewerMng_Computerfolder());
    return true;
}

bool KavioApplication::_ViewFavoriteFolder_Action() {
    const auto favorites = std::dynamic_pointer_cast<KavioPickUpFolder>(SpFolders::Favorite());
    if (!favorites) {
        ErrMng::Error(MC::FillMsg(MC::Msg_Fail(), MC::Act_CreateFavolite()));
        return true;
    }
    if (const ViewerRef shown = FolderViewerMng::ViewerMng_GetViewerFromFolder(favorites->GetFolderItem())) {
        shown->Show();
        return true;
    }
    const ViewerInterfaceRef viewer = ViewerInterface::New();
    viewer->Open(favorites);
    return true;
}

bool KavioApplication::_ViewCustomiseToolBar_Action() {
    OpenWindowOn(FolderItem(SpFolders::ToolBarScripts()));
    return true;
}

bool KavioApplication::_MPicPluginCreate_Action() {
    AppManagers::Run(QStringLiteral("MPicPluginCreate"));
    // The Picture menu's filter and plug-in lists again.
    AppManagers::Run(QStringLiteral("UpdatePicEditMenu"));
    return false;
}

bool KavioApplication::_MPicPluginFolder_Action() {
    OpenWindowOn(FolderItem(SpFolders::AppDataFolder()).Child(QStringLiteral("GraphicsPlugin")));
    return true;
}

bool KavioApplication::_OptionOpenKavioLib_Action() {
    if (!ModMessage::Msg_ShowMessage(MC::Msg_App_OpenLib_q(), MC::Msg_App_OpenLibDet(), MC::Open(), MC::Cancel(), 2))
        return true;
    const QString data = SpFolders::AppDataFolder();
    if (!QFileInfo(data).isWritable())
        ShowPlainMessage(MC::Msg_App_OpenLibNoParmission() + QLatin1Char('\r') + MC::Msg_App_OpenLibNoParmissionDet());
    OpenWindowOn(FolderItem(data));
    return true;
}

bool KavioApplication::_HelpShowWeb_Action() {
    const QString address = AppPref::AppPref_GetPref(QStringLiteral("App:HelpWebAddress")).trimmed();
    const QUrl url(address);
    // Only a web address: a setting must not start programs or open files.
    if (address.isEmpty() || !url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        LogMng::AddToLog(kSender, QStringLiteral("No web address set (App:HelpWebAddress)"));
        // The command says why nothing opens.
        ShowPlainMessage(address.isEmpty() ? MC::Msg_App_NoWebsite()
                                           : MC::FillMsg(MC::Msg_App_WebsiteUnusable(), address));
        return true;
    }
    QDesktopServices::openUrl(url);
    return true;
}

bool KavioApplication::_ViewGoTrash_Action() {
    OpenWindowOn(desktop::HomeTrashFolder());
    return true;
}

void KavioApplication::_ApplicationAddMenuHandlers() {
    MenuHandlers& handlers = Menus::ApplicationHandlers();
    const auto bind = [&handlers](const char* name, std::function<bool()> handler) {
        handlers.Add(QString::fromLatin1(name), std::move(handler));
    };
    // A command of a later part is bound once that part has installed it:
    // until then nothing serves the item and it stays disabled.
    const auto bindInstalled = [&handlers](const char* name) {
        const QString item = QString::fromLatin1(name);
        if (AppManagers::Has(item))
            handlers.Add(item, [name] { return RunInstalled(name); });
        else
            handlers.Remove(item);
    };
    bind("FileNew", [this] { return _FileNew_Action(); });
    bind("FileClose", [this] { return _FileClose_Action(); });
    bind("FileNewPick", [this] { return _FileNewPick_Action(); });
    bind("ViewGoHome", [this] { return _ViewGoHome_Action(); });
    bind("ViewPickupFolder", [this] { return _ViewPickupFolder_Action(); });
    bindInstalled("ViewGoFolder");
    bind("ViewDesktop", [this] { return _ViewDesktop_Action(); });
    bindInstalled("SlidePrefe");
    bind("WindowShowAll", [this] { return _WindowShowAll_Action(); });
    bind("ShowLog", [this] { return _ShowLog_Action(); });
    bindInstalled("ShowMemWin");
    bind("ViewComputer", [this] { return _ViewComputer_Action(); });
    bindInstalled("MAppPref");
    bindInstalled("ShowCashView");
    bindInstalled("FilePaper");
    bind("ViewFavoriteFolder", [this] { return _ViewFavoriteFolder_Action(); });
    bindInstalled("EditClipBoard");
    bindInstalled("AppleAbout");
    bindInstalled("OptionKavioScript");
    bind("ViewCustomiseToolBar", [this] { return _ViewCustomiseToolBar_Action(); });
    if (AppManagers::Has(QStringLiteral("MPicPluginCreate")))
        bind("MPicPluginCreate", [this] { return _MPicPluginCreate_Action(); });
    else
        handlers.Remove(QStringLiteral("MPicPluginCreate"));
    bindInstalled("MPicPluginEdit");
    bind("MPicPluginFolder", [this] { return _MPicPluginFolder_Action(); });
    bind("OptionOpenKavioLib", [this] { return _OptionOpenKavioLib_Action(); });
    bindInstalled("OptionOpenSandbox");
    bindInstalled("AppleVerCheck");
    bindInstalled("HelpSendComment");
    bind("HelpShowWeb", [this] { return _HelpShowWeb_Action(); });
    bind("ViewGoTrash", [this] { return _ViewGoTrash_Action(); });
    // The quit item: the program's one quit path.
    bind("FileQuit", [this] {
        RequestQuit();
        return true;
    });
}

// ---------------------------------------------------------------- front window

QWidget* KavioApplication::GetActiveDocumentWindow() {
    for (QWidget* window : WindowList::FrontToBack()) {
        if (!window) continue;
        const Qt::WindowType type = window->windowType();
        // Floating windows (tool palettes, the information window) are passed over.
        if (type == Qt::Tool) continue;
        // A modal dialog, a sheet or a plain box in front: no document window.
        if (window->isModal() || type == Qt::Dialog || type == Qt::Sheet || qobject_cast<QDialog*>(window))
            return nullptr;
        return window;
    }
    return nullptr;
}

FListRef KavioApplication::GetActiveFiles() {
    try {
        auto list = std::make_shared<FList>();
        QWidget* window = GetActiveDocumentWindow();
        if (!window) return list;
        if (qobject_cast<ViewerBaseWindow*>(window)) {
            const ViewerRef viewer = FolderViewerMng::GetFrontViewer();
            if (!viewer) return list;
            // The selection, or else the window's folder, as the window last
            // saw them: a disk that does not answer holds no script here (a
            // script's own look at a file is its own worker's).
            const KFListRef selection = viewer->Selection();
            if (selection && selection->Count() > 0) return selection->GetFileList();
            if (const KavioFolderRef folder = viewer->Folder(); folder && folder->LastKnownExists())
                list->AddSeenFile(folder->LastKnownFolderItem());
            return list;
        }
        if (const auto fileOf = AppManagers::PictureWindowFile()) {
            FolderItem shown;
            if (fileOf(window, shown)) list->AddSeenFile(shown);
        }
        return list;
    } catch (const std::exception& e) {
        ErrMng::LogError(kSender, QStringLiteral("ERROR@GetActiveFiles"));
        LogMng::AddToLog(kSender, ErrMng::MessageOf(e));
        return nullptr;
    }
}

} // namespace kavio
