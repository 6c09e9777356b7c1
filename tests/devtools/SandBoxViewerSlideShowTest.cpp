// The launcher's two buttons that make something new on every press: a
// picture viewer on a chosen file (an empty one after a cancel) and a
// slideshow of the front folder window's selection, on real viewers, real
// folder controllers and the real slideshow.
#include "devtools/WinDebugSandBox.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "folderview/commands/ControllerFixture.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "folderview/tabs/WindowTransparentAnimater.h"
#include "folderview/tabs/ZbExWinMng.h"
#include "picture/viewer/PictureViewerInterface.h"
#include "picture/viewer/PictureViewers.h"
#include "picture/viewer/WinPictureViewer.h"
#include "runtime/OpenDialog.h"
#include "slideshow/MivoSlideshowMng.h"
#include "slideshow/WinMivoSlideShow.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"
#include "viewers/PictureViewerAccess.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/PictureViewerSettings.h"
#include "widgets/windows/WindowList.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

namespace kavio {
namespace {

// The show a slideshow window holds (kept for the window's own handlers).
struct SandBoxShowWindow : WinMivoSlideShow {
    using WinMivoSlideShow::SlideshowController;
};

// Viewers, shows, fades and the launcher live in process-wide registries, so this fixture resets
// them before and after each test. Fades run on a clock the fixture moves by hand, so closing a
// window never waits for real time.
class SandBoxMakesNew : public commands_test::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        PictureViewerSettings::ResetForTesting();
        PictureViewers::Install();
        MivoSlideshowMng::ResetForTesting();
        ZbExWinMng::ResetForTesting();
        // The clock captures this fixture, so TearDown has to take it away again before the object
        // is gone.
        ZbExWinMng::SetClock([this] { return fadeUs_; });
        ZbExWinMng::SetAlphaSink([](QWidget*, double) {});
    }
    void TearDown() override {
        // Order matters from here on. Shows are closed first, then their fades are run out while
        // the hand-moved clock and the animators are still in place; only after that are the
        // viewers, the registry and the launcher taken down and the globals reset.
        for (const MivoSlideshowRef& show : Shows()) show->Close();
        EndFades();
        // Counting down keeps the remaining indexes valid if a viewer leaves the registry as it
        // closes.
        for (int64_t i = PictureViewerMng::CountViewer() - 1; i >= 0; --i)
            if (const PictureViewerRef viewer = PictureViewerMng::GetViewerAtIndex(i)) viewer->Close(false);
        PictureViewerMng::detail::ClearRegistry();
        PictureViewerAccess::SetRegistry(nullptr);
        PictureViewerMng::SetViewerMaker(nullptr);
        // Deleting null does nothing, so a test that never made a launcher may end here too.
        delete WinDebugSandBox::Instance();
        FlushDeletes();
        PictureViewerSettings::ResetForTesting();
        MivoSlideshowMng::ResetForTesting();
        ZbExWinMng::ResetForTesting();
        ZbExWinMng::SetClock(nullptr);
        ZbExWinMng::SetAlphaSink(nullptr);
        ControllerFixture::TearDown();
    }

    // The shows whose windows are open.
    static std::vector<MivoSlideshowRef> Shows() {
        std::vector<MivoSlideshowRef> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* view = qobject_cast<WinMivoSlideShow*>(w)) {
                // The using-declaration in SandBoxShowWindow makes the member nameable here, but
                // the pointer still has the base class's type, so it applies to a plain
                // WinMivoSlideShow without a cast.
                const MivoSlideshowRef& show = view->*(&SandBoxShowWindow::SlideshowController);
                // A window may still be listed with no show or with a closed one; neither counts
                // as a running show.
                if (show && !show->IsClosed()) out.push_back(show);
            }
        return out;
    }
    // Runs every fade to its end, closing what fades out.
    void EndFades() {
        // One fade's end can lead to another's start, so the sweep is repeated. Four steps take
        // the clock from 10,000,000 to 18,000,000, and each step fires every animator still
        // running.
        for (int i = 0; i < 4; ++i) {
            fadeUs_ += 2'000'000;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (WindowTransparentAnimater* a = ZbExWinMng::RunningAnimator(w)) a->OnAction();
        }
        QCoreApplication::processEvents();
    }
    // The viewers' windows, in the order they were registered.
    static std::vector<WinPictureViewer*> ViewerWindows() {
        std::vector<WinPictureViewer*> out;
        for (int64_t i = 0; i < PictureViewerMng::CountViewer(); ++i) {
            // A viewer of another kind gives a null entry instead of being skipped, so positions
            // match the registry and the size equals the viewer count. Callers check for null
            // before use.
            auto vif = std::dynamic_pointer_cast<PictureViewerInterface>(PictureViewerMng::GetViewerAtIndex(i));
            out.push_back(vif ? dynamic_cast<WinPictureViewer*>(vif->View()) : nullptr);
        }
        return out;
    }
    WinDebugSandBox* Launcher() {
        WinDebugSandBox* box = WinDebugSandBox::Shared();
        box->show();
        // Raising the launcher on each call puts it above folder windows opened earlier, as it is
        // when a user presses its buttons.
        WindowList::BringToFront(box);
        return box;
    }

    // Members are initialised in declaration order, so the prompter must stay above the scope that
    // installs it.
    std::shared_ptr<ScriptedPrompter> prompter_ = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter prompterScope_{prompter_};
    double fadeUs_ = 10'000'000;
};

TEST_F(SandBoxMakesNew, PictureViewerOpensANewViewerOnEveryPressAndAnEmptyOneAfterACancel) {
    QTemporaryDir dir;
    const QString red = dir.filePath(QStringLiteral("red.jpg"));
    ASSERT_TRUE(test::Filled(40, 30, Qt::red).save(red, "JPEG"));
    WinDebugSandBox* box = Launcher();
    {
        // The runner answers in place of the real dialog, and only within this block; both presses
        // get the same file.
        OpenDialog::ScopedRunner choose([&](const OpenDialog& d) {
            EXPECT_TRUE(d.Filter.isEmpty());
            return FolderItem(red);
        });
        box->Button("PictureViewer")->click();
        box->Button("PictureViewer")->click();
    }
    std::vector<WinPictureViewer*> windows = ViewerWindows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_NE(windows[0], windows[1]);
    for (WinPictureViewer* w : windows) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        // The picture is read on a worker: the window shows its first rows
        // as they come, the whole once read.
        EXPECT_TRUE(test::WaitUntil([&] {
            // The image may still be null or partly read on early polls, hence the null check. The
            // tolerance of 8 allows for JPEG loss.
            const Picture now = w->MView()->Image();
            return now && test::Near(now->Image().pixelColor(20, 15), Qt::red, 8);
        }));
        const Picture shown = w->MView()->Image();
        ASSERT_TRUE(shown) << "the chosen picture is shown";
        EXPECT_EQ(shown->Image().size(), QSize(40, 30));
        EXPECT_TRUE(test::Near(shown->Image().pixelColor(20, 15), Qt::red, 8));
    }

    // A cancel: one more window, showing nothing, and no failure.
    {
        // An empty FolderItem is what the launcher sees after a cancel.
        OpenDialog::ScopedRunner cancel([](const OpenDialog&) { return FolderItem(); });
        box->Button("PictureViewer")->click();
    }
    windows = ViewerWindows();
    // The two earlier viewers are still open, so the cancelled press adds the third, at index 2.
    ASSERT_EQ(windows.size(), 3u);
    ASSERT_NE(windows[2], nullptr);
    EXPECT_TRUE(windows[2]->isVisible());
    EXPECT_FALSE(windows[2]->MView()->Image());
    EXPECT_TRUE(prompter_->Messages().empty());
}

TEST_F(SandBoxMakesNew, SlideShowNeedsAFolderWindowAndASelection) {
    WinDebugSandBox* box = Launcher();
    box->Button("SlideShow")->click();
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    EXPECT_EQ(prompter_->Messages()[0].message, QStringLiteral("No FolderViewer"));
    EXPECT_TRUE(Shows().empty()) << "no show without a folder window";

    const ViewerInterfaceRef viewer = NewViewer();
    // The folder is opened with nothing selected, so the press gets past the missing-window check
    // and stops at the selection.
    viewer->Open(MakeFolder(QStringLiteral("pics"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    viewer->Show();
    WindowList::BringToFront(box);
    box->Button("SlideShow")->click();
    // Messages pile up over the test, so the second press is read at index 1.
    ASSERT_EQ(prompter_->Messages().size(), 2u);
    EXPECT_EQ(prompter_->Messages()[1].message, QStringLiteral("No Img Selected"));
    EXPECT_TRUE(Shows().empty());
}

TEST_F(SandBoxMakesNew, SlideShowPlaysTheFrontFolderWindowsSelectionAsItIsAtTheInitialSettings) {
    // A stored default that must not be used.
    MivoSlideshowMng::DefaultSetting()->Interval = 9;
    // Both stored values differ from the 4 and true expected below, so a show that took either
    // from the defaults would be caught.
    MivoSlideshowMng::DefaultSetting()->IsFullScreen = false;

    const FolderItem dir = MakeDir(QStringLiteral("mixed"), {QStringLiteral("a.jpg"), QStringLiteral("c.txt"),
                                                             QStringLiteral("d.jpg"), QStringLiteral("e.jpg")});
    // The subfolder joins the four files, which makes the count of five checked below.
    QDir().mkpath(dir.NativePath() + QStringLiteral("/b-folder"));
    const ViewerInterfaceRef behind = NewViewer();
    behind->Open(MakeFolder(QStringLiteral("other"), {QStringLiteral("x.jpg")}));
    behind->Show();
    // The rear window has a full selection of its own; if the launcher took the wrong window,
    // x.jpg would turn up in the show.
    behind->Folder()->SelectAll();
    const ViewerInterfaceRef front = NewViewer();
    front->Open(KavioFolderMng::NewKavioFolderForMainView(dir));
    front->Show();
    WindowList::BringToFront(front->ViewerWindow());
    WinDebugSandBox* box = Launcher(); // in front of both folder windows

    const KavioFolderRef folder = front->Folder();
    ASSERT_EQ(folder->Count(), 5);
    QStringList names;
    // Folder positions start at 1 while the name list starts at 0, so names[0] is item 1. The
    // selection below adds the 1 back.
    for (int i = 1; i <= folder->Count(); ++i) names << folder->GetContentsAtNum(i)->GetFolderItem().Name();
    // Picked out of order: the folder, the text file and a picture.
    const QStringList picked = {QStringLiteral("e.jpg"), QStringLiteral("b-folder"), QStringLiteral("c.txt")};
    for (const QString& name : picked) folder->SetSelect(int(names.indexOf(name)) + 1, true);

    box->Button("SlideShow")->click();
    EXPECT_TRUE(prompter_->Messages().empty());
    const std::vector<MivoSlideshowRef> shows = Shows();
    ASSERT_EQ(shows.size(), 1u);
    const KFListRef files = shows[0]->Settings()->Files();
    QStringList got;
    for (int i = 0; i < files->Count(); ++i) got << files->GetFileAtIndex(i)->GetFolderItem().Name();
    QStringList expected;
    // Walking the names in folder order, not the picked list, gives the expected order without
    // assuming how the folder sorts. Picking e.jpg first must not put it first in the show.
    for (const QString& name : names)
        if (picked.contains(name)) expected << name;
    EXPECT_EQ(got, expected) << "exactly the selection, in folder order";
    EXPECT_EQ(shows[0]->Settings()->Interval, 4);
    EXPECT_TRUE(shows[0]->Settings()->IsFullScreen);
    // This compares identity: the show must hold a settings object of its own, not the shared
    // default.
    EXPECT_NE(shows[0]->Settings(), MivoSlideshowMng::DefaultSetting());

    // Every press starts another show.
    box->Button("SlideShow")->click();
    // The first show is still open, so the second press has added one and not replaced it.
    EXPECT_EQ(Shows().size(), 2u);
}

} // namespace
} // namespace kavio
