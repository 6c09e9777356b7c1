// The folder window's handlers of its buttons, slider, search field and
// start-up timer, on real controllers.
#include "WinTabFixture.h"

#include "folderview/panels/grid/KavioFileViewPanel.h"
#include "folderview/panels/single/KavioSingleViewPanel.h"
#include "folderview/toolbar/FolderViewerToolBar.h"
#include "folderview/window/BevelButton.h"
#include "model/bundle/BundlePictures.h"
#include "search/IncrementalFileSearch.h"
#include "support/MainThreadFsCalls.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/KavioViewersMng.h"
#include "widgets/controls/SmoothSlider.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

namespace kavio::window_test {
namespace {

// Runs the window's handlers and checks what they leave in the viewer. A test makes a viewer and
// window with ViewerOn, acts by a click, a set value, an emitted signal or a direct call of a
// handler, then reads the status entry, the folder path or the fixture's recordings. The fixture's
// view-type hook both records the type and writes SingleView, so later steps of a test build on
// earlier ones. Where an answer comes from a worker, the test waits before it checks.
class ControlsTest : public WinTabFixture {
protected:
    // A controller that has shown A, then B (so back leads to A).
    ViewerInterfaceRef ViewerAfterTwoFolders() {
        ViewerInterfaceRef viewer = ViewerOn(MakeFolder(QStringLiteral("A"), {QStringLiteral("a1")}));
        viewer->Open(MakeFolder(QStringLiteral("B"), {QStringLiteral("b1")}));
        return viewer;
    }
    // Joins text only and creates nothing on disk; rel must not begin with a slash.
    QString PathIn(const QString& rel) const { return Home() + QLatin1Char('/') + rel; }
};

TEST_F(ControlsTest, BackLeavesTheSingleViewFirstThenStepsBack) {
    ViewerInterfaceRef viewer = ViewerAfterTwoFolders();
    TestWinTab* window = Win(viewer);
    // Written straight to the status, past the view-type hook, so viewTypes is still empty when
    // the button is pressed.
    Current(viewer)->SingleView = true;

    // A click on a disabled button does nothing, and this one is built disabled. Enabling it here
    // keeps the test independent of when the window does so.
    window->MBack()->setEnabled(true);
    window->MBack()->click();
    // The recorded type is not "single", so the hook clears SingleView. The first click is used up
    // by that, which is why the folder is still B.
    EXPECT_EQ(viewTypes, QStringList{QString()});
    EXPECT_FALSE(Current(viewer)->SingleView);
    EXPECT_EQ(CurrentPath(viewer), PathIn(QStringLiteral("B")));

    // With SingleView now false the same button steps back through the history. The count of one
    // type below shows that this click asked for no change of view.
    window->MBack()->click();
    EXPECT_EQ(CurrentPath(viewer), PathIn(QStringLiteral("A")));
    EXPECT_EQ(viewTypes.size(), 1);

    // Despite its name this one goes forward again, from A to B. It is called directly, so the
    // button's enabled state plays no part.
    window->MPrev_Action(window->MPrev());
    EXPECT_EQ(CurrentPath(viewer), PathIn(QStringLiteral("B")));
}

TEST_F(ControlsTest, UpOpensTheParentOrLeavesTheSingleView) {
    MakeDir(QStringLiteral("P/C"));
    ViewerInterfaceRef viewer = ViewerOn(MakeFolder(QStringLiteral("P/C")));
    TestWinTab* window = Win(viewer);

    // The same handler is called twice from P/C: first it only leaves the single view, then, with
    // SingleView cleared by the hook, it opens P.
    Current(viewer)->SingleView = true;
    window->MUp_Action(window->MUp());
    EXPECT_EQ(viewTypes, QStringList{QString()});
    EXPECT_EQ(CurrentPath(viewer), PathIn(QStringLiteral("P/C")));

    // By the folder as the window last saw it: the button asks its disk
    // nothing.
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { window->MUp_Action(window->MUp()); });
    // rfind with position 0 can match only at the start, so it returns 0 exactly when the path
    // begins with home/P. That covers both P and P/C; any other path gives npos and passes.
    for (const test::FsCall& call : calls)
        EXPECT_NE(call.path.rfind(PathIn(QStringLiteral("P")).toStdString(), 0), 0u) << test::Describe({call});
    EXPECT_EQ(CurrentPath(viewer), PathIn(QStringLiteral("P")));

    // A folder that is gone (as the window's watch saw) changes nothing.
    const KavioFolderRef gone = MakeFolder(QStringLiteral("Gone"));
    viewer->Open(gone);
    QDir(PathIn(QStringLiteral("Gone"))).removeRecursively();
    // The handler goes by what the folder object last saw, so the removal must be read into the
    // object before the button is used.
    gone->Update();
    window->MUp_Action(window->MUp());
    // Compares the reference, not the path: the status must still hold this very folder object.
    EXPECT_EQ(Current(viewer)->Folder, gone);
}

TEST_F(ControlsTest, TheSliderSetsTheIconSizeAndTheLabelShowsItsValue) {
    ViewerInterfaceRef viewer = ViewerOn(MakeFolder(QStringLiteral("A")));
    TestWinTab* window = Win(viewer);
    // A real change, as the slider is built at 100; 512 is also its maximum.
    window->MIconSize()->setValue(512);
    EXPECT_EQ(Current(viewer)->IconSize, 512);
    EXPECT_EQ(window->STSize()->text(), QStringLiteral("512"));

    // A value the status already holds still reaches the label.
    Current(viewer)->IconSize = 300;
    // The slider was last set to 512, so 300 is a change for it though not for the status. The
    // label is emptied first so that "300" can only have been written by the handler.
    window->STSize()->setText(QString());
    window->MIconSize()->setValue(300);
    EXPECT_EQ(window->STSize()->text(), QStringLiteral("300"));
    EXPECT_EQ(Current(viewer)->IconSize, 300);
}

TEST_F(ControlsTest, ModeButtonsSwitchOnlyWhenPressedIntoTheOtherMode) {
    ViewerInterfaceRef viewer = ViewerOn(MakeFolder(QStringLiteral("A")));
    TestWinTab* window = Win(viewer);
    BevelButton* grid = window->BBViewModeM();
    BevelButton* single = window->BBViewModeS();

    // The grid button is built pressed, so the first click turns its value to false. A release
    // must not ask for a view type.
    grid->click(); // releases the pressed grid button
    EXPECT_FALSE(grid->Value());
    EXPECT_TRUE(viewTypes.isEmpty());
    EXPECT_FALSE(Current(viewer)->SingleView);

    single->click();
    EXPECT_EQ(viewTypes, QStringList{QStringLiteral("single")});
    EXPECT_TRUE(Current(viewer)->SingleView);

    // Pressing single again while the tab shows a single picture: nothing.
    single->SetValue(false);
    single->click();
    EXPECT_EQ(viewTypes.size(), 1);

    // The first click left this button released, so this one presses it, and with SingleView true
    // that is a switch to the other mode.
    grid->click();
    EXPECT_EQ(viewTypes, (QStringList{QStringLiteral("single"), QString()}));
    EXPECT_FALSE(Current(viewer)->SingleView);
}

TEST_F(ControlsTest, ModeButtonsTakeTheIconOfTheirStateWhenOpened) {
    ViewerInterfaceRef viewer = ViewerOn(MakeFolder(QStringLiteral("A")));
    TestWinTab* window = Win(viewer);
    // The grid button is built pressed, so now both are. The value has to be set before the Open
    // handlers run, since they choose the picture by it.
    window->BBViewModeS()->SetValue(true);
    // The buttons opened at the window's first show, for the first status.
    window->BBViewModeM_Open(window->BBViewModeM());
    window->BBViewModeS_Open(window->BBViewModeS());
    EXPECT_EQ(window->BBViewModeM()->IconPicture(), PicButtonMulti2());
    EXPECT_EQ(window->BBViewModeS()->IconPicture(), PicButtonSingle2());
}

TEST_F(ControlsTest, SearchFocusSelectsTheItemAndScrollsItsRowToTheTop) {
    const KavioFolderRef big = NumberedFolder(QStringLiteral("big"), 100);
    const KavioFolderRef small = NumberedFolder(QStringLiteral("small"), 10);
    // With 4 columns and 5 rows a page holds 20 items. The 25th has index 24, which starts row 6,
    // so the first index is 24. The 100th lies in the row starting at 96, but 100 items fill 25
    // rows and the last full page starts at row 20, index 80. Ten items fit one page, so the start
    // is 0. With 0 columns taken as 1, index 24 is its own row.
    struct Case {
        const char* what;
        KavioFolderRef folder;
        int n;
        int64_t columns;
        const char* kind;
        int64_t firstIndex; // -1: unchanged
    } cases[] = {
        {"the 25th of 100 in 4 x 5", big, 25, 4, "crdir", 24},
        {"the 100th of 100 stays in view", big, 100, 4, "crdir", 80},
        {"the 97th starts the last rows", big, 97, 4, "crdir", 80},
        {"a folder that fits starts at 0", small, 9, 4, "crdir", 0},
        {"no column counts as one", big, 25, 0, "crdir", 24},
        {"a history entry does nothing", big, 25, 4, "history", -1},
        {"a spotlight entry does nothing", big, 25, 4, "spotlight", -1},
    };
    for (const Case& c : cases) {
        ViewerInterfaceRef viewer = ViewerOn(c.folder);
        TestWinTab* window = Win(viewer);
        // Fixes the column and row counts; those of the real grid would vary with the window's
        // size and make the expected indexes uncertain.
        window->fixedGrid = true;
        window->grid.columns = c.columns;
        // 7 is none of the expected results, so both a missing change and an unwanted one show up.
        Current(viewer)->FirstIndex = 7;
        // The cases share two folder objects, so a selection from the case before must go, or the
        // checks for focus 0 and for a single selected item would read old state.
        c.folder->SelectNone();
        // Numbers count from 1 while FirstIndex counts from 0: item 25 is index 24.
        Q_EMIT window->TFSearch()->SearchFocused(c.folder->GetContentsAtNum(c.n), QString::fromLatin1(c.kind));
        if (c.firstIndex < 0) {
            EXPECT_EQ(Current(viewer)->FirstIndex, 7) << c.what;
            EXPECT_EQ(c.folder->GetFocusedNum(), 0) << c.what;
        } else {
            EXPECT_EQ(Current(viewer)->FirstIndex, c.firstIndex) << c.what;
            EXPECT_EQ(c.folder->GetFocusedNum(), c.n) << c.what;
            EXPECT_EQ(c.folder->SelectionIndex().size(), 1) << c.what;
        }
        // Closed before the next round, as the next case may show the same folder object in a new
        // viewer.
        viewer->Close();
    }
}

TEST_F(ControlsTest, SearchChoiceOpensAFolderOrHandsAPictureOn) {
    ViewerInterfaceRef viewer = ViewerOn(MakeFolder(QStringLiteral("A")));
    TestWinTab* window = Win(viewer);
    MakeDir(QStringLiteral("Other"));
    const QString picture = PathIn(QStringLiteral("A/p.jpg"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture, "JPEG"));

    // Each choice is looked at on a worker first.
    const auto looked = [] { EXPECT_TRUE(test::WaitUntil([] { return WinTabFolderView::SearchChoicesUnderWay() == 0; })); };
    Q_EMIT window->TFSearch()->SearchSelected(KavioFile::New(FolderItem(PathIn(QStringLiteral("Other")))),
                                              QStringLiteral("history"));
    // The choice is not acted on within the emit; checked without this wait, the path could still
    // be that of A.
    looked();
    EXPECT_EQ(CurrentPath(viewer), PathIn(QStringLiteral("Other")));

    Q_EMIT window->TFSearch()->SearchSelected(KavioFile::New(FolderItem(picture)), QStringLiteral("spotlight"));
    looked();
    // Handed on once the dispatcher's worker has looked at it.
    EXPECT_TRUE(test::WaitUntil([] { return KavioViewersMng::OpensUnderWay() == 0; }));
    // A picture goes to the registry and leaves the window's folder alone, so the path is still
    // that of Other.
    EXPECT_EQ(pictures->opened, QStringList{picture});
    EXPECT_EQ(CurrentPath(viewer), PathIn(QStringLiteral("Other")));

    // A result that is gone, or none, does nothing.
    ASSERT_TRUE(image.save(PathIn(QStringLiteral("A/gone.jpg")), "JPEG"));
    // The file object is made while the picture exists and the file is deleted afterwards, so the
    // object refers to something that only a fresh look finds missing.
    const KavioFileRef gone = KavioFile::New(FolderItem(PathIn(QStringLiteral("A/gone.jpg"))));
    QFile::remove(PathIn(QStringLiteral("A/gone.jpg")));
    Q_EMIT window->TFSearch()->SearchSelected(gone, QStringLiteral("crdir"));
    Q_EMIT window->TFSearch()->SearchSelected(nullptr, QStringLiteral("crdir"));
    looked();
    EXPECT_TRUE(test::WaitUntil([] { return KavioViewersMng::OpensUnderWay() == 0; }));
    EXPECT_EQ(CurrentPath(viewer), PathIn(QStringLiteral("Other")));
    // The one entry is the picture from the step above; neither the missing file nor the null
    // added a second.
    EXPECT_EQ(pictures->opened.size(), 1);
}

// Whatever had the keys before a switch of panel (the search field typed
// in, the grid clicked), the panel shown after it has them: the arrow keys
// step through its items, a typed letter does not land in the search field.
TEST_F(ControlsTest, AfterASwitchOfPanelTheShownPanelHasTheKeys) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("Pictures"));
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(PathIn(QStringLiteral("Pictures/") + QLatin1String(name)), "PNG"));
    }
    // Opened only after the pictures have been saved, so the folder has items when its panels are
    // first filled.
    ViewerInterfaceRef viewer = ViewerOn(folder);
    TestWinTab* window = Win(viewer);
    window->show();
    window->activateWindow();
    // QApplication::focusWidget() answers null while no window of the application is active, so
    // every focus check below depends on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QWidget* grid = window->MPanelM();
    QWidget* single = window->MPanelS();

    const struct {
        const char* label;
        QWidget* focused;
    } cases[] = {
        {"the search field", window->TFSearch()},
        {"the grid", grid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from the grid view. The redraw has to come before setFocus, because a
        // widget that is hidden does not take the focus.
        Current(viewer)->SingleView = false;
        viewer->Redraw();
        c.focused->setFocus();
        // A precondition, not the result: without it a case could pass although the keys were
        // never where its label says.
        ASSERT_EQ(QApplication::focusWidget(), c.focused);

        Current(viewer)->SingleView = true;
        viewer->Redraw();
        EXPECT_EQ(QApplication::focusWidget(), single);
        Current(viewer)->SingleView = false;
        viewer->Redraw();
        EXPECT_EQ(QApplication::focusWidget(), grid);
    }
}

TEST_F(ControlsTest, TheStartUpCheckOpensHomeForAMissingFolderOnly) {
    const QString timeout = QStringLiteral("タイムアウト：フォルダが見つかりません。ホームに移動します");
    // The check asks on a worker; its answer comes back through the event
    // loop (at most 5 s here).
    const auto settle = [](const std::function<bool()>& done) {
        // Runs the event loop until done() holds or the time is up, and reports neither. The
        // caller must check the outcome itself.
        const QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    {
        // Begins before the viewer exists, so that a message logged at any point of its life would
        // be counted.
        test::SyslogCapture log;
        ViewerInterfaceRef viewer = ViewerOn(MakeFolder(QStringLiteral("Here")));
        // The main thread asks nothing of the folder's disk.
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls(
            [&] { Win(viewer)->TimerContInitChecker_Action(Win(viewer)->TimerContInitChecker()); });
        // Looks for the folder anywhere in the path, so a call on something inside it counts too.
        for (const test::FsCall& call : calls)
            EXPECT_EQ(call.path.find(PathIn(QStringLiteral("Here")).toStdString()), std::string::npos)
                << test::Describe({call});
        // A message that must not come cannot be waited for. The event loop runs for 300 ms
        // instead, which gives the worker's answer time to arrive; the 5 s limit is not reached.
        const QDeadlineTimer pause(300);
        settle([&] { return pause.hasExpired(); });
        EXPECT_EQ(log.CountOf(timeout), 0);
        EXPECT_EQ(CurrentPath(viewer), PathIn(QStringLiteral("Here")));
    }
    test::SyslogCapture log;
    ViewerInterfaceRef viewer = ViewerOn(MakeFolder(QStringLiteral("Lost")));
    // Removed only after it was opened, so the status names a folder that no longer exists when
    // the check runs.
    QDir(PathIn(QStringLiteral("Lost"))).removeRecursively();
    QTimer* timer = Win(viewer)->TimerContInitChecker();
    ASSERT_TRUE(timer->isActive());
    ASSERT_TRUE(timer->isSingleShot());
    // Raises the timer's own signal instead of waiting out its 2 s. Unlike the direct call above,
    // this also proves that the signal is connected to the handler.
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
    settle([&] { return log.CountOf(timeout) > 0; });
    EXPECT_EQ(log.CountOf(timeout), 1);
    EXPECT_EQ(CurrentPath(viewer), FolderViewerMng::ViewerMng_HomeFolder().NativePath());
}

} // namespace
} // namespace kavio::window_test
