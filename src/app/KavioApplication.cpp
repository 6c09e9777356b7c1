#include "app/KavioApplication.h"

#include "app/menus/AppLabelMenu.h"
#include "app/menus/AppMenuEnabling.h"
#include "core/errors/ErrMng.h"
#include "fileops/FNameEditor.h"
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
#include "runtime/menus/MenuWindow.h"
#include "runtime/menus/Menus.h"
#include "viewers/KavioViewersHooks.h"
#include "viewers/KavioViewersMng.h"
#include "widgets/windows/WindowList.h"

#include <QtWidgets/QMenu>

namespace kavio {

KavioApplication::KavioApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The front-to-back order of the windows is followed from the first one on.
    WindowList::Install();
    // Every tab bar's drags are carried by a floating tab window.
    MivoTabDragging::Register();
    // The folder windows' toolbar store is the item store of the toolbar.
    ToolBarSetup::RegisterToolBarDBMaker();
    // Menu commands and enabling go to the frontmost window that takes part
    // in the menus; the enabling pass runs before shortcuts are matched; the
    // viewer menus are the bar's submenus.
    Menus::SetFrontWindowSource([] {
        for (QWidget* window : WindowList::FrontToBack()) {
            if (MenuWindow::Find(window)) return window;
        }
        return static_cast<QWidget*>(nullptr);
    });
    Menus::InstallShortcutPass();
    // The application's own share of every enabling pass.
    AppMenuEnabling::Install();
    KavioViewersHooks::SetMenuFinder([](const QString& name) -> QMenu* {
        MenuItem* item = Menus::Item(name);
        return item ? item->Submenu() : nullptr;
    });
    // Files no viewer of ours opens are offered to other applications.
    KavioViewersHooks::SetOpenWithPromptHook(OpenApp::OpenFileWithPrompt);
    // Documents handed to the application open in the viewer that suits them.
    KavioViewersHooks::SetOpenDocumentHook([](const FolderItem& item) { KavioViewersMng::OpenFolderItem(item); });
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
}

void KavioApplication::InitLabelMenu() { AppLabelMenu::InitLabelMenu(); }

bool KavioApplication::notify(QObject* receiver, QEvent* event) {
    return ErrMng::RunGuarded([&] { return QApplication::notify(receiver, event); });
}

} // namespace kavio
