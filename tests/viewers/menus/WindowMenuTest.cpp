// The Window menu: the fixed commands, then every folder tab and every
// picture tab under their headings, rebuilt on every call.
#include "MenuFakes.h"

#include "viewers/ViewerStatusWindowMenuItem.h"

namespace kavio {
namespace {

using namespace viewer_test;
namespace WindowMenuTestKVM = KavioViewersMng;

// Builds the menu from real status tables and fake picture tables, then compares the texts in
// order, so a missing or misplaced heading shows up as a shifted list.
class WindowMenuTest : public MenusFixture {
protected:
    // A folder viewer whose tabs show the folders, in order.
    FakeViewerRef ViewerOn(const QStringList& folders) {
        const FakeViewerRef viewer = FakeViewer::New();
        const ItemStatusTableRef table = viewer->Status()->StatusTable();
        for (qsizetype i = 0; i < folders.size(); ++i) {
            // A new viewer already has one tab, so the first folder uses that one and only later
            // folders add a tab. The true selects the new tab, and Open then fills it: three
            // folders give two inserts and tabs 0, 1 and 2.
            if (i > 0) table->InsertNewStack(true, -1);
            viewer->Open(KavioFolderMng::NewKavioFolderForMainView(MakeFolder(folders.at(i))));
        }
        return viewer;
    }
    BarMenus bar;
};

TEST_F(WindowMenuTest, OnlyTheFixedCommandsWhenNothingIsOpen) {
    WindowMenuTestKVM::CreateWindowMenu();
    EXPECT_EQ(Texts(bar.window), QStringList({MC::BringAllToFront(), MC::FullScreen()}))
        << "found by name; the separator goes too";
}

TEST_F(WindowMenuTest, FolderTabsThenPictureTabsUnderDisabledHeadings) {
    const FakeViewerRef viewer = ViewerOn({"One", "Two", "Three"});
    pictures->AddViewer({"sunset.jpg"});
    WindowMenuTestKVM::CreateWindowMenu(&bar.window);
    // If the second call appended, the list would hold the commands and tabs twice.
    WindowMenuTestKVM::CreateWindowMenu(&bar.window); // rebuilt, not appended
    const QString four = Spaces(4);
    EXPECT_EQ(Texts(bar.window), QStringList({MC::BringAllToFront(), MC::FullScreen(), MC::Folder(), four + "One",
                                              four + "Two", four + "Three", MC::Img(), four + "sunset.jpg"}));
    const QList<QAction*> items = bar.window.actions();
    // Positions 0 and 1 are the fixed commands, 2 and 6 the headings, 3 to 5 the folder tabs and 7
    // the picture tab.
    EXPECT_FALSE(items[2]->isEnabled());
    EXPECT_FALSE(items[6]->isEnabled());
    for (int i : {3, 4, 5, 7}) {
        ASSERT_NE(qobject_cast<ViewerStatusWindowMenuItem*>(items[i]), nullptr) << i;
        EXPECT_TRUE(items[i]->isEnabled()) << i;
    }
    const ItemStatusTableRef table = viewer->Status()->StatusTable();
    // Item 4 is the second folder tab, hence table index 1. Comparing the locked status checks
    // that the item is bound to that tab's own object, not just to an equal name.
    EXPECT_EQ(qobject_cast<ViewerStatusWindowMenuItem*>(items[4])->StRef.lock(), table->GetAt(1)->CrStatus());
}

TEST_F(WindowMenuTest, TabsWithoutCurrentStatusAndClosedViewersArePassedOver) {
    // The empty name stands for a tab without a current status. It gets no item, and the tabs on
    // either side of it keep their order.
    pictures->AddViewer({"a.jpg", "", "c.jpg"});
    pictures->tables.push_back(nullptr); // a viewer that closed during the walk
    WindowMenuTestKVM::CreateWindowMenu(&bar.window);
    EXPECT_EQ(Texts(bar.window), QStringList({MC::BringAllToFront(), MC::FullScreen(), MC::Img(),
                                              Spaces(4) + "a.jpg", Spaces(4) + "c.jpg"}))
        << "no folder heading without folder windows";
}

} // namespace
} // namespace kavio
