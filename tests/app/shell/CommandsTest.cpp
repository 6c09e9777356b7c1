#include "ShellFixture.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "fileops/FNameEditor.h"
#include "folderview/commands/ofi/ViewerOFIHooks.h"
#include "messages/MC.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "picture/edit/PicEditDialogs.h"
#include "runtime/menus/Menus.h"
#include "scripting/KSErrListWindow.h"
#include "scripting/KSGraphicsTestWindow.h"
#include "scripting/KavioScriptWindow.h"
#include "support/MainThreadFsCalls.h"
#include "viewers/FolderViewerMng.h"
#include "widgets/windows/WindowList.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPlainTextEdit>

namespace kavio {
namespace {

using test::ShellTest;

// A folder window (the program's own) on a scratch folder of pictures.
class FolderWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        AppPref::InitAppPref();
        folder = home.Root() + QStringLiteral("/pictures");
        QDir().mkpath(folder);
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::red);
            image.save(folder + QLatin1Char('/') + QLatin1String(name));
        }
    }
    void TearDown() override {
        for (int64_t i = FolderViewerMng::ViewerMng_CountViewer() - 1; i >= 0; --i)
            if (const ViewerRef viewer = FolderViewerMng::ViewerMng_GetViewerAtIndex(i)) viewer->Close();
        FolderViewerMng::ResetForTesting();
        ShellTest::TearDown();
    }
    ViewerRef OpenInFront(const QString& path) {
        const ViewerRef viewer = FolderViewerMng::OpenNewFolderViewer(FolderItem(path));
        if (!viewer) return nullptr;
        viewer->Show();
        QWidget* window = viewer->ViewerWindow();
        window->activateWindow();
        WindowList::BringToFront(window);
        test::WaitUntil([window] { return WindowList::FrontWindow() == window; });
        return viewer;
    }
    static QStringList Paths(const FListRef& list) {
        QStringList out;
        if (list)
            for (const FolderItem& item : list->GetFiles()) out << item.NativePath();
        return out;
    }
    // The active files, taken as the window last saw them: the folder's disk
    // is not asked on the main thread (a script's own looks are its workers').
    QStringList ActiveFilesAskingTheFolderNothing() {
        FListRef files;
        std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { files = App()->GetActiveFiles(); });
        std::erase_if(calls, [&](const test::FsCall& c) { return !QString::fromStdString(c.path).startsWith(folder); });
        EXPECT_TRUE(calls.empty()) << test::Describe(calls);
        return Paths(files);
    }
    QString folder;
};

// A start on a folder that a window shows already (a window the last
// session left) brings that window forward; another folder gets a window.
TEST_F(FolderWindowTest, AStartOnAFolderAWindowShowsBringsThatWindowForward) {
    const ViewerRef shown = OpenInFront(folder);
    ASSERT_TRUE(shown);
    const QString other = home.Root() + QStringLiteral("/other");
    ASSERT_TRUE(QDir().mkpath(other));
    const ViewerRef front = OpenInFront(other);
    ASSERT_TRUE(front);
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 2);

    App()->Event_OpenDocument(FolderItem(folder + QLatin1Char('/')));
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 2);
    EXPECT_TRUE(test::WaitUntil([&] { return WindowList::FrontWindow() == shown->ViewerWindow(); }));

    const QString third = home.Root() + QStringLiteral("/third");
    ASSERT_TRUE(QDir().mkpath(third));
    App()->Event_OpenDocument(FolderItem(third));
    // A new window once the dispatcher's worker has looked at the folder.
    EXPECT_TRUE(test::WaitUntil([] { return FolderViewerMng::ViewerMng_CountViewer() == 3; }));
}

TEST_F(FolderWindowTest, ActiveFilesAreTheFrontFolderWindowsSelectionPastToolWindowsNotUnderADialog) {
    EXPECT_EQ(Paths(App()->GetActiveFiles()), QStringList());
    const ViewerRef viewer = OpenInFront(folder);
    ASSERT_TRUE(viewer);
    // Nothing selected: the window's folder.
    EXPECT_EQ(ActiveFilesAskingTheFolderNothing(), QStringList{folder});
    // The selection in selection order (once a worker has listed the
    // folder: a slow build can get here first).
    ASSERT_TRUE(test::WaitUntil([&] {
        viewer->SelectAtNum(3, false, false);
        const KFListRef selection = viewer->Selection();
        return selection && selection->Count() == 1;
    }));
    ASSERT_TRUE(viewer->SelectAtNum(1, true, false));
    // In the folder's order.
    const QStringList selected{folder + "/a.png", folder + "/c.png"};
    EXPECT_EQ(ActiveFilesAskingTheFolderNothing(), selected);
    // A floating window in front is passed over.
    QWidget palette(nullptr, Qt::Tool);
    palette.show();
    WindowList::BringToFront(&palette);
    ASSERT_EQ(WindowList::FrontWindow(), &palette);
    EXPECT_EQ(Paths(App()->GetActiveFiles()), selected);
    // A modal dialog in front: no document window.
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    WindowList::BringToFront(&dialog);
    EXPECT_EQ(App()->GetActiveDocumentWindow(), nullptr);
    const FListRef none = App()->GetActiveFiles();
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Count(), 0);
}

// Ctrl+W with the compile-error list or the graphics test window in front
// closes that window, not the scripting window behind it; the scripting
// window asks before its typed text goes; the folder window stays.
TEST_F(FolderWindowTest, TheCloseCommandClosesTheWindowInFront) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    const ViewerRef viewer = OpenInFront(folder);
    ASSERT_TRUE(viewer);
    QPointer<QWidget> folderWindow = viewer->ViewerWindow();
    const auto inFront = [](QWidget* window) {
        window->show();
        window->activateWindow();
        WindowList::BringToFront(window);
        return test::WaitUntil([window] { return WindowList::FrontWindow() == window; });
    };
    const auto close = [] {
        EXPECT_TRUE(Menus::Dispatch(Menus::Item(QStringLiteral("FileClose"))));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    QPointer<KavioScriptWindow> script = KavioScriptWindow::Shared();
    ASSERT_TRUE(inFront(script));
    QTest::keyClicks(script->EditField1(), QStringLiteral("Dim typed As Integer"));

    QPointer<KSErrListWindow> errors = KSErrListWindow::Shared();
    ASSERT_TRUE(inFront(errors));
    // A floating window in front is passed over.
    QWidget palette(nullptr, Qt::Tool);
    ASSERT_TRUE(inFront(&palette));
    EXPECT_EQ(Menus::FrontWindow(), errors.data());
    palette.hide();
    close();
    EXPECT_TRUE(errors.isNull() || !errors->isVisible());
    EXPECT_TRUE(script && script->isVisible());

    QPointer<KSGraphicsTestWindow> graphics = new KSGraphicsTestWindow();
    graphics->setAttribute(Qt::WA_DeleteOnClose);
    ASSERT_TRUE(inFront(graphics));
    close();
    EXPECT_TRUE(graphics.isNull() || !graphics->isVisible());
    EXPECT_TRUE(prompter->Messages().empty());

    // The scripting window in front asks; Cancel keeps it and its text.
    ASSERT_TRUE(script);
    ASSERT_TRUE(inFront(script));
    prompter->AnswerMessage(MessageButton::Cancel);
    close();
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->isVisible());
    EXPECT_EQ(prompter->Messages().size(), 1u);
    prompter->AnswerMessage(MessageButton::Action);
    close();
    EXPECT_TRUE(script.isNull());
    ASSERT_TRUE(folderWindow);
    EXPECT_TRUE(folderWindow->isVisible());
}

TEST_F(FolderWindowTest, ANewPickUpListTakesTheFirstFreeNameAndOpensInItsOwnWindow) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    const auto previous = ModMessage::SetPrompter(prompter);
    struct Sheet {
        QWidget* window;
        KavioFileRef file;
        QString text;
    };
    QList<Sheet> sheets;
    ViewerOFIHooks::SetRenameSheetHook(
        [&](QWidget* window, const KavioFileRef& file, const QString& text) { sheets.append({window, file, text}); });
    const QString pickups = SpFolders::Pickups();
    ASSERT_TRUE(QDir().mkpath(pickups));
    ASSERT_TRUE(test::WriteAll(pickups + QLatin1Char('/') + MC::DefaultPickupName() + QStringLiteral(".pickup"), QByteArray()));
    App()->_FileNewPick_Action();
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    const ViewerRef viewer = FolderViewerMng::ViewerMng_GetViewerAtIndex(0);
    const auto list = std::dynamic_pointer_cast<KavioPickUpFolder>(viewer->Folder());
    ASSERT_TRUE(list);
    // The new list is written and read on its open's worker.
    ASSERT_TRUE(test::WaitUntil([&] { return !list->IsOpening(); }));
    EXPECT_EQ(list->GetFolderItem().Name(), MC::DefaultPickupName() + QStringLiteral("_2.pickup"));
    EXPECT_EQ(list->GetFolderItem().Parent().NativePath(), QFileInfo(pickups).absoluteFilePath());
    // The rename sheet on the new window, for the new list, with its heading.
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].window, viewer->ViewerWindow());
    EXPECT_EQ(sheets[0].file, list);
    EXPECT_EQ(sheets[0].text, MC::NewPickupName_c());
    ModMessage::SetPrompter(previous);
    ViewerOFIHooks::SetRenameSheetHook([](QWidget* window, const KavioFileRef& file, const QString& text) {
        FNameEditor::OpenEditor(window, file, text);
    });
}

TEST_F(ShellTest, CommandsOfLaterPartsAreBoundOnceInstalledAndTheRestInTableOrder) {
    MenuHandlers& handlers = Menus::ApplicationHandlers();
    // The program's own: the picture memory monitor, the preferences window
    // and the about box are there.
    AppManagers::InstallDefaults();
    App()->_ApplicationAddMenuHandlers();
    EXPECT_TRUE(handlers.Has(QStringLiteral("ShowCashView")));
    // The edits' settings dialogs are registered with the defaults.
    EXPECT_TRUE(PicEditDialogs::SetTurnDialogFactory(nullptr));
    EXPECT_TRUE(handlers.Has(QStringLiteral("MAppPref")));
    EXPECT_TRUE(handlers.Has(QStringLiteral("AppleAbout")));
    AppManagers::ResetForTesting();
    App()->_ApplicationAddMenuHandlers();
    EXPECT_FALSE(handlers.Has(QStringLiteral("ShowCashView")));
    int shown = 0;
    AppManagers::Set(QStringLiteral("ShowCashView"), [&] { ++shown; });
    App()->_ApplicationAddMenuHandlers();
    ASSERT_TRUE(handlers.Has(QStringLiteral("ShowCashView")));
    EXPECT_EQ(handlers.Run(QStringLiteral("ShowCashView"), 0), std::optional<bool>(true));
    EXPECT_EQ(shown, 1);
    AppManagers::Set(QStringLiteral("ShowCashView"), nullptr);
    App()->_ApplicationAddMenuHandlers();
    EXPECT_FALSE(handlers.Has(QStringLiteral("ShowCashView")));
    // The application's own commands, first to last.
    const QStringList names = handlers.Names();
    QStringList own;
    for (const char* name : {"FileNew", "FileNewPick", "ViewGoHome", "ViewPickupFolder", "ViewDesktop",
                             "WindowShowAll", "ShowLog", "ViewComputer", "ViewFavoriteFolder",
                             "ViewCustomiseToolBar", "MPicPluginFolder", "OptionOpenKavioLib", "HelpShowWeb",
                             "ViewGoTrash"})
        own << QString::fromLatin1(name);
    QStringList bound;
    for (const QString& name : names)
        if (own.contains(name)) bound << name;
    EXPECT_EQ(bound, own);
}

// Nothing is opened but a web address, and the user is told why nothing
// opened: no website set, or one that is not a web address.
TEST_F(ShellTest, HelpShowWebOpensOnlyAWebAddressFromTheSetting) {
    AppPref::InitAppPref();
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    for (const char* address : {"", "file:///etc/passwd", "javascript:alert(1)", "not an address"}) {
        ClearLog();
        AppPref::AppPref_SetPref(QStringLiteral("App:HelpWebAddress"), QString::fromLatin1(address));
        const QStringList before = prompter->MessageTexts();
        EXPECT_TRUE(App()->_HelpShowWeb_Action());
        EXPECT_EQ(CountOf(QStringLiteral("App|No web address set (App:HelpWebAddress)")), 1) << address;
        const QStringList shown = prompter->MessageTexts().mid(before.size());
        const QString expected = *address ? MC::FillMsg(MC::Msg_App_WebsiteUnusable(), QString::fromLatin1(address))
                                          : MC::Msg_App_NoWebsite();
        EXPECT_EQ(shown, QStringList{expected}) << address;
    }
}

} // namespace
} // namespace kavio
