// The state of a folder window: its size and place, bars, layout, tabs,
// stored form and the class-wide defaults, on a 1440 x 877 screen.
#include "StatusFixture.h"

#include "core/archive/DictionaryServices.h"
#include "core/prefs/AppPref.h"
#include "runtime/RuntimeException.h"
#include "support/SyslogCapture.h"

namespace kavio {
namespace {

using Coordinates::sRect;
using namespace status_test;

// Checks how a folder window's state is created, laid out, stored and restored, against exact
// numbers. Archive() builds a stored dictionary key by key, so a test can leave a key out or give
// it a value of the wrong kind. ShowFolder() gives a tab a named folder, and TabNames() reads the
// names back to show which tabs survived. State travels as a dictionary through ArchiveAsDict()
// and InitWithArchiveDict(), or as bytes through Archive() and InitWithArchive(). The defaults
// belong to the class and not to one window, so a value set through one window or dictionary shows
// up in windows created later.
class ViewerWindowStatusTest : public StatusFixture {
protected:
    static DictionaryRef Archive(const std::function<void(Dictionary&)>& fill) {
        const DictionaryRef d = Dictionary::Create();
        fill(*d);
        return d;
    }
    // Sets the current tab's folder.
    void ShowFolder(ViewerWindowStatus& w, const QString& name) {
        // GetStatus() follows the current tab, so after InsertNewStack(true, -1) this fills the
        // new tab and leaves the earlier one alone.
        w.GetStatus()->Folder = KavioFolderMng::NewKavioFolderForMainView(MakeFolder(name, {"a.jpg"}));
    }
    static QStringList TabNames(const ViewerWindowStatus& w) { return w.StatusTable()->Names(); }
};

TEST_F(ViewerWindowStatusTest, ANewWindowTakes70By80PercentOfTheMainScreen) {
    ViewerWindowStatus w;
    // In doubles 1440 * 0.7 lies just under 1008 and 877 * 0.8 is 701.6, so dropping the fractions
    // gives 1007 x 701. Left and top stay at -1 until the window has been given a place.
    EXPECT_EQ(w.GetContainerRect(), (sRect{-1, -1, 1007, 701}));
    EXPECT_TRUE(w.ToolbarVisible);
    EXPECT_TRUE(w.TabbarVisible);
    EXPECT_TRUE(w.SidebarVisible);
    EXPECT_EQ(w.SidebarWidth, 240);
    EXPECT_EQ(w.PreviewboxSize, 250);
    EXPECT_FALSE(w.Closed);
    EXPECT_EQ(w.StatusTable()->StackCount(), 1);
    ASSERT_TRUE(w.GetStatus());
    EXPECT_EQ(w.GetStatus()->IconSize, 100);
}

// The rectangles stack from the top of a 1000 x 700 window: toolbar 58, tab bar 23, then the
// content at 81 with 700 - 81 = 619 left. A hidden bar gives its height to the content: without
// the toolbar it starts at 23 and is 677 high.
TEST_F(ViewerWindowStatusTest, LayoutRectangles) {
    struct Case {
        const char* label;
        bool toolbar, tabbar, sidebar;
        // Across, the side bar takes 240, a gap of 10 puts the panel at 250, and 1000 - 250 - 17 =
        // 733 is its width. The scroll bar fills the last 16 from x = 984 and ends 16 above the
        // bottom, 619 - 16 = 603. Hiding the side bar keeps the gap, so the panel then starts at
        // 10 and is 973 wide.
        sRect tool, tab, side, panel, scroll;
    } const cases[] = {
        {"all shown (the worked example)", true, true, true, {0, 0, 1000, 58}, {0, 58, 1000, 23},
         {0, 81, 240, 619}, {250, 81, 733, 619}, {984, 81, 16, 603}},
        {"side bar hidden", true, true, false, {0, 0, 1000, 58}, {0, 58, 1000, 23}, {0, 81, 0, 619},
         {10, 81, 973, 619}, {984, 81, 16, 603}},
        {"toolbar hidden", false, true, true, {0, 0, 0, 0}, {0, 0, 1000, 23}, {0, 23, 240, 677},
         {250, 23, 733, 677}, {984, 23, 16, 661}},
        {"tab bar hidden", true, false, true, {0, 0, 1000, 58}, {0, 58, 0, 0}, {0, 58, 240, 642},
         {250, 58, 733, 642}, {984, 58, 16, 626}},
        {"both bars hidden", false, false, true, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 240, 700}, {250, 0, 733, 700},
         {984, 0, 16, 684}},
    };
    for (const Case& c : cases) {
        ViewerWindowStatus w;
        w.ContainerWidth = 1000;
        w.ContainerHeight = 700;
        w.ToolbarVisible = c.toolbar;
        w.TabbarVisible = c.tabbar;
        w.SidebarVisible = c.sidebar;
        EXPECT_EQ(w.GetToolbarRect(), c.tool) << c.label;
        EXPECT_EQ(w.GetTabbarRect(), c.tab) << c.label;
        EXPECT_EQ(w.GetSidebarRect(), c.side) << c.label;
        EXPECT_EQ(w.GetPanelRect(), c.panel) << c.label;
        EXPECT_EQ(w.GetScrollYRect(), c.scroll) << c.label;
    }
}

// Fields are read in a fixed order: left, top, width, height, side bar, tab bar, toolbar, preview
// box. Reading ends at the first one that is missing or of the wrong kind; what was read before it
// is kept, and later fields keep the window's own values. The bounds are then fitted to the
// screen.
TEST_F(ViewerWindowStatusTest, RestoreKeepsTheWindowOnTheMainScreen) {
    struct Case {
        const char* label;
        DictionaryRef stored;
        sRect container;
        bool sidebar;
        int64_t preview;
    } const cases[] = {
        {"no position yet", Archive([](Dictionary& d) {
             // The -1 marker is not kept by a restore: it is moved to the nearest allowed place,
             // left 0 and top 43.
             d.SetValue("ContainerLeft", -1);
             d.SetValue("ContainerTop", -1);
             d.SetValue("ContainerWidth", 800);
             d.SetValue("ContainerHeight", 600);
         }),
         {0, 43, 800, 600}, true, 250},
        {"too large", Archive([](Dictionary& d) {
             d.SetValue("ContainerLeft", 0);
             d.SetValue("ContainerTop", 50);
             // 2000 x 1000 is cut to 1440 x 857. At that height only top 43 fits, since 43 + 857 =
             // 900 is the lower limit, so the stored 50 moves up.
             d.SetValue("ContainerWidth", 2000);
             d.SetValue("ContainerHeight", 1000);
         }),
         {0, 43, 1440, 857}, true, 250},
        {"stops at the missing width", Archive([](Dictionary& d) {
             d.SetValue("ContainerLeft", 30);
             d.SetValue("ContainerTop", 90);
             // With no width stored, this height is never reached: the window keeps 1007 x 701,
             // although left and top have already become 30 and 90.
             d.SetValue("ContainerHeight", 300);
             d.SetValue("SidebarVisible", false);
             d.SetValue("PreviewboxSize", 100);
         }),
         {30, 90, 1007, 701}, true, 250},
        {"stops at a value of the wrong kind", Archive([](Dictionary& d) {
             d.SetValue("ContainerLeft", 30);
             d.SetValue("ContainerTop", 90);
             d.SetValue("ContainerWidth", 640);
             d.SetValue("ContainerHeight", 480);
             // A string is not converted to a bool, so reading ends here. The four container
             // values came earlier and stay.
             d.SetValue("SidebarVisible", "no");
             d.SetValue("SidebarWidth", 100);
         }),
         {30, 90, 640, 480}, true, 250},
        {"every field", Archive([](Dictionary& d) {
             d.SetValue("ContainerLeft", 100);
             d.SetValue("ContainerTop", 100);
             d.SetValue("ContainerWidth", 640);
             d.SetValue("ContainerHeight", 480);
             d.SetValue("SidebarVisible", false);
             d.SetValue("SidebarWidth", 200);
             d.SetValue("TabbarVisible", true);
             d.SetValue("ToolbarVisible", true);
             // The last field to be read, so getting 120 back shows that the whole chain was
             // followed.
             d.SetValue("PreviewboxSize", 120);
         }),
         {100, 100, 640, 480}, false, 120},
        {"none: unchanged", nullptr, {-1, -1, 1007, 701}, true, 250},
        {"empty: bounds only", Dictionary::Create(), {0, 43, 1007, 701}, true, 250},
    };
    for (const Case& c : cases) {
        ViewerWindowStatus w;
        // A null dictionary returns the window untouched, still at -1, -1. An empty one has no
        // fields to give but still runs the bounds step, which moves the window to 0, 43.
        w.InitWithArchiveDict(c.stored);
        EXPECT_EQ(w.GetContainerRect(), c.container) << c.label;
        EXPECT_EQ(w.SidebarVisible, c.sidebar) << c.label;
        EXPECT_EQ(w.PreviewboxSize, c.preview) << c.label;
    }
}

struct Placement {
    const char* label;
    sRect stored, restored;
};

// Stores only the four container values and restores them into a new window for each case, so no
// placement depends on the one before.
void ExpectPlacements(const std::vector<Placement>& cases) {
    for (const Placement& c : cases) {
        ViewerWindowStatus w;
        const DictionaryRef d = Dictionary::Create();
        d->SetValue("ContainerLeft", c.stored.x);
        d->SetValue("ContainerTop", c.stored.y);
        d->SetValue("ContainerWidth", c.stored.w);
        d->SetValue("ContainerHeight", c.stored.h);
        w.InitWithArchiveDict(d);
        EXPECT_EQ(w.GetContainerRect(), c.restored) << c.label;
    }
}

// Size is settled before position: at least 200 x 150, at most the screen. The window is then
// pushed back inside, so 3000 with a width of 800 becomes 1440 - 800 = 640. The extreme values
// show that the arithmetic must not overflow when left and width are both INT64_MAX.
TEST_F(ViewerWindowStatusTest, ARestoredWindowIsUsableAndWhollyVisible) {
    ExpectPlacements({
        {"saved on a screen that went away", {3000, 200, 800, 600}, {640, 200, 800, 600}},
        {"no size at all", {100, 100, 0, 0}, {100, 100, 200, 150}},
        {"far left and above", {-5000, -5000, 800, 600}, {0, 43, 800, 600}},
        {"absurd values", {INT64_MAX, INT64_MIN, INT64_MAX, INT64_MIN}, {0, 43, 1440, 150}},
    });

    // The second rectangle is the one windows are fitted into; it is 40 shorter than the full
    // screen.
    const Screens::Screen right{{1440, 0, 1920, 1080}, {1440, 0, 1920, 1040}};
    test::ScopedScreens twoScreens({test::ScopedScreens::kLaptop, right});
    // The screen holding the larger part of the window wins. From 1300 to 2300 only 140 lies on
    // the first screen, so the window moves to 1440, and its top to 1040 - 800 = 240. From 1000 to
    // 1700 the first screen holds 440 of 700, so left becomes 1440 - 700 = 740. A window touching
    // neither goes to the primary screen.
    ExpectPlacements({
        {"on the second screen, it stays", {1600, 100, 1000, 800}, {1600, 100, 1000, 800}},
        {"mostly on the second screen: moved into it", {1300, 500, 1000, 800}, {1440, 240, 1000, 800}},
        {"sticking out at the right of the first", {1000, 100, 700, 400}, {740, 100, 700, 400}},
        {"beyond both: onto the primary", {5000, 200, 800, 600}, {640, 200, 800, 600}},
    });
}

TEST_F(ViewerWindowStatusTest, TabsAreReplacedOnlyByAStoredTable) {
    ViewerWindowStatus source;
    ShowFolder(source, "One");
    // Position -1 appends the tab and true makes it current, which is why the next ShowFolder()
    // names the second tab.
    source.StatusTable()->InsertNewStack(true, -1);
    ShowFolder(source, "Two");

    ViewerWindowStatus w;
    ShowFolder(w, "Mine");
    // ArchiveAsDict(false) leaves the StatusTable key out, and a missing table must not wipe the
    // tabs already open.
    w.InitWithArchiveDict(source.ArchiveAsDict(false));
    EXPECT_EQ(TabNames(w), QStringList{"Mine"});

    test::SyslogCapture log;
    // A StatusTable that is present but unusable, first a number and then unreadable bytes, is
    // logged once each and also leaves the tabs alone. Nothing is thrown.
    w.InitWithArchiveDict(Archive([](Dictionary& d) { d.SetValue("StatusTable", 12); }));
    w.InitWithArchiveDict(Archive([](Dictionary& d) { d.SetValue("StatusTable", Variant::FromBytes("\x20\0\0\0")); }));
    EXPECT_EQ(TabNames(w), QStringList{"Mine"});
    EXPECT_EQ(log.CountOf("sender=ViewerWindowStatus,msg=StatusTable not restored:"), 2);

    // A valid table replaces the tabs instead of adding to them: "Mine" is gone, and the current
    // index comes from the source window.
    w.InitWithArchiveDict(source.ArchiveAsDict(true));
    EXPECT_EQ(TabNames(w), (QStringList{"One", "Two"}));
    EXPECT_EQ(w.StatusTable()->CrIndex(), 1);
    EXPECT_EQ(w.GetFolder()->DisplayName(), "Two");

    // Clearing leaves one tab without a folder, not zero tabs, so GetStatus() still has something
    // to return.
    w.ClearTable();
    EXPECT_EQ(w.StatusTable()->StackCount(), 1);
    EXPECT_FALSE(w.GetStatus()->Folder);
}

TEST_F(ViewerWindowStatusTest, GetFolderIsNeverNil) {
    ViewerWindowStatus w;
    // With no folder set, the caller gets an object whose item is null, so it must test the item
    // and not the reference.
    const KavioFolderRef none = w.GetFolder();
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->TrueFolderItem().IsNull());

    ShowFolder(w, "Here");
    EXPECT_EQ(w.GetFolder(), w.GetStatus()->Folder);

    // A tab of another kind: GetStatus raises, GetFolder still answers.
    w.StatusTable()->ReplaceStack(0, std::make_shared<ItemStatusStack>(std::make_shared<LetterProvider>()));
    EXPECT_THROW(w.GetStatus(), TypeMismatchException);
    ASSERT_TRUE(w.GetFolder());
    EXPECT_TRUE(w.GetFolder()->TrueFolderItem().IsNull());
}

TEST_F(ViewerWindowStatusTest, ArchiveTextNeedsItsTag) {
    ViewerWindowStatus w;
    // A well-formed dictionary without the class tag is refused by an exception, while bytes that
    // hold no dictionary at all are ignored. Neither changes the window: the -1, -1 below shows
    // that not even the bounds step ran.
    EXPECT_THROW(w.InitWithArchive(DictionaryServices::Dictionary_Description(Dictionary::Create())),
                 TypeMismatchException);
    EXPECT_NO_THROW(w.InitWithArchive(S("no dictionary")));
    EXPECT_EQ(w.GetContainerRect(), (sRect{-1, -1, 1007, 701}));

    ViewerWindowStatus stored;
    stored.ContainerLeft = 10;
    stored.ContainerTop = 100;
    w.InitWithArchive(stored.Archive());
    EXPECT_EQ(w.GetContainerRect(), (sRect{10, 100, 1007, 701}));
}

// --- golden bytes

QByteArray StatusBytes(int64_t firstIndex, int64_t iconSize, double percent, bool single, const QByteArray& path,
                       int64_t key, int64_t order) {
    // The order of the keys is part of the expected bytes, so adding, renaming or moving a field
    // in the stored form makes this comparison fail.
    return Dict(S("class:ViewerStatus") + B(true) + S("FirstIndex") + I(firstIndex) + S("IconSize") + I(iconSize) +
                S("ImgSizePercent") + D(percent) + S("SingleView") + B(single) + S("Folder") + Rec(1000, path) +
                S("SortKey") + I(key) + S("SortOrder") + I(order));
}

TEST_F(ViewerWindowStatusTest, GoldenBytesOfATwoTabWindow) {
    ViewerWindowStatus w;
    w.ContainerLeft = 40;
    w.ContainerTop = 60;
    w.ContainerWidth = 1000;
    w.ContainerHeight = 700;
    w.TabbarVisible = false;
    w.PreviewboxSize = 180;
    ShowFolder(w, "First");
    // The reference is taken while the first tab is current; after the insertion below GetStatus()
    // would give the second one.
    ViewerStatus& first = *w.GetStatus();
    first.FirstIndex = 3;
    first.IconSize = 128;
    first.ImgSizePercent = 0.5;
    first.SortKey = KavioFolderMng::KavioFolderSortKey::ModfDate;
    first.SortOrder = KavioFolderMng::KavioFolderSortOrder::Desc;
    w.StatusTable()->InsertNewStack(true, -1);
    ShowFolder(w, "Second");
    w.GetStatus()->SingleView = true;
    // Inserting made tab 1 current. Going back to 0 makes the stored Index differ from the last
    // tab added.
    w.StatusTable()->ChangeStack(0);

    const QByteArray root = QFile::encodeName(xdg_.Root());
    const QByteArray tab0 = StatusBytes(3, 128, 0.5, false, root + "/First", 8, 2);
    const QByteArray tab1 = StatusBytes(0, 100, 0.0, true, root + "/Second", 0, 0);
    // Tabs are stored under integer keys counted from 0, each as a string holding the tab's own
    // archive. The window stores the table in the same nested way.
    const QByteArray table = Dict(S("class:ItemStatusTable") + B(true) + S("Index") + I(0) + I(0) + S(tab0) + I(1) + S(tab1));
    EXPECT_EQ(test::Hex(w.StatusTable()->Archive()), test::Hex(table));

    const QByteArray fields = S("class:ViewerWindowStatus") + B(true) + S("ContainerLeft") + I(40) +
                              S("ContainerTop") + I(60) + S("ContainerWidth") + I(1000) + S("ContainerHeight") +
                              I(700) + S("SidebarVisible") + B(true) + S("SidebarWidth") + I(240) +
                              S("TabbarVisible") + B(false) + S("ToolbarVisible") + B(true) + S("PreviewboxSize") +
                              I(180);
    EXPECT_EQ(test::Hex(w.Archive()), test::Hex(Dict(fields + S("StatusTable") + S(table))));
    // Without the tabs the same fields come out in the same order, with the StatusTable entry
    // simply absent.
    EXPECT_EQ(test::Hex(DictionaryServices::Dictionary_Description(w.ArchiveAsDict(false))), test::Hex(Dict(fields)));
}

TEST_F(ViewerWindowStatusTest, AThreeTabWindowSurvivesThePreferencesFile) {
    AppPref::InitAppPref();
    ViewerWindowStatus w;
    w.ContainerLeft = 120;
    w.ContainerTop = 80;
    w.ContainerWidth = 900;
    w.ContainerHeight = 640;
    ShowFolder(w, "Tab one");
    // The second name is not ASCII, so it also checks that folder paths survive the encoding in
    // both directions.
    for (const QString name : {"Tab two", "タブ三"}) {
        w.StatusTable()->InsertNewStack(true, -1);
        ShowFolder(w, name);
    }
    w.StatusTable()->ChangeStack(1);
    const QByteArray archive = w.Archive();
    const DictionaryRef saved = Dictionary::Create();
    saved->SetValue(int64_t(0), Variant::FromBytes(archive));
    AppPref::AppPref_SetDict(QString::fromLatin1(AppPref::Keys::SavedViewers), saved);
    ASSERT_TRUE(AppPref::SaveAppPref());

    AppPref::InitAppPref(); // the next start
    const DictionaryRef back = AppPref::AppPref_GetDict(QString::fromLatin1(AppPref::Keys::SavedViewers));
    ASSERT_TRUE(back);
    const QByteArray stored = back->Value(int64_t(0)).ToBytes();
    EXPECT_EQ(stored, archive);

    ViewerWindowStatus restored;
    // The bounds 120, 80, 900 x 640 already fit the screen. Otherwise the restore would move the
    // window, and the byte comparison at the end would fail.
    restored.InitWithArchiveDict(DictionaryServices::Dictionary_InitDictWithArchive(stored));
    EXPECT_EQ(restored.GetContainerRect(), (sRect{120, 80, 900, 640}));
    EXPECT_EQ(TabNames(restored), (QStringList{"Tab one", "Tab two", "タブ三"}));
    EXPECT_EQ(restored.StatusTable()->CrIndex(), 1);
    EXPECT_EQ(restored.Archive(), archive);
}

// --- class-wide defaults

TEST_F(ViewerWindowStatusTest, DefaultsDictionary) {
    ViewerWindowStatus::SetDefaultSidebarWidth(300);
    ViewerStatus::SetDefaultIconSize(64);
    const DictionaryRef without = ViewerWindowStatus::GetDefaults(false);
    EXPECT_FALSE(without->HasKey("ViewerStatus"));
    const DictionaryRef with = ViewerWindowStatus::GetDefaults(true);
    EXPECT_EQ(DictionaryServices::Dictionary_Description(with),
              Dict(S("sig:ViewerWindowStatus:Defaults") + B(true) + S("DefaultContainerHeight") + I(720) +
                   S("DefaultContainerWidth") + I(980) + S("DefaultPreviwboxSize") + I(250) +
                   S("DefaultSidebarVisible") + B(true) + S("DefaultSidebarWidth") + I(300) +
                   S("DefaultTabbarVisible") + B(true) + S("DefaultToolbarVisible") + B(true) + S("ViewerStatus") +
                   DictionaryServices::Dictionary_Description(ViewerStatus::GetDefaults())));

    // Both classes go back to their built-in values first, so 300 and 64 can only come from the
    // dictionary. The tab defaults travel inside it under ViewerStatus.
    ViewerWindowStatus::ResetDefaults();
    ViewerStatus::ResetDefaults();
    ViewerWindowStatus::SetDefaults(with);
    EXPECT_EQ(ViewerWindowStatus::DefaultSidebarWidth(), 300);
    EXPECT_EQ(ViewerStatus::DefaultIconSize(), 64);

    // Another kind's defaults change nothing.
    const DictionaryRef other = DictionaryServices::CreateSignedDict(QStringLiteral("ViewerStatus:Defaults"));
    // The key is a valid one for windows; only the signature of the dictionary keeps 10 from
    // replacing 300.
    other->SetValue("DefaultSidebarWidth", 10);
    ViewerWindowStatus::SetDefaults(other);
    ViewerWindowStatus::SetDefaults(nullptr);
    EXPECT_EQ(ViewerWindowStatus::DefaultSidebarWidth(), 300);
}

TEST_F(ViewerWindowStatusTest, BadDefaultValuesAreIgnored) {
    const DictionaryRef d = DictionaryServices::CreateSignedDict(QStringLiteral("ViewerWindowStatus:Defaults"));
    d->SetValue("DefaultContainerHeight", 500);
    d->SetValue("DefaultContainerWidth", "wide");
    d->SetValue("DefaultPreviwboxSize", 99);
    // This entry is examined even though reading the sizes ended at the width. A number is no
    // dictionary, so it costs one log line and no exception.
    d->SetValue("ViewerStatus", 5);
    test::SyslogCapture log;
    EXPECT_NO_THROW(ViewerWindowStatus::SetDefaults(d));
    EXPECT_EQ(ViewerWindowStatus::DefaultContainerHeight(), 500);
    EXPECT_EQ(ViewerWindowStatus::DefaultContainerWidth(), 980);
    EXPECT_EQ(ViewerWindowStatus::DefaultPreviwboxSize(), 250); // after the bad value: not read
    EXPECT_EQ(log.CountOf("sender=ViewerWindowStatus,msg=ViewerStatus defaults are no dictionary -- ignored"), 1);
    // Only one size was read: new windows still take their size from the screen.
    EXPECT_EQ(ViewerWindowStatus().GetContainerRect(), (sRect{-1, -1, 1007, 701}));
}

TEST_F(ViewerWindowStatusTest, ToDefaultMakesTheWindowTheStandard) {
    ViewerWindowStatus w;
    w.ContainerWidth = 800;
    w.ContainerHeight = 600;
    w.SidebarVisible = false;
    w.GetStatus()->IconSize = 150;
    w.ToDefault(false);
    EXPECT_EQ(ViewerWindowStatus::DefaultContainerWidth(), 800);
    EXPECT_EQ(ViewerWindowStatus::DefaultContainerHeight(), 600);
    EXPECT_FALSE(ViewerWindowStatus::DefaultSidebarVisible());
    EXPECT_EQ(ViewerStatus::DefaultIconSize(), 100); // tab defaults left alone

    // Size and side bar are taken over by new windows, but not the position, which starts at -1,
    // -1 again.
    const ViewerWindowStatus next;
    EXPECT_EQ(next.GetContainerRect(), (sRect{-1, -1, 800, 600}));
    EXPECT_FALSE(next.SidebarVisible);

    // With true, the current tab's settings become the tab defaults too, so the 150 ignored by the
    // first call now reaches new windows.
    w.ToDefault(true);
    EXPECT_EQ(ViewerStatus::DefaultIconSize(), 150);
    EXPECT_EQ(ViewerWindowStatus().GetStatus()->IconSize, 150);
}

// Default sizes obey the same limits as restored ones, 200 x 150 up to 1440 x 857, but the window
// is not placed: left and top stay -1.
TEST_F(ViewerWindowStatusTest, StoredDefaultSizesSizeNewWindowsWithinTheScreen) {
    struct Case {
        const char* label;
        int64_t w, h;
        sRect expected;
    } const cases[] = {
        {"fits", 900, 650, {-1, -1, 900, 650}},
        {"larger than the screen", 3000, 2000, {-1, -1, 1440, 857}},
        {"too small to use", 10, 10, {-1, -1, 200, 150}},
    };
    for (const Case& c : cases) {
        // Defaults outlive the windows of a case, so each case drops those of the one before.
        ViewerWindowStatus::ResetDefaults();
        const DictionaryRef d = DictionaryServices::CreateSignedDict(QStringLiteral("ViewerWindowStatus:Defaults"));
        d->SetValue("DefaultContainerHeight", c.h);
        d->SetValue("DefaultContainerWidth", c.w);
        ViewerWindowStatus::SetDefaults(d);
        EXPECT_EQ(ViewerWindowStatus().GetContainerRect(), c.expected) << c.label;
    }
}

} // namespace
} // namespace kavio
