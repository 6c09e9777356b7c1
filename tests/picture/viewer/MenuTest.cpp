// The picture window in the program's menu bar: the names it binds, its
// enabling step over the states of the current tab, and its view,
// selection and window commands run through the menus' dispatch.
#include "ViewerFixture.h"

#include "../../app/menus/AppMenuFixture.h"
#include "../../export/print/PrintFixture.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/input/KeyState.h"
#include "core/prefs/SpFolders.h"
#include "folderview/commands/ofi/ViewerOFIHooks.h"
#include "folderview/commands/ofi/ViewerOFIMenuFacts.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "messages/MC.h"
#include "model/ModelClasses.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "picture/edit/TPicEditReflect.h"
#include "picture/viewer/WinSelectionSize.h"
#include "runtime/SaveAsDialog.h"
#include "runtime/menus/MenuWindow.h"
#include "support/MainThreadFsCalls.h"
#include "viewers/KavioViewersMng.h"
#include "platform/imaging/ImageFile.h"
#include "tasks/AppQuitLocker.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtCore/QFileInfo>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <cmath>
#include <sys/stat.h>

namespace kavio::viewer_test {
namespace {

// Runs the picture window against the program's real menu bar. Key state, questions and the redraw
// clock are scripted, so a test first sets the state or queues an answer, then runs Pass to have
// the items judged or Run to send a command, and last reads the items, the tab or the recorded
// prompts.
class PictureMenuTest : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        PictureViewerSettings::SetMaxUndoCount(3);
        PictureViewerBaseWindow::SetMenuKeyState(keys_);
        // The clock always says 0, so redraws take no time here; it serves only to count them for
        // Redraws.
        PictureViewerInterface::SetRedrawClock([this] {
            ++clockReads_; // two per redraw
            return int64_t(0);
        });
    }
    void TearDown() override {
        // The source holds a bare window pointer, so it is taken away first: no menu pass during
        // the rest of the clean-up can then ask for a window that has gone.
        Menus::SetFrontWindowSource(nullptr);
        ViewerFixture::TearDown();
        PictureViewerBaseWindow::SetMenuKeyState(nullptr);
        // The hooks set by the tests refer to their local variables, which no longer exist by now.
        ViewerOFIHooks::ClearAll();
    }

    // A viewer with `count` tabs on 40 x 30 pictures, the last one current,
    // in front of the menus.
    VifRef Viewer(int count = 1) {
        VifRef vif = PictureViewerInterface::New(PictureFile(QStringLiteral("a.png"), 40, 30, Qt::red));
        UntilRead(vif);
        // Each opened tab becomes the current one, so the last file is in front: with a count of 2
        // that is b.png, and a.png has been left.
        for (int i = 1; i < count; ++i)
            vif->OpenTab(PictureFile(QString(QChar('a' + i)) + QStringLiteral(".png"), 40, 30, Qt::blue));
        Front(vif);
        UntilRead(vif);
        return vif;
    }
    void Front(const VifRef& vif) {
        WinPictureViewer* window = Window(vif);
        // The window is fixed at the time of the call. Tests with two viewers must call this again
        // to move the menus over to the other.
        Menus::SetFrontWindowSource([window] { return window; });
    }
    static PictureViewerStatusRef Tab(const VifRef& vif) { return vif->Status()->GetStatus(); }
    // Later commands of the window, served by stand-ins so that the
    // enabling step's decision on them shows.
    static void ServeLater(const VifRef& vif) {
        MenuHandlers& handlers = MenuWindow::For(Window(vif))->Handlers;
        for (const char* name : {"FileInfo", "MPicRefH", "MPicTurnL", "MPicClop", "MPicCIGaussianBlur", "MPicLastAction"})
            handlers.Add(QString::fromLatin1(name), [] { return true; });
    }
    static MenuItem& Item(const char* name) {
        MenuItem* item = Menus::Item(QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        return *item;
    }
    static bool On(const char* name) { return Item(name).isEnabled(); }
    static bool Run(const char* name) { return Menus::Dispatch(&Item(name)); }
    // The items keep their last state until this runs, so it is needed between a change and a
    // check with On.
    static void Pass() { Menus::RunEnablingPass(); }
    // Half the clock readings, as a redraw reads its start and its end. Tests compare two values
    // of this, since opening a viewer has already caused some.
    int Redraws() const { return clockReads_ / 2; }

    test::AppMenu menu_;
    // The captions and messages expected below are written out in Japanese, so the language must
    // not come from the machine.
    test::ScopedLanguage japanese_;
    std::shared_ptr<ScriptedKeyState> keys_ = std::make_shared<ScriptedKeyState>();
    std::shared_ptr<ScriptedPrompter> prompter_ = std::make_shared<ScriptedPrompter>();
    // Declared after prompter_ because it is built from it: members are made in this order and
    // destroyed in reverse, so the scope ends while the prompter still exists.
    ModMessage::ScopedPrompter prompterScope_{prompter_};
    int clockReads_ = 0;
};

TEST_F(PictureMenuTest, TheWindowBindsItsCommandsAndTheDispatchReachesThem) {
    const VifRef vif = Viewer();
    const QStringList names = MenuWindow::Find(Window(vif))->Handlers.Names();
    // Compares the bound names with the declared list including their order, so a command missing
    // on either side shows up.
    EXPECT_EQ(names, WinPictureViewer::MenuHandlerNames());
    EXPECT_EQ(names.size(), 52);
    EXPECT_EQ(names.first(), "ViewOrgsize");
    EXPECT_EQ(names.last(), "MPicCITriangleTitle");
    for (const char* edit : {"MPicRefH", "MPicFilterItem", "MPicPluginItem", "MPicClop", "MPicLastAction",
                             "MPicCustomCIHSVAdjust", "MPicCIMotionBlur", "MPicCIEdgeWork"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(edit))) << edit;

    Tab(vif)->Scale = 1.0;
    // From 1.0 the next step up is 1.5; the original size then takes it back to exactly 1.0.
    EXPECT_TRUE(Run("ViewLarge"));
    EXPECT_DOUBLE_EQ(Tab(vif)->Scale, 1.5);
    EXPECT_TRUE(Run("ViewOrgsize"));
    EXPECT_DOUBLE_EQ(Tab(vif)->Scale, 1.0);
    // The fitted zoom depends on the window's size, so only its range is checked: a real positive
    // zoom that does not enlarge the 40 x 30 picture.
    EXPECT_TRUE(Run("ViewReSize"));
    EXPECT_GT(Tab(vif)->Scale, 0) << "the refresh stored the fitted zoom";
    EXPECT_LE(Tab(vif)->Scale, 1.0);

    // Show Info shows the information window when it is hidden, and hides it
    // when it is shown.
    bool infoShown = false;
    std::vector<bool> asked;
    // Two hooks play the information window: this one tells whether it is shown, the other records
    // the request and changes that state, so the second run finds it shown and asks to hide it.
    ViewerOFIHooks::SetInfoWindowVisibleHook([&infoShown] { return infoShown; });
    ViewerOFIHooks::SetInfoWindowHook([&](bool visible) {
        asked.push_back(visible);
        infoShown = visible;
    });
    EXPECT_TRUE(Run("FileInfo"));
    EXPECT_TRUE(Run("FileInfo"));
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
}

TEST_F(PictureMenuTest, CloseAllShowsOnlyWithTwoTabsWhileOptionIsHeld) {
    struct Case {
        int tabs;
        bool option, shown;
    };
    // The case without the key is repeated at the end, to see that the item goes away again once
    // the key is let go.
    const Case cases[] = {{1, true, false}, {2, false, false}, {2, true, true}, {2, false, false}};
    const VifRef one = Viewer(1);
    const VifRef two = Viewer(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tabs << " tabs, option " << c.option);
        Front(c.tabs == 1 ? one : two);
        keys_->SetModifiers(c.option ? Qt::AltModifier : Qt::NoModifier);
        Pass();
        EXPECT_EQ(Item("FileCloseAll").isVisible(), c.shown);
        EXPECT_EQ(On("FileCloseAll"), c.shown);
        // Shown, the item carries the caption for closing the window; hidden, it goes back to its
        // ordinary one.
        EXPECT_EQ(Item("FileCloseAll").Caption(), c.shown ? "ウインドウを閉じる" : MC::CloseAll());
    }
    keys_->SetModifiers(Qt::AltModifier);
    Pass();
    // The answer has to wait in the prompter before the command runs, as the question comes up
    // inside Run. The last case left the two-tab viewer in front, so that is the one that closes.
    prompter_->AnswerMessage(MessageButton::Action);
    EXPECT_TRUE(Run("FileCloseAll"));
    ASSERT_EQ(prompter_->Messages().size(), 1u) << "the window's question, once for both tabs";
    EXPECT_TRUE(two->IsClosed());
    EXPECT_FALSE(one->IsClosed());
}

TEST_F(PictureMenuTest, ZoomItemsFollowTheTabsZoom) {
    struct Case {
        double zoom;
        bool smaller, larger, original;
    };
    // The rows stand on both sides of each limit: smaller is offered from 0.4 on, larger only
    // below 12, and the original size everywhere but at 1.0.
    const Case cases[] = {
        {0.39, false, true, true}, {0.4, true, true, true},    {1.0, true, true, false},
        {11.99, true, true, true}, {12.0, true, false, true},
    };
    const VifRef vif = Viewer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        Tab(vif)->Scale = c.zoom;
        Pass();
        EXPECT_EQ(On("ViewSmall"), c.smaller);
        EXPECT_EQ(On("ViewLarge"), c.larger);
        EXPECT_EQ(On("ViewOrgsize"), c.original);
        EXPECT_TRUE(On("ViewZoom"));
        EXPECT_TRUE(On("ViewReSize"));
        EXPECT_TRUE(On("ViewInputSize"));
    }
}

TEST_F(PictureMenuTest, ALockedPictureKeepsViewingButNotEditing) {
    const VifRef vif = Viewer();
    ServeLater(vif);
    const EditablePictureRef img = Tab(vif)->GetImg();
    // Stack keeps the present picture as a step and ChangePicture then puts the new one in its
    // place; the pair is what gives undo something to go back to.
    img->Stack(nullptr);
    img->ChangePicture(test::SolidPicture(40, 30, Qt::green), nullptr);
    // The item for repeating the last edit carries that edit as a task in its Tag, and its caption
    // is taken from the task's name.
    Item("MPicLastAction").Tag = Variant(std::make_shared<TPicEditReflect>(nullptr, true, false));
    ASSERT_TRUE(img->EnableUndo());
    Pass();
    // This first round shows that the items can be on at all, so that being off under the lock
    // says something.
    for (const char* name : {"EditUndo", "MPicRefH", "MPicTurnL", "MPicClop", "MPicCIGaussianBlur"})
        EXPECT_TRUE(On(name)) << name << " while unlocked";
    EXPECT_FALSE(On("EditRedo")) << "nothing to redo";

    const auto owner = std::make_shared<int>(1);
    // The lock belongs to the object handed in, and the same one is needed for UnLock at the end.
    ASSERT_TRUE(img->Lock(owner));
    Pass();
    // The undo step still exists, as asserted above; it is the lock alone that takes undo away.
    for (const char* name : {"EditUndo", "EditRedo", "MPicRefH", "MPicTurnL", "MPicClop", "MPicCIGaussianBlur"})
        EXPECT_FALSE(On(name)) << name;
    for (const char* name : {"EditCopy", "EditSelectAll", "EditSelectInput", "ViewZoom", "ViewLarge", "FileClose",
                             "FileSaveSeve", "MPicLastAction"})
        EXPECT_TRUE(On(name)) << name;
    EXPECT_EQ(Item("MPicLastAction").Caption(), TPicEditReflect(nullptr, true, false).TaskName());
    img->UnLock(owner);
}

TEST_F(PictureMenuTest, SaveNeedsEditsSaveAsAnyPicture) {
    const VifRef vif = Viewer();
    ServeLater(vif);
    const EditablePictureRef img = Tab(vif)->GetImg();
    const QByteArray path = Tab(vif)->File->GetFolderItem().PathBytes();
    Pass();
    // An unedited picture has nothing to save in place, but can still be saved somewhere else.
    EXPECT_FALSE(On("FileSaveSeve")) << "unedited";
    EXPECT_TRUE(On("FileSaveSeveAs"));

    img->Stack(nullptr);
    img->ChangePicture(test::SolidPicture(40, 30, Qt::green), nullptr);
    Pass();
    EXPECT_TRUE(On("FileSaveSeve"));
    EXPECT_TRUE(On("FileSaveSeveAs"));

    // A file that cannot be written: Save stays, to say so and ask where
    // (Ctrl+S never does nothing).
    ASSERT_EQ(chmod(path.constData(), 0444), 0);
    Pass();
    // Made writable again right after the pass, before the checks; these only read the item states
    // that the pass left.
    chmod(path.constData(), 0644);
    EXPECT_TRUE(On("FileSaveSeve"));
    EXPECT_TRUE(On("FileSaveSeveAs"));

    // A file gone from its place (renamed by another program): both stay
    // offered, Save then asks where.
    ASSERT_EQ(rename(path.constData(), (path + ".gone").constData()), 0);
    // The path now leads to nothing, while the edited picture is still held by the tab.
    Pass();
    EXPECT_TRUE(On("FileSaveSeve"));
    EXPECT_TRUE(On("FileSaveSeveAs"));
    EXPECT_TRUE(Item("FileExport").isEnabled()) << "the submenu holding them";
}

TEST_F(PictureMenuTest, SelectionFullScreenGuideAndLastActionStates) {
    const VifRef vif = Viewer();
    ServeLater(vif);
    Pass();
    EXPECT_FALSE(On("EditSelectNone"));
    EXPECT_TRUE(On("EditSelectAll"));
    EXPECT_FALSE(On("MPicLastAction")) << "no edit yet";
    EXPECT_FALSE(Item("WindowFullScreen").isChecked());
    EXPECT_TRUE(On("WindowFullScreen"));
    EXPECT_EQ(Item("ViewGuide").Caption(), "ガイドを表示");
    EXPECT_FALSE(On("SlideStart")) << "no slideshow of a list is registered";

    // The four numbers are left, top, width and height. A width of 5 with a height of 0 covers no
    // pixel and so counts as no selection; a height of 1 is enough.
    Tab(vif)->Selection = {3, 4, 5, 0};
    Pass();
    EXPECT_FALSE(On("EditSelectNone")) << "no height";
    Tab(vif)->Selection = {3, 4, 5, 1};
    Pass();
    EXPECT_TRUE(On("EditSelectNone"));

    EXPECT_TRUE(Run("WindowFullScreen"));
    // The tick on the item follows at the next pass, whereas the window itself changes within the
    // command.
    Pass();
    EXPECT_TRUE(Item("WindowFullScreen").isChecked());
    EXPECT_TRUE(Window(vif)->isFullScreen());
    EXPECT_TRUE(Run("WindowFullScreen"));
    EXPECT_FALSE(Window(vif)->isFullScreen());

    EXPECT_TRUE(Run("ViewGuide"));
    // The view turns the guide on at once; the caption still offers to show it until the next
    // pass.
    EXPECT_TRUE(Window(vif)->MView()->ShowGuideAlways());
    Pass();
    EXPECT_EQ(Item("ViewGuide").Caption(), "ガイドを隠す");
    EXPECT_TRUE(Run("ViewGuide"));
    EXPECT_FALSE(Window(vif)->MView()->ShowGuideAlways());
}

TEST_F(PictureMenuTest, ATabWithoutFileOffersOnlyWhatNeedsNoPicture) {
    const VifRef vif = PictureViewerInterface::New(nullptr);
    Front(vif);
    // With handlers in place for these commands, an item that is off was turned off by the
    // enabling step and not for want of a handler.
    ServeLater(vif);
    Pass();
    for (const char* name : {"FileClose", "FileInfo", "ViewToolbar", "ViewGuide", "WindowFullScreen"})
        EXPECT_TRUE(On(name)) << name;
    for (const char* name : {"FileAddtoFavorite", "FileSaveSeveAs", "FilePrintPic", "EditCopy", "EditSelectAll",
                             "ViewZoom", "ViewLarge", "MPicRefH", "EditUndo"})
        EXPECT_FALSE(On(name)) << name;

    // Closed: its step enables nothing.
    WinPictureViewer* window = Window(vif);
    vif->Close(false);
    // Even FileInfo, which needs no picture and was on above, has to be off for a closed window.
    Menus::SetFrontWindowSource([window] { return window; });
    Pass();
    EXPECT_FALSE(On("FileInfo"));
}

// A tab switched back to, its picture released when it was left: while the
// worker brings the picture back, and when it could not (the file replaced
// meanwhile), nothing that needs the picture is offered, so that no command
// waits for that read or reads the file itself on the main thread. Once the
// picture is back, everything is.
TEST_F(PictureMenuTest, ATabWhosePictureIsAwayOffersNothingThatNeedsIt) {
    struct Case {
        const char* label;
        bool replaced;
    };
    for (const Case c : {Case{"being brought back", false}, Case{"lost: the file replaced meanwhile", true}}) {
        SCOPED_TRACE(c.label);
        const VifRef vif = Viewer(2);
        ServeLater(vif);
        // Tab 0 was left when the second one was opened, which is when its picture was released.
        const auto tab = std::dynamic_pointer_cast<PictureViewerStatus>(vif->Status()->StatusTable()->GetAt(0)->CrStatus());
        ASSERT_TRUE(tab && tab->Img());
        ASSERT_FALSE(tab->Img()->PictureInMemory()) << "released when it was left";
        if (c.replaced) {
            // Another picture of another size is saved over the file, so what is read now is no
            // longer the picture that the tab had shown.
            ASSERT_TRUE(test::Filled(20, 10, Qt::green).save(tab->File->LastKnownItem().NativePath(), "PNG"));
        }
        vif->Status()->StatusTable()->ChangeStack(0);
        // The redraw finds the picture missing and sets off the read; changing the stack above
        // only makes the tab current.
        vif->Redraw();
        if (c.replaced) {
            // Here the read has to be over, as the case is about its failure. In the other case
            // nothing processes events until the second UntilRead, so the tab stays in its reading
            // state through all the checks.
            UntilRead(vif);
        } else {
            ASSERT_TRUE(tab->IsReading()) << "its answer comes through the main thread's queue";
        }
        // The canonical form, because a temporary folder may be reached through a link, and a
        // prefix that differs from the recorded paths would let every call pass.
        const std::string root = QFileInfo(dir.path()).canonicalFilePath().toStdString();
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls([] { Pass(); });
        for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(root, 0), 0u) << test::Describe({call});
        for (const char* name : {"FileAddtoFavorite", "FileSaveSeveAs", "FilePrintPic", "EditCopy", "EditSelectAll",
                                 "ViewZoom", "ViewLarge", "MPicRefH", "MPicTurnL", "MPicCIGaussianBlur"})
            EXPECT_FALSE(On(name)) << name;
        for (const char* name : {"FileClose", "FileInfo", "ViewToolbar", "WindowFullScreen"})
            EXPECT_TRUE(On(name)) << name;
        // The same items must come back without a further command: the finished read and one pass
        // are enough.
        if (!c.replaced) {
            UntilRead(vif);
            Pass();
            for (const char* name : {"FileSaveSeveAs", "EditCopy", "ViewZoom", "MPicRefH", "MPicTurnL"})
                EXPECT_TRUE(On(name)) << name << " once the picture is back";
        }
        vif->Close(false);
        // Lets the closed window go before the next case opens its own.
        Settle();
    }
}

TEST_F(PictureMenuTest, TheToolBarSettingIsSharedByEveryPictureWindow) {
    // Set explicitly, so that the test starts from a known state whatever was stored before.
    PictureViewerSettings::SetShouldUseToolbar(true);
    const VifRef first = Viewer();
    EXPECT_FALSE(Window(first)->MToolBar()->isHidden());
    Pass();
    EXPECT_EQ(Item("ViewToolbar").Caption(), "ツールバーを隠す");
    EXPECT_TRUE(Run("ViewToolbar"));
    EXPECT_TRUE(Window(first)->MToolBar()->isHidden());

    const VifRef second = PictureViewerInterface::New(PictureFile(QStringLiteral("z.png"), 40, 30, Qt::red));
    UntilRead(second);
    EXPECT_TRUE(Window(second)->MToolBar()->isHidden()) << "a new window opens without a tool bar";
    Front(second);
    Pass();
    // The first window switched the tool bar off, yet the caption has changed in the second one
    // too.
    EXPECT_EQ(Item("ViewToolbar").Caption(), "ツールバーを表示");
    EXPECT_TRUE(Run("ViewToolbar"));
    EXPECT_FALSE(Window(second)->MToolBar()->isHidden());
    Front(first);
    Pass();
    // Switching it on in the second window is enough: the first window's caption follows the
    // shared setting and needs no command there.
    EXPECT_EQ(Item("ViewToolbar").Caption(), "ツールバーを隠す") << "the first window's menu shows it at once";
}

TEST_F(PictureMenuTest, OpenWithIsRefilledOnlyForAnotherFile) {
    const VifRef vif = Viewer(2);
    QMenu* openWith = Item("MOptionOpenWith").EnsureSubmenu();
    // The marker is an entry that no filling would add. A refill throws it out, so finding it
    // tells that the menu was left as it was.
    const auto marked = [openWith] {
        for (QAction* a : openWith->actions())
            if (a->text() == QLatin1String("marker")) return true;
        return false;
    };
    Pass();
    openWith->addAction(QStringLiteral("marker"));
    Pass();
    EXPECT_TRUE(marked()) << "the same file: kept";

    // A folder window's fill: the picture window fills it again.
    ViewerOFIMenuFacts::MarkOpenWithFilled(openWith);
    Pass();
    EXPECT_FALSE(marked());
    EXPECT_FALSE(ViewerOFIMenuFacts::OpenWithIsCurrent(openWith)) << "and the folder windows will refill it";

    openWith->addAction(QStringLiteral("marker"));
    // Closes b.png, the current tab, which makes a.png the file that the menu is for.
    EXPECT_TRUE(Run("FileClose")); // now a.png
    Pass();
    EXPECT_FALSE(marked()) << "another file: refilled";
    // The Place menu comes when its worker has read the file's folders.
    const auto place = [] {
        QStringList texts;
        for (QAction* a : Item("ViewPlace").EnsureSubmenu()->actions()) texts << a->text().trimmed();
        return texts;
    };
    // Built on a worker's answer, so it is waited for; the passes above may have returned before
    // it was there.
    EXPECT_TRUE(test::WaitUntil([&] { return place().contains(QFileInfo(dir.path()).fileName()); }))
        << "the Place menu is built for the file's folders: " << place().join(QLatin1Char('|')).toStdString();
}

// A tab opened on a picture: its title, its tab and the enabling pass that
// runs before every key ask its disk nothing on the main thread (one that
// does not answer must not hold the window). The Place menu and the Open
// With applications are read on workers and come with their answers.
TEST_F(PictureMenuTest, ANewTabAndItsMenusAskItsDiskNothing) {
    // Without the guard no call would be recorded, and the empty list would pass while proving
    // nothing.
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const VifRef vif = Viewer();
    // Written before the recording starts, since making the file does touch the folder being
    // watched.
    const KavioFileRef next = PictureFile(QStringLiteral("b.png"), 40, 30, Qt::blue);
    const std::string root = QFileInfo(dir.path()).canonicalFilePath().toStdString();
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        vif->OpenTab(next);
        Pass();
    });
    for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(root, 0), 0u) << test::Describe({call});
    // The title is complete before the picture is read, as it needs only the file's name.
    EXPECT_EQ(Window(vif)->windowTitle(), MC::Kavio() + QStringLiteral(" b.png"));
    EXPECT_TRUE(test::WaitUntil([&] { return KavioViewersMng::LastDir() == FolderItem(dir.filePath("b.png")); }))
        << "the Place menu is built once its worker answers";
    // The read of the new tab is still under way; it is finished here so that it does not run on
    // into the clean-up.
    UntilRead(vif);
}

// ---------------------------------------------------------------- zoom

TEST_F(PictureMenuTest, ZoomStepsSnapToTheLadderAndWalkIt) {
    struct Case {
        double before, in, out;
    };
    // The rows fit one rule: the zoom is rounded to the nearest multiple of its band's step, then
    // moved by one step. The step is 0.2 below 1, 0.5 from 1 to below 3, and 1 from 3 on. So 0.45
    // becomes 0.4 and gives 0.6 or 0.2, and 1.2 becomes 1.0 and gives 1.5 or 0.5. Exactly on a
    // limit the way down uses the lower band: 1.0 gives 0.8 and 3.0 gives 2.5.
    const Case cases[] = {
        {0.37, 0.6, 0.2}, {0.45, 0.6, 0.2}, {0.66, 0.8, 0.4}, {0.9, 1.2, 0.8}, {1.0, 1.5, 0.8},  {1.2, 1.5, 0.5},
        {1.25, 2.0, 1.0}, {2.9, 3.5, 2.5},  {3.0, 4, 2.5},    {3.4, 4, 2},     {11.6, 13, 11},  {12.0, 13, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // The step itself knows no upper limit, as 12 gives 13. It is the disabled menu item that
        // keeps the user at 12.
        EXPECT_NEAR(PictureViewerBaseWindow::ZoomedIn(c.before), c.in, 1e-9);
        EXPECT_NEAR(PictureViewerBaseWindow::ZoomedOut(c.before), c.out, 1e-9);
    }

    // Through the menu, as far as it offers the step.
    const std::vector<double> ladder = {0.2, 0.4, 0.6, 0.8, 1.0, 1.5, 2.0, 2.5, 3.0, 4,
                                        5,   6,   7,   8,   9,   10,  11,  12};
    const VifRef vif = Viewer();
    Tab(vif)->Scale = 0.2;
    std::vector<double> up = {0.2};
    // The pass runs before each test of the item, as the last step may have ended the range. The
    // bound of 30 ends the loop if the item never goes off; the ladder has only 18 rungs.
    for (Pass(); On("ViewLarge") && up.size() < 30; Pass()) {
        Run("ViewLarge");
        up.push_back(Tab(vif)->Scale);
    }
    // Asserted, because the loop below uses the ladder's indexes on this list.
    ASSERT_EQ(up.size(), ladder.size());
    // Compared with a small tolerance, since steps such as 0.2 have no exact binary value and the
    // error can add up over the walk.
    for (size_t i = 0; i < ladder.size(); ++i) EXPECT_NEAR(up[i], ladder[i], 1e-9) << i;
    std::vector<double> down = {Tab(vif)->Scale};
    for (Pass(); On("ViewSmall") && down.size() < 30; Pass()) {
        Run("ViewSmall");
        down.push_back(Tab(vif)->Scale);
    }
    ASSERT_EQ(down.size(), ladder.size());
    // Read backwards, the ladder must give the same rungs: stepping down from 12 passes each zoom
    // that stepping up went through.
    for (size_t i = 0; i < ladder.size(); ++i) EXPECT_NEAR(down[i], ladder[ladder.size() - 1 - i], 1e-9) << i;
}

TEST_F(PictureMenuTest, ATypedZoomIsHeldToItsRangeAndNonsenseChangesNothing) {
    struct Case {
        const char* typed; // nullptr: Cancel
        double expected;   // the zoom afterwards, from 0.5
    };
    // A percentage out of range is brought to the nearest limit: 5 becomes 20 % and 5000 becomes
    // 1200 %. Digits in front of other letters count, so 75abc is 75. Zero is not raised to the
    // lower limit but ignored, like a text without a number.
    const Case cases[] = {{"150", 1.5}, {"5", 0.2},  {"5000", 12.0}, {"75abc", 0.75}, {"abc", 0.5},
                          {"0", 0.5},   {"", 0.5},   {nullptr, 0.5}, {"50", 0.5}};
    const VifRef vif = Viewer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "(cancel)");
        // Set again for each row, as an accepted value has changed it and the field's default is
        // taken from it.
        Tab(vif)->Scale = 0.5;
        if (c.typed) prompter_->AnswerInput(QString::fromUtf8(c.typed));
        else prompter_->AnswerInputCancel();
        const int before = Redraws();
        EXPECT_TRUE(Run("ViewInputSize"));
        EXPECT_DOUBLE_EQ(Tab(vif)->Scale, c.expected);
        // Entering 50 is a valid answer, but it equals the present zoom and so costs no redraw.
        EXPECT_EQ(Redraws() - before, c.expected != 0.5 ? 1 : 0);
        const InputRequest asked = prompter_->Inputs().back();
        EXPECT_EQ(asked.defaultValue, "50.0");
        EXPECT_EQ(asked.prompt, "表示サイズ");
        EXPECT_EQ(asked.unit, "%");
        EXPECT_EQ(asked.parent, nullptr);
    }
}

// ---------------------------------------------------------------- copy and selection

TEST_F(PictureMenuTest, CopyPutsTheSelectionOrTheWholePictureOnTheClipboard) {
    // Red grows by 6 for each column and green by 8 for each line, at most 234 and 232, so no
    // value overflows and no two pixels are alike. A copy shifted by a single pixel would
    // therefore be noticed.
    QImage source(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) source.setPixel(x, y, qRgb(x * 6, y * 8, 100));
    const QString path = dir.filePath(QStringLiteral("ramp.png"));
    ASSERT_TRUE(source.save(path, "PNG"));
    const VifRef vif = PictureViewerInterface::New(KavioFile::New(FolderItem(path)));
    UntilRead(vif);
    Front(vif);
    // Left 10, top 5, 8 wide and 6 high: the copy's first pixel is (10, 5) of the source and its
    // last, (7, 5), is (17, 10).
    Tab(vif)->Selection = {10, 5, 8, 6};
    vif->Redraw();

    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(Run("EditCopy"));
    const QImage selected = QGuiApplication::clipboard()->image();
    ASSERT_EQ(selected.size(), QSize(8, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(selected.pixel(x, y), source.pixel(10 + x, 5 + y)) << x << "," << y;

    EXPECT_TRUE(Run("EditSelectNone"));
    EXPECT_TRUE(Run("EditCopy"));
    // Converted first, because QImage finds two pictures with different formats unequal even if
    // their colours agree.
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), source);
    EXPECT_TRUE(prompter_->Messages().empty());

    const VifRef empty = PictureViewerInterface::New(nullptr);
    Front(empty);
    // Emptied so that the last check means something: the earlier copy would otherwise still be
    // there after the failed one.
    QGuiApplication::clipboard()->clear();
    // The dispatch reports that the window took the command, not that it succeeded; the failure
    // shows only in the message.
    EXPECT_TRUE(Run("EditCopy"));
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    const MessageRequest caution = prompter_->Messages().back();
    EXPECT_EQ(caution.message, "画像のコピーに失敗しました");
    EXPECT_EQ(caution.action, "OK");
    EXPECT_EQ(caution.cancel, "");
    EXPECT_EQ(caution.kind, 2);
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
}

TEST_F(PictureMenuTest, SelectAllAndNoneReachTheTabAndTheTypedSelectionOpensOnTheLeftField) {
    const VifRef vif = Viewer();
    EXPECT_TRUE(Run("EditSelectAll"));
    // The whole 40 x 30 picture in its own pixels, whatever the zoom.
    EXPECT_EQ(Tab(vif)->Selection, (Coordinates::sRect{0, 0, 40, 30}));
    EXPECT_TRUE(Run("EditSelectNone"));
    // A width below 1 is how a tab says that nothing is selected, and the status text then leaves
    // the selection out.
    EXPECT_LT(Tab(vif)->Selection.w, 1);
    EXPECT_EQ(Window(vif)->MakeStatusInfoText(Tab(vif)).indexOf(QStringLiteral("選択")), -1);

    bool shown = false;
    // Takes the place of the modal loop, so the dialog is looked at without waiting for a user.
    // The flag proves that it was opened at all, as the check inside would otherwise be skipped
    // silently.
    WinSelectionSize::ScopedModalRunner runner([&](WinSelectionSize& d) {
        shown = true;
        EXPECT_EQ(d.focusWidget(), d.TFLeft());
    });
    Pass();
    ASSERT_TRUE(On("EditSelectInput"));
    EXPECT_TRUE(Run("EditSelectInput"));
    EXPECT_TRUE(shown);
}

// ---------------------------------------------------------------- favourites, slideshow, closing

TEST_F(PictureMenuTest, AddToFavouritesNeedsTheFileAndTheList) {
    SpFolders::ResetForTesting();
    // Must come before the list is fetched, so that the cast to KavioPickUpFolder finds the right
    // kind of folder object.
    ModelClasses::RegisterFolderObjectMaker();
    const auto favorites = std::dynamic_pointer_cast<KavioPickUpFolder>(SpFolders::Favorite());
    ASSERT_TRUE(favorites);
    // The count taken below is the base of the later checks, so the list must have been read by
    // then.
    ASSERT_TRUE(test::WaitUntil([&] { return !favorites->IsOpening(); })); // read on its open's worker
    const QString listPath = favorites->GetFolderItem().NativePath();
    ASSERT_TRUE(favorites->Exists());
    const int before = favorites->Count();

    const VifRef vif = Viewer();
    const QString picture = Tab(vif)->File->GetFolderItem().NativePath();
    // A missing file (once a look, the folder's change watch, saw it gone),
    // then a missing list (removed: a renamed one is followed).
    const QByteArray pictureBytes = test::ReadAll(picture);
    ASSERT_TRUE(QFile::remove(picture));
    // The file object keeps what it last knew of the disk; this look makes it notice the loss, and
    // the same call after the restore makes it notice the return.
    Tab(vif)->File->Update();
    EXPECT_TRUE(Run("FileAddtoFavorite"));
    ASSERT_TRUE(test::WriteAll(picture, pictureBytes));
    Tab(vif)->File->Update();
    const QByteArray listBytes = test::ReadAll(listPath);
    ASSERT_TRUE(QFile::remove(listPath));
    ASSERT_FALSE(favorites->Exists());
    EXPECT_TRUE(Run("FileAddtoFavorite"));
    // The list is put back with its former contents before the checks, so that the last part can
    // add to it.
    ASSERT_TRUE(test::WriteAll(listPath, listBytes));
    ASSERT_EQ(prompter_->Messages().size(), 2u) << prompter_->Messages().back().message.toStdString();
    EXPECT_EQ(prompter_->Messages()[0].message, "ファイルが見つかりません");
    EXPECT_EQ(prompter_->Messages()[1].message, "お気に入りが見つかりません");
    for (const MessageRequest& m : prompter_->Messages()) {
        EXPECT_EQ(m.kind, 3);
        EXPECT_EQ(m.action, "OK");
        EXPECT_EQ(m.cancel, "");
    }
    EXPECT_EQ(favorites->Count(), before) << "nothing added";

    EXPECT_TRUE(Run("FileAddtoFavorite"));
    ASSERT_TRUE(test::WaitUntil([&] { return favorites->Count() == before + 1; })); // looked at on a worker
    // The contents are numbered from 1, so the new entry, added at the end, is found at before +
    // 1.
    EXPECT_EQ(favorites->GetContentsAtNum(before + 1)->GetFolderItem().NativePath(), picture);
    EXPECT_TRUE(QFile::exists(picture)) << "the file stays where it is";
    EXPECT_EQ(prompter_->Messages().size(), 2u);
    // The list fetched here must not stay cached for the tests that follow.
    SpFolders::ResetForTesting();
}

TEST_F(PictureMenuTest, TheSlideshowPlaysEveryTabFromTheFirst) {
    std::vector<QStringList> shows;
    // Registering this hook is also what makes the item available: without a player for lists
    // SlideStart is off.
    ViewerOFIHooks::SetSlideshowListHook([&shows](const KFListRef& files) {
        QStringList names;
        for (const KavioFileRef& f : files->GetFiles()) names << f->DisplayName();
        shows.push_back(names);
    });
    const VifRef vif = Viewer(3);
    ASSERT_EQ(vif->Status()->StatusTable()->CrIndex(), 2) << "the third tab is current";
    Pass();
    ASSERT_TRUE(On("SlideStart"));
    EXPECT_TRUE(Run("SlideStart"));
    ASSERT_EQ(shows.size(), 1u);
    // The order is that of the tabs, starting with the first, although the third was current when
    // the command ran.
    EXPECT_EQ(shows[0], (QStringList{"a.png", "b.png", "c.png"}));
}

TEST_F(PictureMenuTest, CloseTakesTheCurrentTabAndTheLastOneTakesTheWindow) {
    const VifRef vif = Viewer(2);
    EXPECT_TRUE(Run("FileClose"));
    // b.png, the current one, has gone; the window stays because a tab is left.
    EXPECT_EQ(vif->Files().size(), 1u);
    EXPECT_EQ(vif->Files()[0]->DisplayName(), "a.png");
    EXPECT_TRUE(Run("FileClose"));
    EXPECT_TRUE(vif->IsClosed());
}

// ---------------------------------------------------------------- undo, save, print

TEST_F(PictureMenuTest, UndoAndRedoMoveThroughTheStepsAndRedrawOnlyWhenOffered) {
    const VifRef vif = Viewer();
    const EditablePictureRef img = Tab(vif)->GetImg();
    int redraws = Redraws();
    // The window answers for the command even without a step to go back to, so only the redraw
    // count shows that nothing happened.
    EXPECT_TRUE(Run("EditUndo"));
    EXPECT_EQ(Redraws(), redraws) << "nothing to undo: no redraw";

    img->Stack(nullptr);
    img->ChangePicture(test::SolidPicture(40, 30, Qt::green), nullptr);
    redraws = Redraws();
    EXPECT_TRUE(Run("EditUndo"));
    // The redraw comes within the command, before the picture has been read back; what it shows is
    // checked after the wait.
    EXPECT_EQ(Redraws(), redraws + 1);
    // The step undone to comes back from its file on the loading worker.
    UntilRead(vif);
    ASSERT_TRUE(Window(vif)->MView()->Image());
    // Checked in the view and then in the tab's picture, since the one could move to the step
    // without the other.
    EXPECT_EQ(QColor(Window(vif)->MView()->Image()->Image().pixel(3, 3)), QColor(Qt::red)) << "shown";
    EXPECT_EQ(QColor(img->Picture(false)->Image().pixel(3, 3)), QColor(Qt::red));
    redraws = Redraws();
    EXPECT_TRUE(Run("EditRedo"));
    EXPECT_EQ(Redraws(), redraws + 1);
    UntilRead(vif); // and the step redone to from its swap file
    ASSERT_TRUE(Window(vif)->MView()->Image());
    EXPECT_EQ(QColor(Window(vif)->MView()->Image()->Image().pixel(3, 3)), QColor(Qt::green)) << "shown";
    EXPECT_EQ(QColor(img->Picture(false)->Image().pixel(3, 3)), QColor(Qt::green));
    redraws = Redraws();
    EXPECT_TRUE(Run("EditRedo"));
    EXPECT_EQ(Redraws(), redraws) << "nothing to redo";
}

TEST_F(PictureMenuTest, ASaveThatCannotWriteTheFileAsksForAnotherPlace) {
    const VifRef vif = Viewer();
    const QString path = Tab(vif)->File->GetFolderItem().NativePath();
    const EditablePictureRef img = Tab(vif)->GetImg();
    img->Stack(nullptr);
    img->ChangePicture(test::SolidPicture(40, 30, Qt::green), nullptr);
    const QString other = dir.filePath(QStringLiteral("other.png"));
    int placesAsked = 0;
    // Answers for the save dialog with a fixed place and counts how often it was asked.
    SaveAsDialog::ScopedRunner dialog([&](const SaveAsDialog&) {
        ++placesAsked;
        return FolderItem(other);
    });
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    // Queued for the question that the failed save raises; its action button leads on to choosing
    // another place.
    prompter_->AnswerMessage(MessageButton::Action);
    EXPECT_TRUE(Run("FileSaveSeve"));
    // The save runs in the background and holds off the program's end while it does, so a count of
    // 0 means that the writing is over.
    ASSERT_TRUE(test::WaitUntil([] { return AppQuitLocker::Count() == 0; }));
    chmod(QFile::encodeName(path).constData(), 0644);
    EXPECT_EQ(placesAsked, 1);
    ASSERT_TRUE(QFile::exists(other));
    EXPECT_EQ(QColor(OSLib::OpenAsPictureByCoreGraphics(other)->Image().pixel(3, 3)), QColor(Qt::green));
    // The file on disk must still have its first colour: the edit went only to the new place.
    EXPECT_EQ(QColor(OSLib::OpenAsPictureByCoreGraphics(path)->Image().pixel(3, 3)), QColor(Qt::red))
        << "the read-only file is untouched";
    EXPECT_EQ(Tab(vif)->File->GetFolderItem().NativePath(), other) << "the new file is the tab's";
}

TEST_F(PictureMenuTest, PrintingTurnsALandscapePictureOntoAPortraitPage) {
    print_test::ScopedPdfPrinting pdf;
    const VifRef empty = PictureViewerInterface::New(nullptr);
    Front(empty);
    EXPECT_TRUE(Run("FilePrintPic"));
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    const MessageRequest note = prompter_->Messages().back();
    EXPECT_EQ(note.message, "画像の印刷に失敗しました");
    EXPECT_EQ(note.explanation, "画像が見つかりません");
    EXPECT_EQ(note.action, "OK");
    EXPECT_EQ(note.cancel, "");
    EXPECT_EQ(note.kind, 1);
    // The missing picture is found before the print dialog, so the user is not asked for settings
    // in vain.
    EXPECT_EQ(pdf.dialogs->prints, 0);

    const VifRef vif = PictureViewerInterface::New(PictureFile(QStringLiteral("wide.png"), 400, 100, Qt::red));
    UntilRead(vif);
    Front(vif);
    EXPECT_TRUE(Run("FilePrintPic"));
    EXPECT_EQ(pdf.dialogs->prints, 1);
    ASSERT_EQ(print_test::PdfPages(pdf.Pdf()), 1);
    // The page count has been checked by now; what follows needs the page as an image.
    if (!print_test::HavePoppler()) GTEST_SKIP() << "no pdftoppm to look at the page";
    const QImage page = print_test::PdfPageImage(pdf.Pdf(), 1);
    ASSERT_FALSE(page.isNull());
    EXPECT_LT(page.width(), page.height()) << "a portrait page";
    // Grows into the smallest rectangle around all reddish pixels. The tolerance of 40 takes in
    // edges blended by the rendering.
    QRect red;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (test::Near(QColor(page.pixel(x, y)), QColor(Qt::red), 40)) red |= QRect(x, y, 1, 1);
    ASSERT_FALSE(red.isEmpty());
    // The picture is 400 x 100, so turned it is four times as high as wide. Asking for more than
    // three leaves room for rounding and soft edges, while an unturned one would miss by far.
    EXPECT_GT(red.height(), 3 * red.width()) << "turned a quarter turn";

    // Cancelled: nothing printed, nothing told.
    pdf.dialogs->confirmPrint = false;
    EXPECT_TRUE(Run("FilePrintPic"));
    // Still only the note about the empty viewer from the start of the test.
    EXPECT_EQ(prompter_->Messages().size(), 1u);
}

} // namespace
} // namespace kavio::viewer_test
