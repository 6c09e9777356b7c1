// The folder window's refresh steps on real members: toolbar, tab bar, side
// bar, and the main panel (a recording panel where counts matter).
#include "StatusFixture.h"

#include "folderview/panels/SideFilePreview.h"
#include "folderview/panels/grid/KavioFileViewPanel.h"
#include "folderview/panels/single/KavioSingleViewPanel.h"
#include "folderview/tabs/FolderViewerDirTree.h"
#include "folderview/tabs/FolderViewerTabBar.h"
#include "folderview/tabs/FolderViewerTabItem.h"
#include "folderview/window/BevelButton.h"
#include "folderview/window/FolderViewerSep.h"
#include "model/bundle/BundlePictures.h"
#include "support/TreeListings.h"
#include "widgets/controls/SmoothSlider.h"
#include "widgets/lists/KavioFolderListbox.h"

#include <QtWidgets/QScrollBar>

#include <chrono>
#include <thread>

namespace kavio::window_test {
namespace {

// Each test opens a window on a folder, changes the status or history entry behind it, calls Apply
// and reads the widgets, so what is checked is how one pass carries state into the members. Tests
// often apply twice, to tell a needed update from a repeated one. Checks on the tree first wait
// for its listings, and those on scrolling and redraws swap in a counting panel. Numbers differ by
// layer: an entry's FirstIndex counts from 0, the panel's first item from 1, and the scroll bar in
// rows.
class RefreshStepsTest : public StatusFixture {};

TEST_F(RefreshStepsTest, ToolbarFollowsTheViewTypeAndTheHistory) {
    const ViewerInterfaceRef viewer = Showing(NumberedFolder(QStringLiteral("a"), 2));
    StatusWindow* window = Win(viewer);
    const ViewerStatusRef entry = Entry(viewer);
    entry->IconSize = 150;
    Apply(viewer);
    EXPECT_TRUE(window->MIconSize()->isEnabled());
    EXPECT_EQ(window->MIconSize()->value(), 150);
    EXPECT_TRUE(window->BBViewModeM()->Value());
    EXPECT_FALSE(window->BBViewModeS()->Value());
    // The pressed button carries the picture ending in 2 and the other one the plain picture; both
    // swap when the view type changes below.
    EXPECT_EQ(window->BBViewModeM()->IconPicture(), PicButtonMulti2());
    EXPECT_EQ(window->BBViewModeS()->IconPicture(), PicButtonSingle());
    EXPECT_FALSE(window->MBack()->isEnabled()) << "one entry";
    EXPECT_FALSE(window->MPrev()->isEnabled());
    EXPECT_TRUE(window->MUp()->isEnabled()) << "the folder has a parent";

    entry->SingleView = true;
    // A size other than the slider's 150 is needed here: if single view still wrote to the
    // disabled slider, it would show 300.
    entry->IconSize = 300;
    Apply(viewer);
    EXPECT_FALSE(window->MIconSize()->isEnabled());
    EXPECT_EQ(window->MIconSize()->value(), 150) << "left as it was";
    EXPECT_FALSE(window->BBViewModeM()->Value());
    EXPECT_TRUE(window->BBViewModeS()->Value());
    EXPECT_EQ(window->BBViewModeM()->IconPicture(), PicButtonMulti());
    EXPECT_EQ(window->BBViewModeS()->IconPicture(), PicButtonSingle2());

    entry->SingleView = false;
    ASSERT_TRUE(viewer->Open(MakeFolder(QStringLiteral("b"))));
    Apply(viewer);
    EXPECT_TRUE(window->MBack()->isEnabled()) << "an older entry";
    // MPrev leads to the newer entry: it is off while b, the newest, is shown and comes on after
    // History_Back, when MBack goes off.
    EXPECT_FALSE(window->MPrev()->isEnabled());
    viewer->History_Back();
    Apply(viewer);
    EXPECT_FALSE(window->MBack()->isEnabled());
    EXPECT_TRUE(window->MPrev()->isEnabled());
    // Going back keeps b in the list. A third name would mean that moving the tree's selection had
    // opened a folder by itself.
    EXPECT_EQ(viewer->Status()->StatusTable()->CrStack()->Names(), (QStringList{"a", "b"}))
        << "the tree's re-rooting opened nothing";

    Entry(viewer)->Folder = KavioFolderMng::NewKavioFolderForMainView(FolderItem(QStringLiteral("/")));
    Apply(viewer);
    EXPECT_FALSE(window->MUp()->isEnabled()) << "a root";
}

// The folder of each tab, in bar order.
std::vector<KavioFileRef> TabTargets(FolderViewerTabBar* bar) {
    std::vector<KavioFileRef> out;
    // The cast is to a reference, so a tab of another type throws std::bad_cast instead of
    // yielding a null pointer.
    for (const MivoTabItemRef& tab : bar->GetTabArr())
        out.push_back(dynamic_cast<FolderViewerTabItem&>(*tab).TargetKF());
    return out;
}

TEST_F(RefreshStepsTest, TabsFollowTheTableAddingAndRemovingAtTheEnd) {
    const KavioFolderRef a = MakeFolder(QStringLiteral("a")), b = MakeFolder(QStringLiteral("b")),
                         c = MakeFolder(QStringLiteral("c"));
    const ViewerInterfaceRef viewer = Showing(a);
    FolderViewerTabBar* bar = Win(viewer)->MTabbar();
    const ItemStatusTableRef table = viewer->Status()->StatusTable();
    ASSERT_EQ(bar->TabCount(), 1);
    for (const KavioFolderRef& folder : {b, c}) {
        const int64_t at = table->InsertNewStack(false, -1);
        // The folder is put straight into the new stack's entry before the next pass, as that pass
        // takes the tab's target from it.
        std::dynamic_pointer_cast<ViewerStatus>(table->GetAt(at)->CrStatus())->Folder = folder;
    }
    table->ChangeStack(2);
    Apply(viewer);
    EXPECT_EQ(bar->TabCount(), 3) << "two appended";
    EXPECT_EQ(TabTargets(bar), (std::vector<KavioFileRef>{a, b, c}));
    EXPECT_EQ(bar->CrIndex(), 2) << "the table's current tab";
    // Checked besides the bar's index because adding and selecting tabs must not write a different
    // current tab back into the table.
    EXPECT_EQ(table->CrIndex(), 2);

    std::vector<Picture> icons;
    for (const MivoTabItemRef& tab : bar->GetTabArr()) icons.push_back(tab->Icon);
    Apply(viewer);
    std::vector<Picture> again;
    for (const MivoTabItemRef& tab : bar->GetTabArr()) again.push_back(tab->Icon);
    EXPECT_EQ(again, icons) << "unchanged targets render no icon";

    // The current tab itself is removed, so the table has to choose another; the test compares the
    // bar with that choice rather than with a fixed number.
    table->RemoveStack(2);
    Apply(viewer);
    EXPECT_EQ(bar->TabCount(), 2) << "the third tab removed";
    EXPECT_EQ(TabTargets(bar), (std::vector<KavioFileRef>{a, b}));
    EXPECT_EQ(bar->CrIndex(), table->CrIndex());
}

TEST_F(RefreshStepsTest, PreviewBoxKeepsTheTree100Pixels) {
    const ViewerInterfaceRef viewer = Showing(NumberedFolder(QStringLiteral("a"), 2));
    StatusWindow* window = Win(viewer);
    const ViewerWindowStatusRef status = viewer->Status();
    const int top = int(status->GetSidebarRect().y);
    status->PreviewboxSize = 250;
    struct Case {
        // The box gets the smaller of 250 and the side bar's height less 100, and nothing if that
        // is negative: 500 leaves 400, so 250; 300 leaves 200; 80 leaves -20, so 0.
        const char* label;
        int sidebar, box;
    } cases[] = {{"room enough", 500, 250}, {"capped", 300, 200}, {"too short", 80, 0}};
    for (const Case& c : cases) {
        // The side bar begins at top and reaches the window's lower edge, so this height makes it
        // exactly c.sidebar tall.
        status->ContainerHeight = top + c.sidebar;
        Apply(viewer);
        QWidget* box = window->MPreviewM();
        ASSERT_EQ(window->MSidebar()->height(), c.sidebar) << c.label;
        EXPECT_EQ(box->height(), c.box) << c.label;
        EXPECT_EQ(box->isHidden(), c.box == 0) << c.label;
        EXPECT_EQ(box->y() + box->height(), c.sidebar) << c.label << ": at the bottom";
        // The separator's height comes out of the tree's share: in the capped case, tree and
        // separator together fill the remaining 100 pixels.
        EXPECT_EQ(window->MDirList()->height(), c.sidebar - c.box - window->MSidebarSepV()->height()) << c.label;
        EXPECT_EQ(window->MSidebarSepV()->y(), window->MDirList()->y() + window->MDirList()->height()) << c.label;
    }
}

TEST_F(RefreshStepsTest, TreeIsReRootedOnlyForAnotherPathComparedExactly) {
    const KavioFolderRef upper = MakeFolder(QStringLiteral("Photos"));
    const KavioFolderRef lower = MakeFolder(QStringLiteral("photos"));
    const ViewerInterfaceRef viewer = Showing(upper);
    FolderViewerDirTree* tree = Win(viewer)->MDirList();
    Apply(viewer);
    ASSERT_TRUE(test::TreeListingsCame(*tree));
    ASSERT_TRUE(test::TreeComesTo(*tree, upper->GetFolderItem()));

    // The two paths differ only in letter case; a comparison that ignored it would take them for
    // the same folder and leave the tree on the first.
    Entry(viewer)->Folder = lower;
    Apply(viewer);
    ASSERT_TRUE(test::TreeListingsCame(*tree));
    EXPECT_TRUE(test::TreeComesTo(*tree, lower->GetFolderItem())) << "letter case makes another folder";

    // The path stays the same here, so only the missing selection can cause the re-rooting.
    tree->SetListIndex(-1);
    Apply(viewer);
    ASSERT_TRUE(test::TreeListingsCame(*tree));
    EXPECT_TRUE(test::TreeComesTo(*tree, lower->GetFolderItem())) << "no row selected: re-rooted";

    // Despite its name this folder stays on disk. It is where the tree must remain when other,
    // deleted below, becomes the entry's folder.
    const KavioFolderRef gone = MakeFolder(QStringLiteral("gone"));
    Entry(viewer)->Folder = gone;
    Apply(viewer);
    ASSERT_TRUE(test::TreeListingsCame(*tree));
    ASSERT_TRUE(test::TreeComesTo(*tree, gone->GetFolderItem()));
    const KavioFolderRef other = MakeFolder(QStringLiteral("other"));
    ASSERT_TRUE(QDir(PathOf(other)).removeRecursively());
    other->Update(); // the window's look sees it gone
    Entry(viewer)->Folder = other;
    Apply(viewer);
    ASSERT_TRUE(test::TreeListingsCame(*tree));
    EXPECT_TRUE(test::TreeComesTo(*tree, gone->GetFolderItem())) << "a folder that is gone leaves the tree alone";
    EXPECT_EQ(Win(viewer)->MPreviewM()->GetFolder(), other) << "the preview still gets it";
}

TEST_F(RefreshStepsTest, TheOpenTreeShowsAFolderMadeFromOutsideOnceTheShownFolderIsListedAgain) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("Photos"));
    MakeDir(QStringLiteral("Photos/old"));
    const ViewerInterfaceRef viewer = Showing(folder);
    FolderViewerDirTree* tree = Win(viewer)->MDirList();
    Apply(viewer);
    ASSERT_TRUE(test::TreeListingsCame(*tree));
    ASSERT_TRUE(test::TreeComesTo(*tree, folder->GetFolderItem()));
    // Without expanding, the row for old need not exist yet, and the searches below look only at
    // rows the tree already has.
    tree->currentItem()->setExpanded(true);
    ASSERT_TRUE(test::TreeListingsCame(*tree));
    const auto shows = [&](const char* name) {
        return !tree->findItems(QString::fromLatin1(name), Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
    };
    ASSERT_TRUE(shows("old"));

    MakeDir(QStringLiteral("Photos/new"));
    Apply(viewer);
    ASSERT_TRUE(test::TreeListingsCame(*tree));
    // A change on disk followed by a plain pass is not enough; the next pass finds new only
    // because the folder's contents have been set again in between.
    EXPECT_FALSE(shows("new")) << "not read again on every pass";
    // The folder's reload lands (as the window's watcher starts it).
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The folder gets its own contents back, so it is the setting that counts and not a difference
    // in the items. The pause before it puts at least 5 ms between this listing and the earlier
    // ones.
    folder->SetContents(folder->GetContentsCopy(), false);
    Apply(viewer);
    ASSERT_TRUE(test::TreeListingsCame(*tree));
    EXPECT_TRUE(shows("new"));
    EXPECT_TRUE(shows("old"));
    EXPECT_EQ(tree->GetFolderItem(), folder->GetFolderItem()) << "the selection stays";
    EXPECT_EQ(viewer->Status()->StatusTable()->CrStack()->Names(), (QStringList{"Photos"})) << "nothing opened";
}

TEST_F(RefreshStepsTest, PanelFirstItemScrollBarFolderAndOneRedraw) {
    const KavioFolderRef folder = NumberedFolder(QStringLiteral("a"), 10);
    const ViewerInterfaceRef viewer = Showing(folder);
    StatusWindow* window = Win(viewer);
    FakePanel* panel = window->UseFakePanel();
    const ViewerStatusRef entry = Entry(viewer);
    entry->FirstIndex = 0;
    Apply(viewer);
    EXPECT_EQ(panel->first, 1);
    QScrollBar* bar = window->MScrollY();
    EXPECT_EQ(bar->value(), 0);
    // The bar counts rows: 10 items in 4 columns need 3 rows, 2 are visible, so it can move by 1.
    EXPECT_EQ(bar->maximum(), 1) << "10 items in 4 x 2";
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(panel->setFolders, 1);
    EXPECT_EQ(panel->redraws, 1) << "folder and first item changed: one redraw";

    Apply(viewer);
    EXPECT_EQ(panel->setFolders, 1) << "the same object";
    EXPECT_EQ(panel->redraws, 1) << "nothing changed";

    // The panel compares folder objects, not paths as the tree does, so a new object for the same
    // path must be handed over and drawn.
    entry->Folder = KavioFolderMng::NewKavioFolderForMainView(folder->GetFolderItem());
    Apply(viewer);
    EXPECT_EQ(panel->setFolders, 2) << "another object on the same path";
    EXPECT_EQ(panel->redraws, 2);

    // The order is flipped from whatever it was, so the pass has a change to make. The folder
    // object stays, hence a redraw without another folder set.
    entry->SortOrder = entry->SortOrder == ViewerStatus::SortOrderType::Desc ? ViewerStatus::SortOrderType::Asc
                                                                             : ViewerStatus::SortOrderType::Desc;
    Apply(viewer);
    EXPECT_EQ(panel->folder->SortOrder(), entry->SortOrder) << "sorted in place";
    EXPECT_EQ(panel->setFolders, 2);
    EXPECT_EQ(panel->redraws, 3);

    panel->columns = panel->rows = 1; // a one-item panel
    entry->FirstIndex = 4;
    Apply(viewer);
    // With one item per page each item is a row: 10 items less the 1 visible give 9, and
    // FirstIndex 4 is row 4.
    EXPECT_EQ(bar->maximum(), 9) << "Count - 1";
    EXPECT_EQ(bar->value(), 4);
    // One row less than the visible ones would be 0 here, so the step is held at 1.
    EXPECT_EQ(bar->pageStep(), 1);
}

TEST_F(RefreshStepsTest, PanelOfThirtyItemsScrollsByRows) {
    const ViewerInterfaceRef viewer = Showing(NumberedFolder(QStringLiteral("a"), 30));
    StatusWindow* window = Win(viewer);
    FakePanel* panel = window->UseFakePanel();
    panel->rows = 3;
    // Index 10 lies in row 10 / 4 = 2, whose first item is number 2 * 4 + 1 = 9: the panel starts
    // at the row's beginning, not at the item asked for.
    Entry(viewer)->FirstIndex = 10;
    Apply(viewer);
    EXPECT_EQ(panel->first, 9);
    EXPECT_EQ(window->MScrollY()->value(), 2);
    // 30 items in 4 columns take 8 rows, the last one partly filled; less the 3 visible rows that
    // leaves 5.
    EXPECT_EQ(window->MScrollY()->maximum(), 5);
    // A page moves one row less than the 3 visible, so one row stays in sight.
    EXPECT_EQ(window->MScrollY()->pageStep(), 2);
}

} // namespace
} // namespace kavio::window_test
