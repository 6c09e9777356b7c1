// The model of a picture window: its size shared with the settings, its
// layout rectangles, and its stored form.
#include "StatusFixture.h"

#include "core/archive/DictionaryServices.h"
#include "runtime/RuntimeException.h"
#include "support/CoordinatesPrint.h"
#include "viewers/PictureViewerSettings.h"
#include "viewers/status/PictureWindowStatus.h"

namespace kavio {
namespace {

using namespace status_test;
using pictureWindowStatusTestSRect = Coordinates::sRect;
namespace PictureWindowStatusTestPVS = PictureViewerSettings;

// Checks how a picture window's status turns its size and bar flags into layout rectangles, and
// how it is stored and restored. Size, bar visibility and tab size pass through settings shared by
// all windows, so a setter on one window shows in the next; position, side bar and the table of
// tabs belong to the window itself. Settings therefore have to be set before a window is built if
// it is to start with them. The fixture resets them around a test and starts from a 720 × 580
// window with tabs.
class PictureWindowStatusTest : public StatusFixture {
protected:
    void SetUp() override {
        StatusFixture::SetUp();
        PictureWindowStatusTestPVS::ResetForTesting();
        // Set after the reset and before a window exists, since a new window takes its size from
        // here. The layout rows below are worked out for these two numbers.
        PictureWindowStatusTestPVS::SetDefaultWindowWidth(720);
        PictureWindowStatusTestPVS::SetDefaultWindowHeight(580);
        PictureWindowStatusTestPVS::SetShouldUseTab(true);
    }
    void TearDown() override {
        PictureWindowStatusTestPVS::ResetForTesting();
        StatusFixture::TearDown();
    }
};

TEST_F(PictureWindowStatusTest, ANewWindowTakesTheSettingsSizeAtLeast300By400) {
    struct Row {
        int64_t w, h, expectW, expectH;
    };
    // Each side is raised on its own minimum: 250 × 350 becomes 300 × 400, while 720 × 580 passes
    // unchanged. Zero is treated as too small, not as a request for some other default.
    for (const Row& r : {Row{250, 350, 300, 400}, Row{720, 580, 720, 580}, Row{0, 0, 300, 400}}) {
        PictureWindowStatusTestPVS::SetDefaultWindowWidth(r.w);
        PictureWindowStatusTestPVS::SetDefaultWindowHeight(r.h);
        PictureWindowStatus w;
        // A left and top of -1 are what a window holds before it has been given a position.
        EXPECT_EQ(w.GetContainerRect(), (pictureWindowStatusTestSRect{-1, -1, r.expectW, r.expectH}));
        // Once the window exists the settings hold the raised size as well, so 250 reads back as
        // 300.
        EXPECT_EQ(PictureWindowStatusTestPVS::DefaultWindowWidth(), r.expectW);
        EXPECT_EQ(PictureWindowStatusTestPVS::DefaultWindowHeight(), r.expectH);
        EXPECT_EQ(w.StatusTable()->StackCount(), 1);
        EXPECT_TRUE(w.GetStatus());
        EXPECT_FALSE(w.SidebarVisible);
        EXPECT_EQ(w.SidebarWidth, 200);
    }
    PictureWindowStatus first;
    // The setter reaches past its own window into the settings, which is where the unrelated
    // window on the next line gets its 900.
    first.SetContainerWidth(900);
    EXPECT_EQ(PictureWindowStatus().ContainerWidth(), 900) << "the last size set is the next window's";
}

TEST_F(PictureWindowStatusTest, LayoutRectangles) {
    struct Row {
        const char* label;
        bool toolbar, tabs, large, hideWithOne, sidebar;
        int tabCount;
        // Given as left, top, width, height. The bars stack from the top and the panel takes the
        // rest: with a toolbar of 42 and large tabs of 48 it starts at 90 and is 580 - 90 = 490
        // high. The scroll bar is 16 wide, at 720 - 16 = 704, and ends 16 above the panel's
        // bottom, 490 - 16 = 474. Small tabs take 23 in place of 48.
        pictureWindowStatusTestSRect toolbarRect, tabbarRect, panelRect, scrollRect;
    };
    const std::vector<Row> rows = {
        {"toolbar and large tabs", true, true, true, false, false, 2, {0, 0, 720, 42}, {0, 42, 720, 48},
         {0, 90, 720, 490}, {704, 90, 16, 474}},
        {"both hidden", false, false, true, false, false, 2, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 720, 580},
         {704, 0, 16, 564}},
        {"toolbar, tabs hidden", true, false, true, false, false, 2, {0, 0, 720, 42}, {0, 42, 0, 0},
         {0, 42, 720, 538}, {704, 42, 16, 522}},
        {"small tabs", false, true, false, false, false, 2, {0, 0, 0, 0}, {0, 0, 720, 23}, {0, 23, 720, 557},
         {704, 23, 16, 541}},
        {"one tab hides the bar", false, true, true, true, false, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 720, 580},
         {704, 0, 16, 564}},
        {"two tabs show it again", false, true, true, true, false, 2, {0, 0, 0, 0}, {0, 0, 720, 48},
         {0, 48, 720, 532}, {704, 48, 16, 516}},
        {"a restored side bar", false, false, true, false, true, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, {200, 0, 720, 580},
         {704, 0, 16, 564}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        PictureWindowStatus w;
        // These flags outlive the window because they sit in the settings, so a row sets them all;
        // one left out would carry over from the row before.
        w.SetToolBarVisible(r.toolbar);
        w.SetTabBarVisible(r.tabs);
        w.SetIsTabSizeLarge(r.large);
        PictureWindowStatusTestPVS::SetShouldHidePanelWhenTabCountIs1(r.hideWithOne);
        w.SidebarVisible = r.sidebar;
        // Starts at 1 because a new window already has one tab: a count of 2 inserts once, a count
        // of 1 not at all.
        for (int i = 1; i < r.tabCount; ++i) w.StatusTable()->InsertNewStack(true, -1);
        EXPECT_EQ(w.GetToolbarRect(), r.toolbarRect);
        EXPECT_EQ(w.GetTabbarRect(), r.tabbarRect);
        EXPECT_EQ(w.GetPanelRect(), r.panelRect);
        EXPECT_EQ(w.GetScrollYRect(), r.scrollRect);
    }
    // The last row asked for large tabs, so the setting is 0 here; small tabs are 1. A temporary
    // window is enough to change it, as the value does not go away with the window.
    EXPECT_EQ(PictureWindowStatusTestPVS::TabSize(), 0);
    PictureWindowStatus().SetIsTabSizeLarge(false);
    EXPECT_EQ(PictureWindowStatusTestPVS::TabSize(), 1);
}

TEST_F(PictureWindowStatusTest, TheFileIsNeverNil) {
    PictureWindowStatus w;
    const KavioFileRef none = w.GetFile();
    ASSERT_TRUE(none);
    // With no file in the tab, callers get a KavioFile around a null item, so the item has to be
    // tested and not the reference.
    EXPECT_TRUE(none->TrueFolderItem().IsNull());
    const KavioFileRef shown = KavioFile::New(MakeFolder("pics", {"a.png"}).Child(QStringLiteral("a.png")));
    // Set on the current tab's status and read through the window: GetFile passes on the tab's own
    // object, not a copy.
    w.GetStatus()->File = shown;
    EXPECT_EQ(w.GetFile(), shown);
}

TEST_F(PictureWindowStatusTest, StoredFormByteForByteWithTheSharedFlags) {
    PictureWindowStatus w;
    w.ContainerLeft = 30;
    w.ContainerTop = 0;
    w.SetContainerWidth(800);
    w.SetContainerHeight(600);
    // The bar and guide flags are given to the settings and not to the window, yet they must
    // appear in the window's archive below.
    PictureWindowStatusTestPVS::SetShouldUseToolbar(true);
    PictureWindowStatusTestPVS::SetShouldShowGuide(true);
    PictureWindowStatusTestPVS::SetShouldUseTab(false);
    PictureViewerStatus& tab = *w.GetStatus();
    tab.ImgSize = 0.0;
    tab.File = KavioFile::New(MakeFolder("pics", {"a.png"}).Child(QStringLiteral("a.png")));

    // The window's own entries in stored order, without the tabs. They are kept apart because the
    // archive is checked twice, once without the table and once with it.
    const QByteArray fields = S("class:PictureWindowStatus") + B(true) + S("ContainerLeft") + I(30) +
                              S("ContainerTop") + I(0) + S("ContainerWidth") + I(800) + S("ContainerHeight") +
                              I(600) + S("SidebarVisible") + B(false) + S("SidebarWidth") + I(200) +
                              S("TabbarVisible") + B(false) + S("ToolbarVisible") + B(true) + S("GuideVisible") +
                              B(true) + S("PreviewboxSize") + I(0);
    EXPECT_EQ(test::Hex(DictionaryServices::Dictionary_Description(w.ArchiveAsDict(false))), test::Hex(Dict(fields)));
    // The table is nested by wrapping: a tab's archive becomes a text record under its integer
    // key, here 0, and the finished table is again a text record under StatusTable. The first I(0)
    // is the value of Index, the second is the key of the tab.
    const QByteArray table = Dict(S("class:ItemStatusTable") + B(true) + S("Index") + I(0) + I(0) + S(tab.Archive()));
    const QByteArray archive = w.Archive();
    EXPECT_EQ(test::Hex(archive), test::Hex(Dict(fields + S("StatusTable") + S(table))));

    // Back into a new window: position and size as stored, the flags into
    // the settings every window shares, the tab restored.
    PictureWindowStatusTestPVS::SetShouldUseToolbar(false);
    // Turned to the opposite of what was stored, so that the values checked after the restore can
    // come from the archive alone.
    PictureWindowStatusTestPVS::SetShouldShowGuide(false);
    PictureWindowStatusTestPVS::SetShouldUseTab(true);
    PictureWindowStatus back;
    back.InitWithArchive(archive);
    EXPECT_EQ(back.GetContainerRect(), (pictureWindowStatusTestSRect{30, 0, 800, 600}));
    EXPECT_TRUE(PictureWindowStatusTestPVS::ShouldUseToolbar());
    EXPECT_TRUE(PictureWindowStatusTestPVS::ShouldShowGuide());
    EXPECT_FALSE(PictureWindowStatusTestPVS::ShouldUseTab());
    ASSERT_TRUE(back.GetStatus()->File);
    EXPECT_EQ(back.GetStatus()->File->DisplayName(), QStringLiteral("a.png"));
    // A dictionary tagged for another class is refused with an exception here, whereas a picture
    // tab's status logs the failure and returns.
    EXPECT_THROW(back.InitWithArchive(Dict(S("class:ViewerWindowStatus") + B(true))), TypeMismatchException);
}

TEST_F(PictureWindowStatusTest, ARestoreReadsEveryKeyItHasAndNoScreenBounds) {
    PictureWindowStatus w;
    w.SetContainerWidth(640);
    // Holds the class tag and none of the window's fields, so the entries added below are all that
    // the restore finds.
    const DictionaryRef d = DictionaryServices::CreateSignedDict(w);
    d->SetValue(QStringLiteral("ContainerLeft"), int64_t(-1));
    d->SetValue(QStringLiteral("ContainerTop"), int64_t(-1));
    // Far beyond the fixture's 877-high screen: the restore takes the number as it stands, and it
    // also becomes the height for the next new window.
    d->SetValue(QStringLiteral("ContainerHeight"), int64_t(90000));
    d->SetValue(QStringLiteral("SidebarWidth"), int64_t(150));
    d->SetValue(QStringLiteral("ToolbarVisible"), true);
    w.InitWithArchiveDict(d);
    EXPECT_EQ(w.GetContainerRect(), (pictureWindowStatusTestSRect{-1, -1, 640, 90000})) << "the missing width kept";
    EXPECT_EQ(w.SidebarWidth, 150);
    EXPECT_TRUE(PictureWindowStatus().ToolBarVisible()) << "turned on for every window";
    EXPECT_EQ(PictureWindowStatusTestPVS::DefaultWindowHeight(), 90000);

    // A value of the wrong kind ends the fields; the tabs are still read.
    PictureWindowStatus source;
    source.StatusTable()->InsertNewStack(true, -1);
    const DictionaryRef damaged = source.ArchiveAsDict(true);
    // SidebarVisible is read before SidebarWidth, so the text in place of a bool ends the fields
    // there. The 99 set next is a valid value that must never be reached, and the target keeps its
    // 200.
    damaged->SetValue(QStringLiteral("SidebarVisible"), QStringLiteral("yes"));
    damaged->SetValue(QStringLiteral("SidebarWidth"), int64_t(99));
    PictureWindowStatus target;
    target.InitWithArchiveDict(damaged);
    EXPECT_EQ(target.SidebarWidth, 200);
    // The two tabs arrive although the fields broke off, so reading the table does not depend on
    // how far the fields got.
    EXPECT_EQ(target.StatusTable()->StackCount(), 2);
}

} // namespace
} // namespace kavio
