// The folder window's status application: the order of its steps, its
// guard, the current file, the window's frame and the members' places.
#include "StatusFixture.h"

#include "core/geometry/Coordinates.h"
#include "folderview/panels/grid/KavioFileViewPanel.h"
#include "folderview/panels/single/KavioSingleViewPanel.h"
#include "folderview/tabs/FolderViewerTabBar.h"
#include "folderview/tabs/MivoTabItem.h"
#include "folderview/panels/SideFilePreview.h"
#include "folderview/toolbar/FolderViewerToolBar.h"
#include "folderview/window/FolderViewerSep.h"
#include "support/SyslogCapture.h"

#include <QtWidgets/QScrollBar>

namespace kavio::window_test {
namespace {

// Each test changes a window's status, history entry or folder selection, calls Apply and compares
// the result with the widgets, the shared file-info target or the fixture's log. The log tells
// which steps ran and, in flags, which members were changed by the latest pass, and it can make a
// chosen step throw. Several tests put a distinct value in place before the pass, so that a pass
// that did nothing cannot succeed by chance.
class StatusApplicationTest : public StatusFixture {};

const QStringList kOrder{"window", "members", "toolbar", "tab", "sidebar", "panel", "finfo"};

TEST_F(StatusApplicationTest, StepsRunInOrderAndARaisingStepEndsThePass) {
    const ViewerInterfaceRef viewer = Showing(NumberedFolder(QStringLiteral("a"), 3));
    StatusWindow* window = Win(viewer);
    ASSERT_NE(window, nullptr);
    Apply(viewer);
    // The log covers the latest pass only: after the failing pass below it holds four names, not
    // these seven plus four.
    EXPECT_EQ(log->steps, kOrder);

    // Hidden first, so that being visible at the end shows that the broken-off pass itself brought
    // the window back.
    window->hide();
    log->throwAt = QStringLiteral("tab");
    test::SyslogCapture syslog;
    Apply(viewer);
    // The raising step is still in the list, since its name is logged before it throws. The
    // exception ends in the system log and does not reach the caller of Apply.
    EXPECT_EQ(log->steps, (QStringList{"window", "members", "toolbar", "tab"})) << "the rest is skipped";
    EXPECT_TRUE(syslog.Contains(QStringLiteral("sender=WinTabFolderView"))) << syslog.Lines().join('\n').toStdString();
    EXPECT_TRUE(window->isVisible()) << "the window is still shown";
}

TEST_F(StatusApplicationTest, AnEntryWithoutFolderIsLoggedAndTheWindowShows) {
    const ViewerInterfaceRef viewer = Showing(NumberedFolder(QStringLiteral("a"), 1));
    Entry(viewer)->Folder = nullptr;
    test::SyslogCapture syslog;
    Apply(viewer);
    // A null folder stops the pass before its first step, unlike a raising step, which leaves the
    // earlier ones done.
    EXPECT_TRUE(log->steps.isEmpty()) << log->steps.join(',').toStdString();
    EXPECT_TRUE(syslog.Contains(QStringLiteral("sender=WinTabFolderView")));
    EXPECT_TRUE(Win(viewer)->isVisible());
}

TEST_F(StatusApplicationTest, CurrentFileIsTheFocusedItemElseTheLastSelectedElseTheFolder) {
    const KavioFolderRef folder = NumberedFolder(QStringLiteral("a"), 5);
    const ViewerInterfaceRef viewer = Showing(folder);
    folder->SelectNone();
    folder->SetSelect(4, true);
    // Item 4 comes later in folder order but 2 was selected last and has the focus, so this tells
    // the two rules apart.
    folder->SetSelect(2, true); // focused
    Apply(viewer);
    EXPECT_EQ(FileInfoTarget::Get(), folder->GetContentsAtNum(2)) << "focused";

    folder->SelectNone();
    // Selecting on the items themselves bypasses the folder's SetSelect, which would set a focus.
    // The calls end with 3, so getting 4 proves that folder order decides, not the order of
    // selecting.
    for (int n : {4, 1, 3}) folder->GetContentsAtNum(n)->SetSelect(true); // no focus
    Apply(viewer);
    EXPECT_EQ(FileInfoTarget::Get(), folder->GetContentsAtNum(4)) << "the selected item last in folder order";

    folder->SelectNone();
    Apply(viewer);
    EXPECT_EQ(FileInfoTarget::Get(), KavioFileRef(folder)) << "the folder itself";
    EXPECT_EQ(Win(viewer)->MPreviewM()->GetTarget(), nullptr) << "the preview is cleared";
}

TEST_F(StatusApplicationTest, SingleViewSelectsTheItemShownClamped) {
    const KavioFolderRef folder = NumberedFolder(QStringLiteral("a"), 5);
    const ViewerInterfaceRef viewer = Showing(folder);
    const ViewerStatusRef entry = Entry(viewer);
    entry->SingleView = true;
    struct Case {
        const char* label;
        int64_t firstIndex;
        // FirstIndex counts from 0 and is held within 0 to 4, items count from 1: 2 gives item 3,
        // 25 becomes 4 and gives item 5, -4 becomes 0 and gives item 1.
        int selected;
    } cases[] = {{"inside", 2, 3}, {"past the end", 25, 5}, {"below 0", -4, 1}};
    for (const Case& c : cases) {
        // Two items are selected before each pass, so the check for exactly one shows that single
        // view replaces the selection instead of adding to it.
        folder->SetSelect(1, true);
        folder->SetSelect(2, true);
        entry->FirstIndex = c.firstIndex;
        Apply(viewer);
        EXPECT_EQ(folder->SelectionIndex(), QList<int>{c.selected}) << c.label;
        EXPECT_EQ(folder->GetFocusedNum(), c.selected) << c.label;
    }
    EXPECT_FALSE(Win(viewer)->MPanelS()->isHidden());
    EXPECT_TRUE(Win(viewer)->MPanelM()->isHidden());
}

TEST_F(StatusApplicationTest, MemberPlacementWritesOnlyWhatChanged) {
    const ViewerInterfaceRef viewer = Showing(NumberedFolder(QStringLiteral("a"), 3));
    StatusWindow* window = Win(viewer);
    const ViewerWindowStatusRef status = viewer->Status();
    Apply(viewer);
    // The first pass may still move members; only the second, with nothing changed between, must
    // leave all four flags false.
    Apply(viewer);
    EXPECT_EQ(log->flags, (std::array<bool, 4>{false, false, false, false})) << "the same status twice";

    const QRect toolbar = window->MToolbar()->geometry();
    status->ToolbarVisible = false;
    Apply(viewer);
    EXPECT_TRUE(log->flags[0]) << "the toolbar was hidden";
    EXPECT_TRUE(window->MToolbar()->isHidden());
    // Only the visibility is written; the old rectangle stays although the toolbar no longer takes
    // up space.
    EXPECT_EQ(window->MToolbar()->geometry(), toolbar) << "hidden in place";
    Apply(viewer);
    EXPECT_FALSE(log->flags[0]) << "already hidden";

    status->SidebarVisible = false;
    Apply(viewer);
    EXPECT_TRUE(log->flags[2]);
    EXPECT_TRUE(log->flags[3]) << "the panel moved";
    EXPECT_TRUE(window->MSidebar()->isHidden());
    EXPECT_EQ(window->MPanelM()->x(), 10) << "the panel starts right of the splitter";
    EXPECT_EQ(window->MSideSep()->x(), 0);
    // The toolbar is still hidden from the step above, so only the tab bar's 23 pixels lie over
    // the panel.
    EXPECT_EQ(window->MPanelM()->y(), 23) << "below the tab bar";
}

TEST_F(StatusApplicationTest, TheFrameFollowsTheStatusButAnUnsetPlaceStays) {
    const ViewerInterfaceRef viewer = Showing(NumberedFolder(QStringLiteral("a"), 1));
    StatusWindow* window = Win(viewer);
    const ViewerWindowStatusRef status = viewer->Status();
    status->ContainerLeft = 40;
    status->ContainerTop = 50;
    status->ContainerWidth = 700;
    status->ContainerHeight = 500;
    Apply(viewer);
    EXPECT_EQ(window->geometry(), QRect(40, 50, 700, 500));

    // -1 stands for a place not set. The size is changed in the same pass, to show that an unset
    // place does not hold back the rest of the frame.
    status->ContainerLeft = -1;
    status->ContainerTop = -1;
    status->ContainerWidth = 650;
    status->ContainerHeight = 480;
    Apply(viewer);
    EXPECT_EQ(window->geometry(), QRect(40, 50, 650, 480)) << "the place stays, the size follows";
    EXPECT_EQ(window->windowTitle(), viewer->Status()->StatusTable()->CrStack()->Name(-1));
}

TEST_F(StatusApplicationTest, MembersTakeTheStatusRectangles) {
    const KavioFolderRef folder = JpegFolder(QStringLiteral("pictures"), 6);
    const ViewerInterfaceRef viewer = Showing(folder);
    StatusWindow* window = Win(viewer);
    EXPECT_EQ(window->windowFilePath(), PathOf(folder)) << "the proxy icon: the panel had another folder";
    const ViewerWindowStatusRef status = viewer->Status();
    status->ContainerWidth = 800;
    status->ContainerHeight = 600;
    Apply(viewer);
    // The status gives its rectangles as numbers that are cut to whole pixels here, toward zero,
    // before they are compared with the widgets.
    auto rectOf = [](const Coordinates::sRect& r) { return QRect(int(r.x), int(r.y), int(r.w), int(r.h)); };
    EXPECT_EQ(window->MToolbar()->geometry(), rectOf(status->GetToolbarRect()));
    EXPECT_EQ(window->MTabbar()->geometry(), rectOf(status->GetTabbarRect()));
    EXPECT_EQ(window->MSidebar()->geometry(), rectOf(status->GetSidebarRect()));
    EXPECT_EQ(window->MPanelM()->geometry(), rectOf(status->GetPanelRect()));
    EXPECT_EQ(window->MScrollY()->geometry(), rectOf(status->GetScrollYRect()));
    EXPECT_TRUE(window->MPanelS()->isHidden());
    // A braced list in a range-for needs one common element type, hence the casts to QWidget*.
    for (QWidget* shown : {static_cast<QWidget*>(window->MToolbar()), static_cast<QWidget*>(window->MTabbar()),
                           window->MSidebar(), static_cast<QWidget*>(window->MPanelM()),
                           static_cast<QWidget*>(window->MScrollY())})
        EXPECT_FALSE(shown->isHidden()) << shown->objectName().toStdString();
    // Runs only when the variable is set; its value is the directory the picture goes to. Nothing
    // is checked here, so the test's result does not depend on it.
    if (qEnvironmentVariableIsSet("KAVIO_SHOTS")) {
        // The tick has to come before the wait, as it asks for the thumbnails, and the wait before
        // the grab, so that they are in the picture.
        window->Updater()->Tick(); // the thumbnails of the visible items
        WaitForLoaders();
        window->grab().save(qEnvironmentVariable("KAVIO_SHOTS") + QStringLiteral("/folder-window-status.png"));
    }
}

TEST_F(StatusApplicationTest, ThumbnailAndFullRedrawAskTheVisiblePanel) {
    const ViewerInterfaceRef viewer = Showing(NumberedFolder(QStringLiteral("a"), 3));
    StatusWindow* window = Win(viewer);
    MivoTabItem* tab = window->MTabbar()->CrTab();
    ASSERT_NE(tab, nullptr);
    // A picture is planted first, so that finding null afterwards shows that the pass replaced it
    // with the panel's answer.
    tab->Thumbnail = PictureObject::Create(8, 8);
    Apply(viewer);
    EXPECT_EQ(tab->Thumbnail, nullptr) << "the panels give no preview picture";
    EXPECT_EQ(Entry(viewer)->GetThumbnail(), nullptr);

    FakePanel* panel = window->UseFakePanel();
    viewer->Redraw(false);
    // Taken after a plain redraw, so the difference below belongs to the full redraw alone.
    const int redraws = panel->redraws;
    // A long period is set so that the 1 found afterwards can only come from the full redraw.
    window->Updater()->SetPeriod(700);
    viewer->Redraw(true);
    EXPECT_EQ(panel->redraws, redraws + 1) << "the full redraw repaints the panel once more";
    EXPECT_EQ(window->Updater()->Period(), 1) << "and the loader runs again at once";
}

} // namespace
} // namespace kavio::window_test
