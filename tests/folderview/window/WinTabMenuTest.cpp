// The folder window's menu binding on real folder windows: the 78 names in
// order, the folder window's own three handlers, the menus' dispatch.
#include "OperationsRecorder.h"
#include "WinTabFixture.h"

#include "../../app/menus/AppMenuFixture.h"
#include "runtime/menus/MenuWindow.h"
#include "search/IncrementalFileSearch.h"

namespace kavio::window_test {
namespace {

// A folder window that notes which of the Edit handlers ran.
class EditWindow : public WinTabFolderView {
public:
    QStringList ran;
    bool _EditSelectAll_Action() override { return Note("SelectAll"); }
    bool _EditSelectNone_Action() override { return Note("SelectNone"); }
    bool _EditCopy_Action() override { return Note("Copy"); }

private:
    bool Note(const char* what) {
        ran << QString::fromLatin1(what);
        return true;
    }
};

class WinTabMenuTest : public WinTabFixture {
protected:
    void TearDown() override {
        Menus::SetFrontWindowSource(nullptr);
        WinTabFixture::TearDown();
    }
    test::AppMenu menu;
    OperationsRecorder ops;
};

TEST_F(WinTabMenuTest, AFolderWindowRegistersTheSeventyEightNamesInOrder) {
    const ViewerInterfaceRef viewer = NewViewer();
    const QStringList names = MenuWindow::Find(Win(viewer))->Handlers.Names();
    ASSERT_EQ(names.size(), 78);
    EXPECT_EQ(names.mid(0, 4), (QStringList{"EditSelectAll", "EditSelectNone", "EditCopy", "EditPaste"}));
    EXPECT_EQ(names.mid(42, 2), (QStringList{"ViewSideBar", "ViewSortBig"}));
    EXPECT_EQ(names.mid(54, 3), (QStringList{"ViewToolbar", "ViewGoTrash", "FileAddTab"}));
    EXPECT_EQ(names.mid(74), (QStringList{"FileDuplicate", "FileFind", "EditPasteSpecial", "OptionCreateIcon"}));
    EXPECT_EQ(names.count(QStringLiteral("EditSelectAll")), 1) << "the override replaces the base's";
}

TEST_F(WinTabMenuTest, EditCommandsReachTheFolderWindowsOwnHandlers) {
    EditWindow window; // its constructor raised AddMenuHandlers
    Menus::SetFrontWindowSource([&window] { return &window; });
    for (const char* name : {"EditSelectAll", "EditSelectNone", "EditCopy"})
        EXPECT_TRUE(Menus::Dispatch(Menus::Item(QString::fromLatin1(name)))) << name;
    EXPECT_EQ(window.ran, (QStringList{"SelectAll", "SelectNone", "Copy"}));
}

TEST_F(WinTabMenuTest, TheSideBarItemAndFindReachTheirHandlers) {
    const ViewerInterfaceRef viewer = NewViewer();
    TestWinTab* window = Win(viewer);
    Menus::SetFrontWindowSource([window] { return window; });
    const bool side = viewer->Status()->SidebarVisible;
    EXPECT_TRUE(Menus::Dispatch(Menus::Item(QStringLiteral("ViewSidebar"))));
    EXPECT_NE(viewer->Status()->SidebarVisible, side);

    EXPECT_TRUE(Menus::Dispatch(Menus::Item(QStringLiteral("FileFind")))) << "the window has a search field";
    EXPECT_EQ(window->focusWidget(), window->TFSearch()) << "the field the window gives the keys to";
}

TEST_F(WinTabMenuTest, BindingAWindowThatIsNoFolderWindowRaises) {
    QWidget stranger;
    EXPECT_THROW(WinTabFolderView::AddMenuHandlers(&stranger), IllegalCastException);
    EXPECT_EQ(MenuWindow::Find(&stranger), nullptr) << "nothing registered";
}

TEST_F(WinTabMenuTest, TheWindowsLookupsAnswerTheBarsItems) {
    const ViewerInterfaceRef viewer = NewViewer();
    TestWinTab* window = Win(viewer);
    EXPECT_EQ(window->MenuBarItem(QStringLiteral("FileInfo")), Menus::Item(QStringLiteral("FileInfo")));
    EXPECT_EQ(window->MenuBarItem(QStringLiteral("FileExchangeTo"), 2)->Index, 2);
}

} // namespace
} // namespace kavio::window_test
