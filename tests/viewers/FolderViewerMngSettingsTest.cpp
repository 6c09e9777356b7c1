// The folder-window settings in "Class:FolderViewerMng": their stored bytes,
// the reading rules, and the toolbar folder reset that goes with old
// settings.
#include "ViewerFakes.h"

#include "core/archive/DictionaryServices.h"
#include "support/SyslogCapture.h"
#include "viewers/status/StatusFixture.h"

#include <QtCore/QFile>

namespace kavio {
namespace {

using namespace viewer_test;
using status_test::B;
using status_test::Dict;
using status_test::I;
using status_test::S;
namespace FolderViewerMngSettingsTestFVM = FolderViewerMng;

// Checks the folder-window settings in both directions: setters followed by a save are compared
// with the expected stored bytes, and hand-made dictionaries are stored and then read through
// InitFolderViewerMng and the getters. Reading old settings also has an effect on disk, as it
// empties the toolbar folder, so some tests put a file there first and see whether it stays.
// Settings have to be stored before InitFolderViewerMng, and a test that starts more than once
// calls ResetForTesting in between so that no value carries over.
class SettingsTest : public ViewerMngFixture {
protected:
    QString ToolBarFolder() const { return xdg_.Config() + QStringLiteral("/kavio/FolderViewerToolBar"); }
    // The toolbar folder with one item file in it.
    void FillToolBarFolder() {
        // Called for its effect on the folder, the result being unused; the item file is written
        // into that folder next.
        SpFolders::ToolBar();
        ASSERT_TRUE(test::WriteAll(ToolBarFolder() + QStringLiteral("/000Home.alias")));
    }
    bool ToolBarItemStays() const { return QFile::exists(ToolBarFolder() + QStringLiteral("/000Home.alias")); }
    static void Store(const DictionaryRef& d) { AppPref::AppPref_SetDict(Key(AppPref::Keys::FolderViewerMng), d); }
    // A tagged dictionary of compatible version 100 holding the entries.
    static DictionaryRef Tagged(const std::vector<std::pair<QString, Variant>>& entries) {
        const DictionaryRef d = Dictionary::Create();
        d->SetValue(QStringLiteral("Class:FolderViewerMng"), true);
        d->SetValue(QStringLiteral("CompVer"), 100);
        // The entries go in after the tag and CompVer, so a case can override them: an entry
        // {"CompVer", 101} replaces the 100 set above.
        for (const auto& [key, value] : entries) d->SetValue(key, value);
        return d;
    }
};

TEST_F(SettingsTest, StoredInTheirOrderByteForByte) {
    const FolderItem home = MakeFolder("Bilder");
    // Set first but expected last in the stored bytes: the order is fixed by the save, not by the
    // order of the setter calls.
    FolderViewerMngSettingsTestFVM::SetHomeFolder(home);
    FolderViewerMngSettingsTestFVM::SetShouldCreatePreviewResource(true);
    FolderViewerMngSettingsTestFVM::SetShouldLoadPDF(false);
    FolderViewerMngSettingsTestFVM::SetShouldLoadPreviewFromDataFork(true);
    FolderViewerMngSettingsTestFVM::SetShouldSaveViewerStates(false);
    FolderViewerMngSettingsTestFVM::SetOpeningAnimationType(1);
    FolderViewerMngSettingsTestFVM::SetShouldUseSpringFolder(false);
    FolderViewerMngSettingsTestFVM::SetShouldSkipViewNonImgThumb(true);
    FolderViewerMngSettingsTestFVM::SetShouldUseSingleViewOnOpen(true);
    FolderViewerMngSettingsTestFVM::SetPreviewLimitFileSizeByte(5000000);
    FolderViewerMngSettingsTestFVM::SetShouldLoadPreviewFolder(false);
    FolderViewerMngSettingsTestFVM::SaveFolderViewerMng();

    // The whole archive is spelled out, so a renamed key, a changed type or a different order
    // breaks the test. Version 102 is what the save writes, CompVer 100 what a reader must be able
    // to handle.
    const QByteArray expected =
        Dict(S("Class:FolderViewerMng") + B(true) + S("Version") + I(102) + S("CompVer") + I(100) +
             S("ShouldCreatePreviewResource") + B(true) + S("ShouldLoadPDF") + B(false) +
             S("ShouldLoadPreviewFromDataFork") + B(true) + S("ShouldSaveViewerStates") + B(false) +
             S("OpeningAnimationType") + I(1) + S("ShouldUseSpringFolder") + B(false) +
             S("ShouldSkipViewNonImgThumb") + B(true) + S("ShouldUseSingleViewOnOpen") + B(true) +
             S("PreviewLimitFileSizeByte") + I(5000000) + S("ShouldLoadPreviewFolder") + B(false) +
             S("HomeFolder") + S(home.PathBytes()));
    const DictionaryRef stored = AppPref::AppPref_GetDict(Key(AppPref::Keys::FolderViewerMng));
    // Compared as hex so that a difference in binary bytes can be read in the failure message.
    EXPECT_EQ(test::Hex(DictionaryServices::Dictionary_Description(stored)), test::Hex(expected));
}

TEST_F(SettingsTest, FirstStartValuesAndOneWindowOnHome) {
    // The item has to be there before the start, or its survival would prove nothing.
    FillToolBarFolder();
    FolderViewerMngSettingsTestFVM::InitFolderViewerMng();
    EXPECT_FALSE(FolderViewerMngSettingsTestFVM::ShouldCreatePreviewResource());
    EXPECT_TRUE(FolderViewerMngSettingsTestFVM::ShouldLoadPDF());
    EXPECT_TRUE(FolderViewerMngSettingsTestFVM::ShouldLoadPreviewFromDataFork());
    EXPECT_TRUE(FolderViewerMngSettingsTestFVM::ShouldSaveViewerStates());
    EXPECT_TRUE(FolderViewerMngSettingsTestFVM::ShouldUseSpringFolder());
    EXPECT_TRUE(FolderViewerMngSettingsTestFVM::ShouldLoadPreviewFolder());
    EXPECT_FALSE(FolderViewerMngSettingsTestFVM::ShouldSkipViewNonImgThumb());
    EXPECT_FALSE(FolderViewerMngSettingsTestFVM::ShouldUseSingleViewOnOpen());
    EXPECT_EQ(FolderViewerMngSettingsTestFVM::OpeningAnimationType(), 0);
    EXPECT_EQ(FolderViewerMngSettingsTestFVM::PreviewLimitFileSizeByte(), 0);
    EXPECT_TRUE(ToolBarItemStays()) << "no stored settings: the user's toolbar items stay";
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->FolderPath(), Home());
}

TEST_F(SettingsTest, ReadingRulesAndTheToolbarReset) {
    struct Case {
        const char* label;
        DictionaryRef stored;
        bool read;         // PreviewLimitFileSizeByte 77 came back
        bool toolbarReset; // the toolbar folder was emptied
    };
    // Removes the key from the dictionary it is given and returns that same one. This is fine here
    // because Tagged builds a new dictionary for each case.
    auto without = [](DictionaryRef d, const char* key) {
        d->Remove(QString::fromLatin1(key));
        return d;
    };
    // A probe value: 77 differs from the start-up value 0, so the getter alone tells whether the
    // settings were read.
    const std::pair<QString, Variant> limit{QStringLiteral("PreviewLimitFileSizeByte"), 77};
    // Two separate decisions. The settings are read only with the tag and a CompVer that is a
    // number and not too high: 100 passes, 101 and the text "100" do not. The toolbar is reset
    // only if they were read and Version is below 102, so 101 and the text "99" reset it, while
    // 200, "abc" and a missing Version do not. With CompVer 101 the items stay although Version
    // 101 is old.
    const std::vector<Case> cases = {
        {"version 102", Tagged({{"Version", 102}, limit}), true, false},
        {"version 101: older, items reset", Tagged({{"Version", 101}, limit}), true, true},
        {"version as text \"99\"", Tagged({{"Version", "99"}, limit}), true, true},
        {"a newer version", Tagged({{"Version", 200}, limit}), true, false},
        {"no Version: read, items stay", Tagged({limit}), true, false},
        {"Version no number", Tagged({{"Version", "abc"}, limit}), true, false},
        {"CompVer 101: not read", Tagged({{"Version", 101}, {"CompVer", 101}, limit}), false, false},
        {"CompVer as text", Tagged({{"Version", 101}, {"CompVer", "100"}, limit}), false, false},
        {"no tag", without(Tagged({{"Version", 101}, limit}), "Class:FolderViewerMng"), false, false},
        {"no CompVer", without(Tagged({{"Version", 101}, limit}), "CompVer"), false, false},
    };
    for (const Case& c : cases) {
        FolderViewerMngSettingsTestFVM::ResetForTesting();
        // Filled anew for each case, since an earlier one may have emptied the folder.
        FillToolBarFolder();
        Store(c.stored);
        FolderViewerMngSettingsTestFVM::InitFolderViewerMng();
        EXPECT_EQ(FolderViewerMngSettingsTestFVM::PreviewLimitFileSizeByte(), c.read ? 77 : 0) << c.label;
        EXPECT_EQ(!ToolBarItemStays(), c.toolbarReset) << c.label;
        EXPECT_EQ(FolderViewerMngSettingsTestFVM::ViewerMng_CountViewer(), 1) << c.label << ": one window whatever the settings";
    }
}

TEST_F(SettingsTest, StoredValuesMissingKeysAndDamagedValues) {
    // Mixes good values, missing keys and two of the wrong kind: a text for a switch and a
    // dictionary for a number. One bad entry must not stop the others from being read.
    Store(Tagged({{"Version", 102},
                  {"ShouldLoadPDF", false},
                  {"ShouldCreatePreviewResource", true},
                  {"ShouldUseSpringFolder", false},
                  {"OpeningAnimationType", 1},
                  {"ShouldSkipViewNonImgThumb", "nonsense"},
                  {"PreviewLimitFileSizeByte", Variant(Dictionary::Create())}}));
    test::SyslogCapture syslog;
    FolderViewerMngSettingsTestFVM::InitFolderViewerMng();
    EXPECT_FALSE(FolderViewerMngSettingsTestFVM::ShouldLoadPDF());
    EXPECT_TRUE(FolderViewerMngSettingsTestFVM::ShouldCreatePreviewResource());
    EXPECT_FALSE(FolderViewerMngSettingsTestFVM::ShouldUseSpringFolder());
    EXPECT_EQ(FolderViewerMngSettingsTestFVM::OpeningAnimationType(), 1) << "read back after a restart";
    EXPECT_TRUE(FolderViewerMngSettingsTestFVM::ShouldSaveViewerStates()) << "missing: the start-up value";
    EXPECT_TRUE(FolderViewerMngSettingsTestFVM::ShouldLoadPreviewFromDataFork());
    EXPECT_FALSE(FolderViewerMngSettingsTestFVM::ShouldSkipViewNonImgThumb());
    // The dictionary cannot be taken as a number, so the start-up value 0 stays and the log names
    // the key.
    EXPECT_EQ(FolderViewerMngSettingsTestFVM::PreviewLimitFileSizeByte(), 0) << "a value of the wrong kind keeps the setting";
    EXPECT_TRUE(syslog.Contains(QStringLiteral("PreviewLimitFileSizeByte not read")));
}

TEST_F(SettingsTest, AVanishedHomeFolderFallsBackAndIsReplacedAtTheNextSave) {
    // This folder is never created, so the stored path leads nowhere at the start.
    Store(Tagged({{"Version", 102}, {"HomeFolder", Home() + QStringLiteral("/Vanished")}}));
    FolderViewerMngSettingsTestFVM::InitFolderViewerMng();
    EXPECT_EQ(FolderViewerMngSettingsTestFVM::ViewerMng_HomeFolder(), FolderItem(Home()));
    FolderViewerMngSettingsTestFVM::SaveFolderViewerMng();
    const DictionaryRef stored = AppPref::AppPref_GetDict(Key(AppPref::Keys::FolderViewerMng));
    // The save writes the home folder in use, so the vanished path is gone from the preferences
    // and not tried again.
    EXPECT_EQ(stored->Value(QStringLiteral("HomeFolder")).ToBytes(), FolderItem(Home()).PathBytes());

    const FolderItem chosen = MakeFolder("Chosen");
    FolderViewerMngSettingsTestFVM::ResetForTesting();
    // The same raw path bytes that a save writes; an existing folder is taken as it is, which
    // shows that the fallback above came from the missing folder.
    Store(Tagged({{"Version", 102}, {"HomeFolder", Variant::FromBytes(chosen.PathBytes())}}));
    FolderViewerMngSettingsTestFVM::InitFolderViewerMng();
    EXPECT_EQ(FolderViewerMngSettingsTestFVM::ViewerMng_HomeFolder(), chosen);
    FolderViewerMngSettingsTestFVM::ResetForTesting();
    // A path with colons is not converted. It counts as unusable and gives the user's home folder,
    // like the vanished one.
    Store(Tagged({{"Version", 102}, {"HomeFolder", "Macintosh HD:Users:me:"}}));
    FolderViewerMngSettingsTestFVM::InitFolderViewerMng();
    EXPECT_EQ(FolderViewerMngSettingsTestFVM::ViewerMng_HomeFolder(), FolderItem(Home())) << "no old-style paths";
}

TEST_F(SettingsTest, TheResetRemovesLinksAsLinks) {
    FillToolBarFolder();
    const FolderItem outside = MakeFolder("Outside", {"keep.txt"});
    // A link to a folder with contents, beside a plain file and a subfolder that is not empty: the
    // reset has to deal with all three kinds.
    ASSERT_TRUE(QFile::link(outside.NativePath(), ToolBarFolder() + QStringLiteral("/001Outside.alias")));
    QDir().mkpath(ToolBarFolder() + QStringLiteral("/sub"));
    ASSERT_TRUE(test::WriteAll(ToolBarFolder() + QStringLiteral("/sub/x")));
    // Version 100 is below 102 while CompVer stays 100, so the settings are read and the reset
    // runs.
    Store(Tagged({{"Version", 100}}));
    FolderViewerMngSettingsTestFVM::InitFolderViewerMng();
    EXPECT_TRUE(QDir(ToolBarFolder()).isEmpty());
    // The link goes but its target stays. A removal that followed links would have deleted this
    // file outside the toolbar folder.
    EXPECT_TRUE(QFile::exists(Home() + QStringLiteral("/Outside/keep.txt")));
}

} // namespace
} // namespace kavio
