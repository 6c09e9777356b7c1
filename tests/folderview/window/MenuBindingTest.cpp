// The folder window's menu bar by name: the 169 item lookups on the
// program's own bar, and the bindings of the base window's handlers, reached
// through the menus' dispatch.
#include "OperationsRecorder.h"
#include "WindowFixture.h"

#include "../../app/menus/AppMenuFixture.h"
#include "app/menus/MIThemeItem.h"
#include "app/menus/MPicFilterItem.h"
#include "folderview/window/FolderMenuBindings.h"
#include "folderview/window/FolderMenuItems.h"
#include "picture/edit/PictureFilterMenu.h"
#include "runtime/menus/MenuWindow.h"
#include "scripting/plugins/PicturePluginMenu.h"
#include "viewers/FileMenuItem.h"

namespace kavio::window_test {
namespace {

// A window that records the index its group handlers receive.
class IndexWindow : public ViewerBaseWindow {
public:
    // One list for all groups, so that the order across them shows as well; the word in front
    // tells which handler was reached.
    std::vector<QString> seen;
    bool _MPicFilterItem_Action(int64_t index) override {
        seen.push_back(QStringLiteral("filter %1").arg(index));
        return true;
    }
    bool _FileExchangeTo_Action(int64_t index) override {
        seen.push_back(QStringLiteral("convert %1").arg(index));
        return true;
    }
    bool _FileLabelItem_Action(int64_t index) override {
        seen.push_back(QStringLiteral("label %1").arg(index));
        return true;
    }
};

// Looks items up on a bar of its own and chooses by hand which window counts as the front one.
// That source is static, so a test's choice would outlast it.
class MenuBindingTest : public WindowFixture {
protected:
    // The sources set by the tests hold plain pointers to windows of the test, some of them locals
    // that are gone by now. The source is therefore taken away before the base class tears down.
    void TearDown() override {
        Menus::SetFrontWindowSource(nullptr);
        WindowFixture::TearDown();
    }
    // Index picks the member of a group and stays 0 for single items. The result is null when the
    // bar has no such item.
    MenuItem* Item(const char* name, int64_t index = 0) {
        return FolderMenuItems::Find(&menu.menu, QString::fromLatin1(name), index);
    }

    test::AppMenu menu;
    OperationsRecorder ops;
};

TEST_F(MenuBindingTest, EveryNameOfTheBarIsFoundAsItsClass) {
    const auto& names = FolderMenuItems::Names();
    ASSERT_EQ(names.size(), 169u);
    for (const char* name : names) EXPECT_NE(Item(name), nullptr) << name;
    // Group members share one name and differ by Index: three conversions, 0 to 2, and eight
    // labels, 0 to 7. The first index past the end gives null and raises nothing.
    for (int64_t i = 0; i < 3; ++i) EXPECT_EQ(Item("FileExchangeTo", i)->Index, i);
    for (int64_t i = 0; i <= 7; ++i) EXPECT_NE(Item("FileLabelItem", i), nullptr) << i;
    EXPECT_EQ(Item("FileLabelItem", 8), nullptr);
    const QString filters = QStringLiteral("MPicFilterItem"), plugins = QStringLiteral("MPicPluginItem");
    // The typed lookup raises on an item of another class, so a result that is not null proves the
    // class too.
    EXPECT_NE(FolderMenuItems::Find<PictureFilterMenu>(&menu.menu, filters, 0), nullptr);
    EXPECT_NE(FolderMenuItems::Find<PicturePluginMenu>(&menu.menu, plugins, 0), nullptr);
    EXPECT_NE(FolderMenuItems::Find<FileMenuItem>(&menu.menu, QStringLiteral("MPlaceDir"), 0), nullptr);
    EXPECT_NE(FolderMenuItems::Find<MIThemeItem>(&menu.menu, QStringLiteral("ViewTheme")), nullptr);
    // Separators have names as well and are found like other items; their caption is a single
    // dash.
    EXPECT_EQ(Item("UntitledMenu32")->Caption(), QStringLiteral("-"));
    // Group names are compared without regard to case.
    EXPECT_TRUE(FolderMenuItems::IsGroup(QStringLiteral("mpicfilteritem")));
    EXPECT_FALSE(FolderMenuItems::IsGroup(QStringLiteral("FileInfo")));
}

// Three outcomes are kept apart: an item of another class raises a cast error, a missing bar
// raises a nil error, and an unknown name on a real bar just gives null.
TEST_F(MenuBindingTest, ALookupOfTheWrongClassOrWithoutBarRaises) {
    EXPECT_THROW(FolderMenuItems::Find<PictureFilterMenu>(&menu.menu, QStringLiteral("FileInfo")), IllegalCastException);
    EXPECT_THROW(FolderMenuItems::Find(nullptr, QStringLiteral("FileInfo")), NilObjectException);
    EXPECT_EQ(Item("NoSuchItem"), nullptr);
}

TEST_F(MenuBindingTest, TheBaseBindingsInRegistrationOrder) {
    QStringList names;
    for (const auto& b : FolderMenuBindings::BaseBindings()) names << QString::fromLatin1(b.name);
    ASSERT_EQ(names.size(), 75);
    EXPECT_EQ(names.first(), QStringLiteral("EditPaste"));
    // Positions 39 to 41 counted from 0. They pin the order in the middle of the list, which the
    // first and last names alone would not.
    EXPECT_EQ(names.mid(39, 3), (QStringList{"ViewSideBar", "ViewSortBig", "ViewSortCDate"}));
    EXPECT_EQ(names.last(), QStringLiteral("OptionCreateIcon"));
    EXPECT_FALSE(names.contains(QStringLiteral("MPicCIEdgeWork"))) << "a handler without item";
    EXPECT_FALSE(names.contains(QStringLiteral("MPicCITriangleTitle")));
    EXPECT_FALSE(names.contains(QStringLiteral("EditSelectAll"))) << "the folder window's own";
    // Every binding names an item of the bar (ViewSideBar the item ViewSidebar).
    for (const QString& name : names) EXPECT_NE(menu.menu.Find(name), nullptr) << name.toStdString();
}

TEST_F(MenuBindingTest, DispatchReachesTheBoundHandlers) {
    const ViewerInterfaceRef viewer = NewViewer();
    TestWindow* window = Window(viewer);
    FolderMenuBindings::AddBaseBindings(*window);
    Menus::SetFrontWindowSource([window] { return window; });
    // Read before the dispatch, since the command turns the flag over and the test makes no
    // assumption about its default.
    const bool side = viewer->Status()->SidebarVisible;
    EXPECT_TRUE(Menus::Dispatch(Item("ViewSidebar")));
    EXPECT_NE(viewer->Status()->SidebarVisible, side) << "ViewSidebar reaches _ViewSideBar_Action";
    Menus::Dispatch(Item("EditPasteSpecial"));
    // The list is compared whole, so it also shows that the side bar command called no operation.
    EXPECT_EQ(ops.calls, QStringList{QStringLiteral("PasteImg(vif, true)")});
}

// The handler gets the Index of the chosen item. Both ends of the labels are tried, 0 and 7, so an
// index shifted by one would show.
TEST_F(MenuBindingTest, GroupItemsPassTheirIndexAndLaterMembersAreServedAtOnce) {
    IndexWindow window;
    FolderMenuBindings::AddBaseBindings(window);
    Menus::SetFrontWindowSource([&window] { return &window; });
    Menus::Dispatch(Item("FileExchangeTo", 1));
    Menus::Dispatch(Item("FileLabelItem", 0));
    Menus::Dispatch(Item("FileLabelItem", 7));
    // The constructor gives the item its Index. The bar has a filter item 0 already, hence at
    // least 1. AddBaseBindings is not called again: the binding belongs to the group's name, not
    // to the items present when it was made.
    auto* added = new MPicFilterItem(); // installed in the bar after the binding
    ASSERT_GE(added->Index, 1);
    Menus::Dispatch(added);
    EXPECT_EQ(window.seen, (std::vector<QString>{QStringLiteral("convert 1"), QStringLiteral("label 0"),
                                                 QStringLiteral("label 7"),
                                                 QStringLiteral("filter %1").arg(added->Index)}));
}

// A handler of the application is the fallback: it is asked when no window is in front, and stays
// silent when the front window answers.
TEST_F(MenuBindingTest, GoHomeWithoutFolderWindowInFrontIsTheApplications) {
    int application = 0;
    Menus::ApplicationHandlers().Add(QStringLiteral("ViewGoHome"), [&] {
        ++application;
        return true;
    });
    const ViewerInterfaceRef viewer = NewViewer();
    FolderMenuBindings::AddBaseBindings(*Window(viewer));
    // The viewer's window exists and has its bindings, but it is not the front window, so they are
    // not used.
    Menus::SetFrontWindowSource([] { return nullptr; });
    EXPECT_TRUE(Menus::Dispatch(Item("ViewGoHome")));
    EXPECT_EQ(application, 1);

    TestWindow* window = Window(viewer);
    Menus::SetFrontWindowSource([window] { return window; });
    // True alone would not tell who answered, as both handlers return it. The unchanged counter
    // and the opened home folder do.
    EXPECT_TRUE(Menus::Dispatch(Item("ViewGoHome")));
    EXPECT_EQ(application, 1) << "the folder window's handler answered";
    EXPECT_EQ(CurrentPath(viewer), Home());
}

// The windows share one bar. The command runs in window a, and a lookup on the current bar yields
// the same item with its mark, so no copying of marks between windows is needed.
TEST_F(MenuBindingTest, TwoWindowsSeeOneItem) {
    const ViewerInterfaceRef a = NewViewer(), b = NewViewer();
    FolderMenuBindings::AddBaseBindings(*Window(a));
    FolderMenuBindings::AddBaseBindings(*Window(b));
    TestWindow* front = Window(a);
    Menus::SetFrontWindowSource([front] { return front; });
    Menus::Dispatch(Item("FileInfo"));
    MenuItem* seenByB = FolderMenuItems::Find(Menus::CurrentBar(), QStringLiteral("FileInfo"));
    EXPECT_EQ(seenByB, Item("FileInfo"));
    EXPECT_TRUE(seenByB->Checked()) << "the mark set from the other window";
}

} // namespace
} // namespace kavio::window_test
