// The theme registry: scanning, applying and remembering themes, the Theme
// menu, and the light/dark switch driven by a fake desktop portal.
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/AppPref.h"
#include "messages/MC.h"
#include "style/KavioStyleMng.h"
#include "style/KavioThemeMng.h"
#include "StyleTestSupport.h"
#include "support/FileTreeSupport.h"
#include "support/TestSupport.h"

#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kavio {
namespace {

namespace TM = KavioThemeMng;
// Checks the theme registry from the folder scan to the desktop's light/dark switch. The fixture
// gives it a theme folder, a callback that counts refreshes and a monitor fed by a fake portal.
// After that, LoadThemeFolder only lists the themes, while InitKavioThemeMng also applies the one
// remembered under this key and starts following the desktop. SetTheme, the menu entries and the
// portal's announcements then change the current style, and a theme that was applied is written
// back to this preference. The tests read the outcome from the style manager, the preference, the
// menu's check marks and the refresh count.
const QString kPrefKey = QStringLiteral("KavioThemeMng:ThemeName");

// Stands in for the desktop: a test sets the scheme before start-up and calls Announce for later
// changes.
class FakePortal : public ColorSchemePortal {
public:
    // An empty value means that the portal gives no answer, which makes the palette decide.
    std::optional<uint32_t> scheme = kPreferLight;
    // Only the latest watcher is kept, so a new monitor on the same portal takes over from the one
    // before.
    std::function<void(uint32_t)> watcher;

    std::optional<uint32_t> ReadColorScheme() override { return scheme; }
    void WatchColorScheme(std::function<void(uint32_t)> onChange) override { watcher = std::move(onChange); }
    // The portal's SettingChanged signal.
    void Announce(uint32_t value) {
        // Stored before the watcher runs, so a watcher that reads the scheme again sees the
        // announced value.
        scheme = value;
        if (watcher) watcher(value);
    }
};

class KavioThemeMngTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture's members are built before SetUp runs, so the private XDG home is already in
        // place when the preferences are first read.
        AppPref::InitAppPref();
        TM::ResetForTesting();
        KavioStyleMng::ResetForTesting();
        TM::SetThemeFolders({themes.Root()});
        // The callback holds a pointer to this fixture and must not be called once the test is
        // over.
        TM::SetRefreshAll([this] { ++refreshes; });
        // The fixture keeps its own reference besides the monitor's, so that tests can change the
        // scheme and announce it.
        portal = std::make_shared<FakePortal>();
        TM::SetDarkModeMonitor(std::make_shared<DarkModeMonitor>(portal));
    }
    void TearDown() override {
        TM::ResetForTesting();
        KavioStyleMng::ResetForTesting();
    }

    void Theme(const QString& name, int compVersion = -1) {
        // The font entry carries the theme's name, which gives each theme a document of its own.
        themes.WriteStyle(name, {QStringLiteral("app.*textFont=[%1]").arg(name)}, compVersion);
    }
    // The usual set: five themes and six folders that are not themes.
    void AllThemes() {
        // "Blue" and "blue" are two separate folders, so this set needs a file system that tells
        // letter case apart.
        for (const char* name : {"default", "DarkMode", "Blue", "blue"}) Theme(name);
        // The two sides of the version limit: a document with 100 is listed, one with 101 is not.
        Theme("Edge", 100);
        Theme("Future", 101);
        themes.WriteDoc("Bad/style.ppref", "Class:ImagePatt", {});
        themes.WriteText("Plain/style.ppref", "app.*textFont=[Plain]\n");
        themes.WriteText("NoStyle/other.ppref", "");
        themes.WriteText("file.txt", "");
        // A symbolic link is not listed, even though it leads to a valid theme.
        ASSERT_TRUE(QFile::link(themes.Path("Blue"), themes.Path("Link")));
    }
    QStringList Names() const {
        QStringList names;
        for (int64_t i = 0; i < TM::GetThemeCount(); ++i) names << TM::GetThemeNameAtIndex(i);
        return names;
    }
    QString Current() const { return KavioStyleMng::GetStyleName(); }
    QString Saved() const { return AppPref::AppPref_GetPref(kPrefKey); }
    QStringList MenuTexts() const {
        QStringList texts;
        const MIThemeRef menu = TM::ThemeMenu();
        for (int64_t i = 0; i < menu->Count(); ++i) texts << menu->Item(i)->Text;
        return texts;
    }
    // Returns the first entry with this text, or null if there is none or it is not a theme entry.
    // The tests use the result without a check, so they must ask for a text that is in the menu.
    std::shared_ptr<MITheme> Entry(const QString& text) const {
        const MIThemeRef menu = TM::ThemeMenu();
        for (int64_t i = 0; i < menu->Count(); ++i)
            if (menu->Item(i)->Text == text) return std::dynamic_pointer_cast<MITheme>(menu->Item(i));
        return nullptr;
    }
    QStringList Checked() const {
        QStringList checked;
        const MIThemeRef menu = TM::ThemeMenu();
        for (int64_t i = 0; i < menu->Count(); ++i) {
            // The check mark is brought up to date by EnableMenu, so it has to run before Checked
            // is read.
            menu->Item(i)->EnableMenu();
            if (menu->Item(i)->Checked) checked << menu->Item(i)->Text;
        }
        return checked;
    }

    test::ScopedXdgHome xdg;
    test::ThemeFolder themes;
    std::shared_ptr<FakePortal> portal;
    int refreshes = 0;
};

TEST_F(KavioThemeMngTest, OnlyFoldersWithAValidStyleDocumentAreThemes) {
    AllThemes();
    TM::LoadThemeFolder();
    // Sorted by character code, so capitals come first and "blue" lands behind "Edge". The indices
    // used in the tests below rest on this order.
    EXPECT_EQ(Names(), QStringList({"Blue", "DarkMode", "Edge", "blue", "default"}));
    EXPECT_EQ(TM::GetThemeFileAtIndex(2).NativePath(), themes.Path("Edge/style.ppref"));
    EXPECT_TRUE(TM::GetThemeFileAtIndex(-1).IsNull());
    EXPECT_TRUE(TM::GetThemeFileAtIndex(5).IsNull());
    EXPECT_EQ(TM::GetThemeNameAtIndex(5), "");
    // Both "Blue" and "blue" match when case is ignored; the first in the list wins.
    EXPECT_EQ(TM::GetThemeIndexForName("BLUE"), 0);
    EXPECT_EQ(TM::GetThemeIndexForName("Default"), 4);
    EXPECT_EQ(TM::GetThemeIndexForName("Future"), -1);
    // Nothing has been applied yet, and the current index is 0 all the same.
    EXPECT_EQ(TM::GetCrThemeIndex(), 0);

    // Several folders: each one's themes in turn.
    test::ThemeFolder more;
    more.WriteStyle("Zeta", {});
    more.WriteStyle("Alpha", {});
    TM::ResetForTesting();
    // The order of the folders is kept and sorting happens within each one, so Zeta stays ahead of
    // Blue. The missing folder adds nothing and does not stop the scan.
    TM::SetThemeFolders({more.Root(), themes.Root(), themes.Path("missing")});
    TM::LoadThemeFolder();
    EXPECT_EQ(Names(), QStringList({"Alpha", "Zeta", "Blue", "DarkMode", "Edge", "blue", "default"}));
}

// A theme folder whose name is not UTF-8, as another program left it, is a
// theme: its style document is read by its bytes.
TEST_F(KavioThemeMngTest, AThemeFolderWhoseNameIsNotUtf8IsListed) {
    const QByteArray folder = QFile::encodeName(themes.Root()) + "/N\xff";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const test::ScopedTreeRemoval removal(folder);
    ASSERT_TRUE(test::WriteBytes(folder + "/style.ppref", "!Format=[PlanePrefs]\n!DocumentName=[Class:KavioStyle]\n"));
    Theme("Blue");
    TM::LoadThemeFolder();
    ASSERT_EQ(TM::GetThemeCount(), 2);
    // Compared as bytes, because the 0xFF in the folder name has to come through the scan
    // unchanged.
    EXPECT_EQ(TM::GetThemeFileAtIndex(1).PathBytes(), folder + "/style.ppref");
}

TEST_F(KavioThemeMngTest, ApplyingAThemeAndItsResults) {
    AllThemes();
    TM::LoadThemeFolder();
    EXPECT_EQ(TM::SetTheme(-1), TM::kNotFound);
    // With five themes the last index is 4, so 5 is the first one past the end.
    EXPECT_EQ(TM::SetTheme(5), TM::kNotFound);
    EXPECT_EQ(Current(), "");

    EXPECT_EQ(TM::SetTheme(2), TM::kApplied);
    EXPECT_EQ(Current(), "Edge");
    EXPECT_EQ(TM::GetCrThemeIndex(), 2);
    EXPECT_EQ(Saved(), "Edge");
    EXPECT_EQ(refreshes, 0); // applying redraws nothing by itself

    // The style file removed after the scan, or no longer a style document.
    ASSERT_TRUE(QFile::remove(themes.Path("Blue/style.ppref")));
    // The list still holds the entry from the scan; the missing file is noticed when the theme is
    // applied. A file that exists but has the wrong class gives kLoadFailed instead.
    EXPECT_EQ(TM::SetTheme(0), TM::kNotFound);
    themes.WriteDoc("blue/style.ppref", "Class:Other", {});
    EXPECT_EQ(TM::SetTheme(3), TM::kLoadFailed);
    EXPECT_EQ(Current(), "Edge");
    EXPECT_EQ(TM::GetCrThemeIndex(), 2);
    EXPECT_EQ(Saved(), "Edge");
}

TEST_F(KavioThemeMngTest, StartUpRestoresTheRememberedThemeElseTheDefault) {
    AllThemes();
    struct Case {
        const char* saved;
        const char* applied;
    };
    // Names that are not listed fall back to default: "gone" has no folder and "Future" was
    // refused by the scan. "BLUE" finds the first match, Blue. "darkmode" is a listed theme, but
    // the portal prefers light, so the desktop rule turns it into default.
    for (const Case& c : {Case{"", "default"}, Case{"Edge", "Edge"}, Case{"gone", "default"},
                          Case{"Future", "default"}, Case{"BLUE", "Blue"}, Case{"darkmode", "default"}}) {
        SCOPED_TRACE(c.saved);
        TM::ResetForTesting();
        KavioStyleMng::ResetForTesting();
        TM::SetThemeFolders({themes.Root()});
        TM::SetDarkModeMonitor(std::make_shared<DarkModeMonitor>(portal));
        // Has to be set before InitKavioThemeMng, which reads it to choose the theme.
        AppPref::AppPref_SetPref(kPrefKey, c.saved);
        TM::InitKavioThemeMng();
        EXPECT_EQ(Current(), c.applied);
        // The preference is overwritten with what was really applied, so a name that cannot be
        // used does not stay behind.
        EXPECT_EQ(Saved(), c.applied);
    }
    // The choice reaches the preferences file.
    ASSERT_TRUE(AppPref::SaveAppPref());
    // Reads the preferences again from the file. The last case ended with default, so that is the
    // name expected back.
    AppPref::InitAppPref();
    EXPECT_EQ(Saved(), "default");
}

TEST_F(KavioThemeMngTest, DefaultAndDarkModeFollowTheDesktop) {
    AllThemes();
    AppPref::AppPref_SetPref(kPrefKey, "default");
    portal->scheme = ColorSchemePortal::kPreferDark;
    TM::InitKavioThemeMng();
    EXPECT_EQ(Current(), "DarkMode");
    EXPECT_EQ(Saved(), "DarkMode");
    // The remembered theme was default, and the switch to DarkMode during start-up costs one
    // refresh.
    EXPECT_EQ(refreshes, 1);

    portal->Announce(ColorSchemePortal::kPreferLight);
    EXPECT_EQ(Current(), "default");
    EXPECT_EQ(refreshes, 2);
    // No preference counts as light. Since default is already current, neither announcement
    // applies or redraws anything.
    portal->Announce(ColorSchemePortal::kNoPreference); // light already
    portal->Announce(ColorSchemePortal::kPreferLight);
    EXPECT_EQ(Current(), "default");
    EXPECT_EQ(refreshes, 2);
    portal->Announce(ColorSchemePortal::kPreferDark);
    EXPECT_EQ(Current(), "DarkMode");

    // Another theme stays whatever the desktop does.
    ASSERT_EQ(TM::SetTheme(TM::GetThemeIndexForName("Edge")), TM::kApplied);
    portal->Announce(ColorSchemePortal::kPreferLight);
    portal->Announce(ColorSchemePortal::kPreferDark);
    EXPECT_EQ(Current(), "Edge");
    // Three switches were made: dark at start-up, then light, then dark. SetTheme does not
    // refresh, and Edge ignored the last two announcements.
    EXPECT_EQ(refreshes, 3);
}

TEST_F(KavioThemeMngTest, WithoutADarkThemeNothingSwitches) {
    Theme("default");
    Theme("Other");
    portal->scheme = ColorSchemePortal::kPreferDark;
    TM::InitKavioThemeMng();
    EXPECT_EQ(Current(), "default");
    portal->Announce(ColorSchemePortal::kPreferDark);
    EXPECT_EQ(Current(), "default");
    // Applying default at start-up causes no refresh, and neither does an announcement that has no
    // dark theme to switch to.
    EXPECT_EQ(refreshes, 0);
}

TEST_F(KavioThemeMngTest, WithoutAPortalThePaletteDecides) {
    Theme("default");
    Theme("DarkMode");
    // With an empty scheme the monitor has to judge by the application's palette.
    portal->scheme.reset();
    TM::InitKavioThemeMng();
    ASSERT_EQ(Current(), "default");
    const QPalette light = QGuiApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QGuiApplication::setPalette(dark);
    QCoreApplication::processEvents();
    // The palette change is delivered through the event loop, so the switch is awaited for up to
    // two seconds instead of being expected at once.
    EXPECT_TRUE(test::WaitUntil([&] { return Current() == "DarkMode"; }, 2000));
    // The palette belongs to the whole application. Setting the light one tests the way back and
    // also restores it for the tests that follow.
    QGuiApplication::setPalette(light);
    EXPECT_TRUE(test::WaitUntil([&] { return Current() == "default"; }, 2000));
}

TEST_F(KavioThemeMngTest, TheThemeMenu) {
    AllThemes();
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    TM::InitKavioThemeMng();
    const MIThemeRef menu = TM::ThemeMenu();
    EXPECT_EQ(menu->Name, "ViewTheme");
    EXPECT_EQ(menu->Text, MC::Theme());
    EXPECT_TRUE(menu->Tag.IsNil());
    // The default theme is taken out of the list and shown first under its translated label. The
    // others follow the separator in the order of the scan.
    EXPECT_EQ(MenuTexts(), QStringList({MC::Default(), "-", "Blue", "DarkMode", "Edge", "blue"}));
    // The tag is the index in the theme list, not the position in the menu: default stands first
    // here but is number 4 in the list.
    EXPECT_EQ(Entry(MC::Default())->Tag.IntegerValue(), 4);
    EXPECT_EQ(Entry("blue")->Tag.IntegerValue(), 3);
    EXPECT_TRUE(menu->Item(1)->IsSeparator());
    EXPECT_FALSE(std::dynamic_pointer_cast<MITheme>(menu->Item(1)));
    EXPECT_EQ(Checked(), QStringList({MC::Default()}));

    // Action returns false after a success as well as after a failure, so the result has to be
    // read from the style and the messages.
    EXPECT_FALSE(Entry("Edge")->Action());
    EXPECT_EQ(Current(), "Edge");
    // Unlike a plain SetTheme, choosing a menu entry also refreshes, once, and only if the theme
    // was applied.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(Checked(), QStringList({"Edge"}));

    // Failures are shown and change nothing.
    ASSERT_TRUE(QFile::remove(themes.Path("Blue/style.ppref")));
    themes.WriteDoc("blue/style.ppref", "Class:Other", {});
    EXPECT_FALSE(Entry("Blue")->Action());
    EXPECT_FALSE(Entry("blue")->Action());
    EXPECT_EQ(Current(), "Edge");
    EXPECT_EQ(Saved(), "Edge");
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(Checked(), QStringList({"Edge"}));
    const auto messages = prompter->Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, MC::Msg_Theme_FailToApply());
    EXPECT_EQ(messages[0].explanation, MC::FillMsg(MC::Msg_Theme_NotFound(), QStringList{"Blue"}));
    EXPECT_EQ(messages[0].action, MC::OK());
    EXPECT_EQ(messages[0].cancel, "");
    EXPECT_EQ(messages[0].kind, 1);
    // The two failures get different explanations: Blue has lost its file, while blue has one that
    // is not a style document.
    EXPECT_EQ(messages[1].explanation, MC::FillMsg(MC::Msg_Theme_Invalid(), QStringList{"blue"}));
}

TEST_F(KavioThemeMngTest, NoThemesAtAll) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    TM::InitKavioThemeMng();
    EXPECT_EQ(Current(), "");
    EXPECT_EQ(TM::GetCrThemeIndex(), 0);
    EXPECT_EQ(MenuTexts(), QStringList({MC::Default(), "-"}));
    // The Default entry exists even without a default theme. Its index is then -1, which no theme
    // has, so it is not checked although the current index is 0.
    EXPECT_EQ(Entry(MC::Default())->Tag.IntegerValue(), -1);
    EXPECT_EQ(Checked(), QStringList());
    Entry(MC::Default())->Action();
    ASSERT_EQ(prompter->Messages().size(), 1u);
    // The message names the menu label, since there is no theme whose name could be shown.
    EXPECT_EQ(prompter->Messages()[0].explanation, MC::FillMsg(MC::Msg_Theme_NotFound(), QStringList{MC::Default()}));
    EXPECT_EQ(refreshes, 0);
}

TEST_F(KavioThemeMngTest, WithoutAnyThemeAppliedTheFirstListedIsTheCurrentOne) {
    Theme("DarkMode");
    Theme("default");
    TM::LoadThemeFolder();
    TM::ThemeMenu()->Update();
    // The current index is 0 until a theme is applied, and DarkMode sorts ahead of default because
    // capitals come first.
    EXPECT_EQ(Checked(), QStringList({"DarkMode"}));
    // The rule reads the first theme's name: DarkMode while light turns into default.
    TM::OnOSAppearanceChanged();
    EXPECT_EQ(Current(), "default");
}

} // namespace
} // namespace kavio
