// The Picture menu's saved-filter and plug-in lists, built by the editing
// engine from the library folder with the menu bar's own item classes.
#include "AppMenuFixture.h"
#include "app/menus/MenuBarItems.h"
#include "app/menus/PicEditListItems.h"
#include "core/prefs/SpFolders.h"
#include "picture/edit/PicEditMng.h"
#include "picture/edit/PictureFilterMenu.h"
#include "scripting/plugins/PicturePluginMenu.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// The first number is the filter's size: a 3 comes with a 3 x 3 block of nine values, a 0 with
// none. The texts must be spelled just as Archive writes them, trailing comma included, because
// the tests compare its result with them character by character.
const QByteArray kBlur = "3,9,1,1,1,1,1,1,1,1,1,0,0.000,";
const QByteArray kSharpen = "3,1,0,-1,0,-1,5,-1,0,-1,0,0,0.000,";
const QByteArray kEmpty = "0,1,0,0.000,"; // size 0: no filter

struct Member {
    QString caption;
    bool visible;
    int64_t index;
};

// The members (index 1 or more) of a list's submenu, in menu order.
std::vector<Member> PicEditListsTestMembers(MenuItem* submenu) {
    std::vector<Member> out;
    for (int64_t i = 0; i < submenu->Count(); ++i) {
        MenuItem* item = submenu->Child(i);
        // Index 0 is the template item of a list, and the other fixed entries stay below 1 as
        // well, so this keeps only the items made from files.
        if (item && item->Index >= 1) out.push_back({item->Caption(), item->isVisible(), item->Index});
    }
    return out;
}

// A set, because the order of the files in the menu is not part of what is tested. Equal captions
// would merge in it, so the tests check the number of members separately.
QSet<QString> Shown(MenuItem* submenu) {
    QSet<QString> out;
    for (const Member& m : PicEditListsTestMembers(submenu))
        if (m.visible) out.insert(m.caption);
    return out;
}

class PicEditLists : public ::testing::Test {
protected:
    PicEditLists() {
        // The members are built before this body runs, in the order declared: the scoped home
        // first, then the menu bar. Resetting SpFolders after that makes AppDataFolder work out
        // its path under the scoped home, and lib has to be taken from it last.
        SpFolders::ResetForTesting();
        RegisterPicEditListItems();
        lib = QDir(SpFolders::AppDataFolder());
    }
    // The makers are static state of PicEditMng and would otherwise stay set for later tests. This
    // body runs before the members are destroyed, so they are cleared while the menu bar still
    // exists.
    ~PicEditLists() override { PicEditMng::SetListItemMakers({}); }

    void Filter(const QString& name, const QByteArray& text) {
        test::WriteAll(lib.filePath(QStringLiteral("Filter/") + name), text);
    }
    void Plugin(const QString& name) {
        test::WriteAll(lib.filePath(QStringLiteral("GraphicsPlugin/") + name + QStringLiteral("/pluginsetting.ppref")),
                       "Name=Plugin\n");
    }
    // The member of the filter list with this caption; nullptr for none.
    PictureFilterMenu* FilterItem(const QString& caption) {
        for (const Member& m : PicEditListsTestMembers(Items::MPicFilter()))
            if (m.caption == caption) return Items::MPicFilterItem(m.index);
        return nullptr;
    }

    test::ScopedXdgHome home;
    test::AppMenu app;
    QDir lib;
};

TEST_F(PicEditLists, FiltersAreTheTxtFilesIgnoringCaseAndAFileWithoutAFilterIsHidden) {
    Filter(QStringLiteral("a.txt"), kBlur);
    Filter(QStringLiteral("B.TXT"), kSharpen);
    Filter(QStringLiteral("c.text"), kBlur);
    Filter(QStringLiteral("zero.txt"), kEmpty);
    PicEditMng::InitPicEditMng();

    // The file zero.txt still gets a member, only a hidden one: three members, of which two are
    // shown and one is not.
    const std::vector<Member> members = PicEditListsTestMembers(Items::MPicFilter());
    EXPECT_EQ(members.size(), 3u); // c.text gives no item
    EXPECT_EQ(Shown(Items::MPicFilter()), (QSet<QString>{"a.txt", "B.TXT"}));
    ASSERT_NE(FilterItem(QStringLiteral("a.txt")), nullptr);
    EXPECT_EQ(FilterItem(QStringLiteral("a.txt"))->GetFilter()->Archive(), QString::fromLatin1(kBlur));
    EXPECT_EQ(FilterItem(QStringLiteral("B.TXT"))->GetFilter()->Archive(), QString::fromLatin1(kSharpen));
    int hidden = 0;
    for (const Member& m : members) hidden += m.visible ? 0 : 1;
    EXPECT_EQ(hidden, 1);
}

TEST_F(PicEditLists, PluginsAreTheFoldersHoldingASettingsFile) {
    Plugin(QStringLiteral("Sepia"));
    // Neither a folder without a settings file nor a settings file lying directly in
    // GraphicsPlugin makes a plug-in, so only Sepia counts. Its caption is the folder's name, not
    // the Name=Plugin written in the file.
    ASSERT_TRUE(QDir().mkpath(lib.filePath(QStringLiteral("GraphicsPlugin/NoSettings"))));
    test::WriteAll(lib.filePath(QStringLiteral("GraphicsPlugin/pluginsetting.ppref")), "Name=Loose\n");
    PicEditMng::InitPicEditMng();

    const std::vector<Member> members = PicEditListsTestMembers(Items::MPicPlugin());
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].caption, "Sepia");
    PicturePluginMenu* item = Items::MPicPluginItem(members[0].index);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->PluginFile.NativePath(), lib.filePath(QStringLiteral("GraphicsPlugin/Sepia/pluginsetting.ppref")));
}

TEST_F(PicEditLists, UpdateMenuShowsExactlyTheCurrentFilesWithTheirCurrentFilters) {
    Filter(QStringLiteral("a.txt"), kBlur);
    Filter(QStringLiteral("b.txt"), kBlur);
    Filter(QStringLiteral("c.txt"), kBlur);
    Plugin(QStringLiteral("Old"));
    PicEditMng::InitPicEditMng();
    ASSERT_EQ(PicEditListsTestMembers(Items::MPicFilter()).size(), 3u);
    // The number of entries that are not members. After the update two members remain and Count()
    // - 2 must give this number again; an old item that was hidden rather than removed would make
    // it too large.
    const int64_t othersInFilterMenu = Items::MPicFilter()->Count() - 3;

    Filter(QStringLiteral("a.txt"), kSharpen); // changed
    ASSERT_TRUE(QFile::remove(lib.filePath(QStringLiteral("Filter/b.txt"))));
    ASSERT_TRUE(QFile::remove(lib.filePath(QStringLiteral("Filter/c.txt"))));
    Filter(QStringLiteral("d.txt"), kBlur); // added
    ASSERT_TRUE(QDir(lib.filePath(QStringLiteral("GraphicsPlugin/Old"))).removeRecursively());
    Plugin(QStringLiteral("New"));
    PicEditMng::UpdateMenu();

    const std::vector<Member> filters = PicEditListsTestMembers(Items::MPicFilter());
    ASSERT_EQ(filters.size(), 2u);
    // FilterItem reaches an item through its index, so two members sharing one would leave one of
    // them out of reach.
    EXPECT_NE(filters[0].index, filters[1].index);
    EXPECT_EQ(Shown(Items::MPicFilter()), (QSet<QString>{"a.txt", "d.txt"}));
    // The caption of a.txt stayed the same while its content changed, so the update has to read a
    // file again even if the menu already lists it.
    EXPECT_EQ(FilterItem(QStringLiteral("a.txt"))->GetFilter()->Archive(), QString::fromLatin1(kSharpen));
    // The template and the other items stay.
    EXPECT_EQ(Items::MPicFilter()->Count() - 2, othersInFilterMenu);
    ASSERT_NE(Items::MPicFilterItem(0), nullptr);
    EXPECT_NE(Items::MPicPluginItem(0), nullptr);
    EXPECT_NE(Items::MPicPluginCreate(), nullptr);

    const std::vector<Member> plugins = PicEditListsTestMembers(Items::MPicPlugin());
    ASSERT_EQ(plugins.size(), 1u);
    EXPECT_EQ(plugins[0].caption, "New");
}

TEST_F(PicEditLists, AMissingFolderSkipsItsOwnListOnly) {
    struct Case {
        const char* label;
        bool filterFolder;
        bool pluginFolder;
    };
    for (const Case& c : {Case{"no Filter folder", false, true}, Case{"no GraphicsPlugin folder", true, false}}) {
        SCOPED_TRACE(c.label);
        // removeRecursively gives true for a folder that does not exist, so this also holds in the
        // first round, before either has been made.
        ASSERT_TRUE(QDir(lib.filePath(QStringLiteral("Filter"))).removeRecursively());
        ASSERT_TRUE(QDir(lib.filePath(QStringLiteral("GraphicsPlugin"))).removeRecursively());
        if (c.filterFolder) Filter(QStringLiteral("a.txt"), kBlur);
        if (c.pluginFolder) Plugin(QStringLiteral("Sepia"));
        // UpdateMenu is called here without InitPicEditMng before it. Both rounds share one menu:
        // the first leaves Sepia in it, and the second, without a GraphicsPlugin folder, must end
        // with no plug-ins, so a missing folder leaves an empty list and not the old one.
        PicEditMng::UpdateMenu();
        EXPECT_EQ(PicEditListsTestMembers(Items::MPicFilter()).size(), c.filterFolder ? 1u : 0u);
        EXPECT_EQ(PicEditListsTestMembers(Items::MPicPlugin()).size(), c.pluginFolder ? 1u : 0u);
    }
}

} // namespace
} // namespace kavio
