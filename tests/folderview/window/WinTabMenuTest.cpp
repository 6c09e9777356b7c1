// The folder window's menu binding on real folder windows: the 78 names in
// order, the folder window's own three handlers, the menus' dispatch.
#include "OperationsRecorder.h"
#include "WinTabFixture.h"

#include "../../app/menus/AppMenuFixture.h"
#include "folderview/toolbar/FolderViewerToolBar.h"
#include "folderview/window/FolderViewerSep.h"
#include "runtime/menus/MenuWindow.h"
#include "search/IncrementalFileSearch.h"
#include "style/KavioStyleMng.h"
#include "style/KavioThemeMng.h"

#include <QtWidgets/QMenuBar>
#include <QtWidgets/QScrollBar>
#include <cstdlib>

namespace kavio::window_test {
namespace {

// A folder window that notes which of the Edit handlers ran.
class EditWindow : public WinTabFolderView {
public:
    // Each handler appends its name as it runs, so comparing the whole list checks the order and
    // shows up a handler that ran twice.
    QStringList ran;
    bool _EditSelectAll_Action() override { return Note("SelectAll"); }
    bool _EditSelectNone_Action() override { return Note("SelectNone"); }
    bool _EditCopy_Action() override { return Note("Copy"); }

private:
    // The true returned here is also the result of the handler that called it.
    bool Note(const char* what) {
        ran << QString::fromLatin1(what);
        return true;
    }
};

// Menu tests put a window of their own in front through Menus::SetFrontWindowSource and then
// dispatch items by name. The application menu is a member, so it exists before a test body makes
// its first window.
class WinTabMenuTest : public WinTabFixture {
protected:
    void TearDown() override {
        // The source is a lambda that refers to a window of the test body, and a local window such
        // as EditWindow is already destroyed by now. It has to be dropped before the base tears
        // down the rest.
        Menus::SetFrontWindowSource(nullptr);
        WinTabFixture::TearDown();
    }
    test::AppMenu menu;
    OperationsRecorder ops;
};

TEST_F(WinTabMenuTest, AFolderWindowRegistersTheSeventyEightNamesInOrder) {
    const ViewerInterfaceRef viewer = NewViewer();
    const QStringList names = MenuWindow::Find(Win(viewer))->Handlers.Names();
    // The positions checked below count on the full list, so a wrong size ends the test here. The
    // last slice starts at 74 and runs to the end, which is four names out of 78.
    ASSERT_EQ(names.size(), 78);
    EXPECT_EQ(names.mid(0, 4), (QStringList{"EditSelectAll", "EditSelectNone", "EditCopy", "EditPaste"}));
    EXPECT_EQ(names.mid(42, 2), (QStringList{"ViewSideBar", "ViewSortBig"}));
    EXPECT_EQ(names.mid(54, 3), (QStringList{"ViewToolbar", "ViewGoTrash", "FileAddTab"}));
    EXPECT_EQ(names.mid(74), (QStringList{"FileDuplicate", "FileFind", "EditPasteSpecial", "OptionCreateIcon"}));
    EXPECT_EQ(names.count(QStringLiteral("EditSelectAll")), 1) << "the override replaces the base's";
}

TEST_F(WinTabMenuTest, EditCommandsReachTheFolderWindowsOwnHandlers) {
    EditWindow window; // its constructor raised AddMenuHandlers
    // The lambda holds a reference to the local window, which therefore has to outlive each
    // dispatch below.
    Menus::SetFrontWindowSource([&window] { return &window; });
    for (const char* name : {"EditSelectAll", "EditSelectNone", "EditCopy"})
        EXPECT_TRUE(Menus::Dispatch(Menus::Item(QString::fromLatin1(name)))) << name;
    // The names were bound while the base class was being constructed, yet the overrides run: the
    // handlers are virtual and are looked up at dispatch, when the object is a complete
    // EditWindow.
    EXPECT_EQ(window.ran, (QStringList{"SelectAll", "SelectNone", "Copy"}));
}

TEST_F(WinTabMenuTest, TheSideBarItemAndFindReachTheirHandlers) {
    const ViewerInterfaceRef viewer = NewViewer();
    TestWinTab* window = Win(viewer);
    Menus::SetFrontWindowSource([window] { return window; });
    // The state is read first and compared for a change, so the test holds whether a new window
    // starts with its side bar shown or hidden.
    const bool side = viewer->Status()->SidebarVisible;
    // The item is asked for as ViewSidebar, while the handler list has ViewSideBar. The flipped
    // flag shows that the two spellings meet.
    EXPECT_TRUE(Menus::Dispatch(Menus::Item(QStringLiteral("ViewSidebar"))));
    EXPECT_NE(viewer->Status()->SidebarVisible, side);

    EXPECT_TRUE(Menus::Dispatch(Menus::Item(QStringLiteral("FileFind")))) << "the window has a search field";
    // QWidget::focusWidget on a window names the child that takes the keys once the window is
    // active, so the window need not be active for this check.
    EXPECT_EQ(window->focusWidget(), window->TFSearch()) << "the field the window gives the keys to";
}

TEST_F(WinTabMenuTest, BindingAWindowThatIsNoFolderWindowRaises) {
    QWidget stranger;
    EXPECT_THROW(WinTabFolderView::AddMenuHandlers(&stranger), IllegalCastException);
    // The cast has to fail before anything is stored, or a window without the handlers would stay
    // in the registry.
    EXPECT_EQ(MenuWindow::Find(&stranger), nullptr) << "nothing registered";
}

// Each folder window shows the application's bar along its top edge, its
// members below it; the status's container is the area below the bar, so a
// window that applies the status it stored keeps its size.
TEST_F(WinTabMenuTest, TheWindowShowsTheBarOnTopAndItsContainerIsTheAreaBelow) {
    const ViewerInterfaceRef viewer = ViewerOn(MakeFolder(QStringLiteral("A"), {QStringLiteral("a1")}));
    TestWinTab* window = Win(viewer);
    QMenuBar* bar = window->WindowMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), menu.menu.Count());
    EXPECT_EQ(bar->actions().first(), menu.menu.Item(0)) << "the application's own items";
    // The height is asked from the window because it depends on style and font; the checks below
    // use it as an offset. The lower bound keeps a height of zero from making those checks pass
    // without a visible bar.
    const int top = window->MenuBarHeight();
    EXPECT_GT(top, 10);

    // The status is shared with the viewer, so writing its container fields and then redrawing
    // moves the real window.
    const ViewerWindowStatusRef status = viewer->Status();
    status->ContainerLeft = 40;
    status->ContainerTop = 50;
    status->ContainerWidth = 700;
    status->ContainerHeight = 500;
    viewer->Redraw(false);
    // Only the height grows by the bar. With a bar of 22 pixels, a container of 700 by 500 gives a
    // window of 700 by 522, and the contents start at y 22.
    EXPECT_EQ(window->geometry(), QRect(40, 50, 700, 500 + top));
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 700, top));
    EXPECT_EQ(window->Contents()->geometry(), QRect(0, top, 700, 500));
    EXPECT_EQ(window->MToolbar()->mapTo(window, QPoint()), QPoint(0, top)) << "the toolbar right under the bar";
    const QRect scroll(window->MScrollY()->mapTo(window, QPoint()), window->MScrollY()->size());
    // QRect::bottom() is the last row inside the rectangle, and the window's last row is height -
    // 1, so 16 rows stay free below the scroll bar.
    EXPECT_EQ(scroll.bottom(), window->height() - 17) << "the scroll bar ends above the window's corner";

    window->resize(640, 480);
    // This is the opposite direction: the window's new size is written back to the status with the
    // bar taken off, so that the redraw below can add it again without the window growing.
    window->FinishResize();
    EXPECT_EQ(status->ContainerWidth, 640);
    EXPECT_EQ(status->ContainerHeight, 480 - top);
    viewer->Redraw(true);
    EXPECT_EQ(window->size(), QSize(640, 480)) << "the stored frame gives the window back as it was";
    // The expected row has no bar height added, since it is counted from the top of the area below
    // the bar. With a bar of 22 pixels that area has 458 rows, the last being 457.
    EXPECT_EQ(window->WindowRect(window->MSideSep()).bottom(), 480 - top - 1) << "the splitter reaches the bottom";
}

// The menu bar lies on the window's colour, which the theme gives: its
// titles are drawn in the theme's text colour, far from that colour in the
// dark theme as in the light one.
TEST_F(WinTabMenuTest, TheMenuTitlesReadOnTheThemesWindowColour) {
    // Both managers keep state for the whole process. The resets here and at the end keep a theme
    // from passing between this test and others.
    KavioThemeMng::ResetForTesting();
    KavioStyleMng::ResetForTesting();
    KavioThemeMng::LoadThemeFolder();
    for (const char* theme : {"default", "DarkMode"}) {
        SCOPED_TRACE(theme);
        // A theme that was not applied would leave the previous palette in place and the check
        // would measure the wrong theme, hence the assertion.
        ASSERT_EQ(KavioThemeMng::SetTheme(KavioThemeMng::GetThemeIndexForName(QString::fromLatin1(theme))),
                  KavioThemeMng::kApplied);
        // The viewer is made after the theme is set, so its bar is built under that theme.
        const ViewerInterfaceRef viewer = NewViewer();
        QMenuBar* bar = Win(viewer)->WindowMenuBar();
        ASSERT_NE(bar, nullptr);
        const QPalette colours = bar->palette();
        // Lightness runs from 0 to 255, so a distance of 128 is about half the range. On a ground
        // of 30 the text needs at least 158; taking the absolute value lets dark text on a light
        // ground pass by the same rule.
        const int ground = colours.color(QPalette::Window).lightness();
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
            EXPECT_GE(std::abs(colours.color(role).lightness() - ground), 128) << role;
        viewer->Close();
    }
    KavioThemeMng::ResetForTesting();
    KavioStyleMng::ResetForTesting();
}

TEST_F(WinTabMenuTest, TheWindowsLookupsAnswerTheBarsItems) {
    const ViewerInterfaceRef viewer = NewViewer();
    TestWinTab* window = Win(viewer);
    EXPECT_EQ(window->MenuBarItem(QStringLiteral("FileInfo")), Menus::Item(QStringLiteral("FileInfo")));
    // The second argument picks one item of a group sharing a name, and the item carries that
    // number in Index.
    EXPECT_EQ(window->MenuBarItem(QStringLiteral("FileExchangeTo"), 2)->Index, 2);
}

} // namespace
} // namespace kavio::window_test
