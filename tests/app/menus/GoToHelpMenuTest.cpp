/*
 * Checks the built menu bar against fixed tables and then drives it. The Expected arrays hold rows
 * in the depth-first order in which ExpectMenu flattens a menu, so table and menu are compared
 * position by position. Other tests look items up through the Items accessors, which answer from
 * the bar registered in Menus. That registration is shared by the whole process: a test that needs
 * a bar holds an AppMenu, which registers one and resets at its end, or handles the reset itself.
 * The typed ItemSet tests run the same checks on filter and plugin members.
 */
#include "AppMenuFixture.h"
#include "app/shell/App.h"
#include "ExpectedMenu.h"
#include "app/menus/MPicFilterItem.h"
#include "app/menus/MPicPluginItem.h"
#include "app/menus/Menu.h"
#include "app/menus/MenuBarItems.h"
#include "runtime/RuntimeException.h"
#include "runtime/menus/MenuWindow.h"
#include "runtime/menus/Menus.h"
#include "picture/edit/PictureFilterMenu.h"
#include "scripting/plugins/PicturePluginMenu.h"
#include "support/ScopedLanguage.h"
#include "viewers/FileMenuItem.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtTest/QTest>
#include <QtWidgets/QMainWindow>
#include <gtest/gtest.h>

namespace kavio {
namespace {

using test::AppMenu;
using test::Expected;
using test::ExpectMenu;

// A submenu's rows follow its title with depth 1: ViewFavoriteFolder belongs to ViewFavorite, the
// nearest row of depth 0 above it. Adding or moving an item in the menu needs the same change at
// the same place here, since the row count and each position are compared.
const Expected kGo[] = {
    {0, "ViewBack", "戻る", "Ctrl+[", false, 0},
    {0, "ViewPrev", "進む", "Ctrl+]", false, 0},
    {0, "UntitledMenu13", "-", "", false, 0},
    {0, "ViewComputer", "コンピュータ", "Ctrl+Shift+C", false, 0},
    {0, "ViewDesktop", "デスクトップ", "Ctrl+Shift+D", false, 0},
    {0, "ViewGoHome", "ホーム", "Ctrl+Shift+H", false, 0},
    {0, "ViewGoTrash", "ゴミ箱", "Ctrl+Shift+T", false, 0},
    {0, "ViewPickupFolder", "作業中のピックアップ", "Ctrl+Shift+U", false, 0},
    {0, "UntitledMenu12", "-", "", false, 0},
    {0, "ViewFavorite", "お気に入り", "", false, 0},
    {1, "UntitledMenu11", "-", "", true, 0},
    {1, "ViewFavoriteFolder", "お気に入りを開く", "Ctrl+Shift+F", true, 0},
    {0, "ViewPlace", "場所", "", false, 0},
    {1, "MPlaceDir", "(Place)", "", false, 0},
    {0, "ViewRecentFolder", "最近使ったフォルダ", "", true, 0},
    {0, "UntitledMenu10", "-", "", false, 0},
    {0, "ViewGoFolder", "指定フォルダへ移動...", "Ctrl+Shift+G", false, 0},
};

// The parenthesised captions, such as (Filter), belong to the templates of item sets. They have
// index 0, and members created later take indexes from 1. A caption of "-" also makes ExpectMenu
// require a separator.
const Expected kPicture[] = {
    {0, "MPicLastAction", "直前の操作", "Ctrl+/", false, 0},
    {0, "UntitledMenu9", "-", "", true, 0},
    {0, "MPicRefH", "上下反転", "", false, 0},
    {0, "MPicRefV", "左右反転", "", false, 0},
    {0, "UntitledMenu8", "-", "", false, 0},
    {0, "MPicTurnR", "時計回りに回転", "", false, 0},
    {0, "MPicTurnL", "反時計回りに回転", "", false, 0},
    {0, "MPicRotateWithAngle", "角度を指定して回転...", "", false, 0},
    {0, "UntitledMenu7", "-", "", false, 0},
    {0, "MPicResize", "サイズの調整...", "Ctrl+Alt+R", false, 0},
    {0, "MPicClop", "選択範囲で切り抜き", "Ctrl+Alt+C", false, 0},
    {0, "UntitledSeparator1", "-", "", true, 0},
    {0, "MPicCustomCIHSVAdjust", "色調の調整...", "Ctrl+Alt+A", false, 0},
    {0, "MPicCIColorControls", "輝度・コントラスト...", "", false, 0},
    {0, "MPicCIExposureAdjust", "露出の調整...", "", false, 0},
    {0, "MPicCIGammaAdjust", "ガンマの調整...", "", false, 0},
    {0, "UntitledSeparator3", "-", "", true, 0},
    {0, "MPicCIGaussianBlur", "ぼかし...", "", false, 0},
    {0, "MPicCIUnsharpMask", "シャープ...", "", false, 0},
    {0, "MPicCINoiseReduction", "ノイズ低減...", "", false, 0},
    {0, "MPicCIMotionBlur", "モーションブラー...", "", false, 0},
    {0, "MPicCIZoomBlur", "ズームブラー...", "", false, 0},
    {0, "UntitledSeparator4", "-", "", true, 0},
    {0, "MPicCICrystallize", "水晶...", "", false, 0},
    {0, "MPicCIBloom", "光彩...", "", false, 0},
    {0, "MPicCIGloom", "暗影...", "", false, 0},
    {0, "MPicCIEdges", "輪郭の検出...", "", false, 0},
    {0, "MPicCIPixellate", "モザイク...", "", false, 0},
    {0, "MPicCIPointillize", "点描...", "", false, 0},
    {0, "MPicCIKaleidoscope", "万華鏡...", "", false, 0},
    {0, "UntitledMenu6", "-", "", false, 0},
    {0, "MPicColorHSV", "色調の調整", "", false, 0},
    {0, "MPicFilter", "フィルタの適用", "", false, 0},
    {1, "MPicFilterItem", "(Filter)", "", false, 0},
    {1, "UntitledMenu5", "-", "", true, 0},
    {1, "MPicFilterEdit", "カスタムフィルタ...", "", true, 0},
    {0, "MPicPlugin", "プラグイン", "", true, 0},
    {1, "MPicPluginItem", "(Plugin)", "", true, 0},
    {1, "UntitledMenu4", "-", "", true, 0},
    {1, "MPicPluginFolder", "プラグインフォルダを開く", "", true, 0},
    {1, "MPicPluginCreate", "新しいプラグインを作成...", "", true, 0},
    {1, "MPicPluginEdit", "プラグインを編集...", "", true, 0},
};

// The developer items are listed like the others because ExpectMenu requires each row to be
// visible. The table describes the bar as built; hiding them is left to the enabling pass, which
// has not run at that point.
const Expected kOption[] = {
    {0, "MOptionOpenWith", "このアプリケーションで開く", "", true, 0},
    {0, "UntitledSeparator", "-", "", true, 0},
    {0, "OptionRenamer", "ファイル名の一括編集...", "", true, 0},
    {0, "OptionCreateIcon", "アイコンの作成...", "", true, 0},
    {0, "OptionSep2", "-", "", false, 0},
    {0, "SlidePrefe", "スライドショーの設定...", "", false, 0},
    {0, "SlideStart", "スライドショーを開始", "", false, 0},
    {0, "UntitledMenu2", "-", "", true, 0},
    {0, "OptionOpenKavioLib", "鈴舟ライブラリフォルダを表示", "", true, 0},
    {0, "OptionDebugMenutitle", "開発ツール", "", false, 0},
    {0, "OptionOpenSandbox", "開発ツールを開く", "", true, 0},
    {0, "ShowLog", "作業の記録を取る", "Ctrl+Shift+Alt+L", false, 0},
    {0, "ShowMemWin", "オブジェクト監視ウインドウを表示", "Ctrl+Shift+Alt+O", false, 0},
    {0, "ShowCashView", "メモリとディスクの使用状況を表示", "Ctrl+Shift+Alt+M", true, 0},
    {0, "OptionKavioScript", "鈴舟スクリプト実行環境を開く", "Ctrl+Shift+Alt+R", true, 0},
};

// Only the fixed rows, as they stand before a pass has rebuilt this menu.
const Expected kWindow[] = {
    {0, "WindowShowAll", "全てを前面に移動", "", false, 0},
    {0, "WindowFullScreen", "全画面表示", "Ctrl+Shift+M", true, 0},
    {0, "UntitledMenu0", "-", "", true, 0},
};

// Unlike the other tables here, this one goes with a title that is itself auto-enabled, hence the
// extra true in its ExpectMenu call.
const Expected kHelp[] = {
    {0, "AppleAbout", "鈴舟について...", "", true, 0},
    {0, "AppleVerCheck", "アップデートを確認...", "", true, 0},
    {0, "HelpShowWeb", "鈴舟のホームページを開く", "", true, 0},
    {0, "HelpSendComment", "コメント・要望を送る...", "", true, 0},
};

// The first three titles are not compared row by row. Checking that item 2 is View pins the
// offset, so the five tables start at item 3.
TEST(Menu, EightMenusWithGoToHelpMatchingTheirTables) {
    AppMenu app;
    ASSERT_EQ(app.menu.Count(), 8);
    EXPECT_EQ(app.menu.Item(2)->Name(), QStringLiteral("View"));
    ExpectMenu(app.menu.Item(3), "MMove", "移動", kGo);
    ExpectMenu(app.menu.Item(4), "PicMenu", "画像", kPicture);
    ExpectMenu(app.menu.Item(5), "Option", "オプション", kOption);
    ExpectMenu(app.menu.Item(6), "WindowMenu", "ウインドウ", kWindow);
    ExpectMenu(app.menu.Item(7), "UntitledMenu1", "ヘルプ", kHelp, true);
    // The about and update items keep their place under Help.
    EXPECT_EQ(Items::AppleAbout()->menuRole(), QAction::NoRole);
    EXPECT_EQ(Items::AppleVerCheck()->menuRole(), QAction::NoRole);
}

TEST(Menu, LiteralCaptionsStayInEveryLanguage) {
    // The language must be set before the menu is built, as the captions are chosen then. This
    // menu is never registered, so its items are found through its own Find and not through the
    // Items accessors.
    test::ScopedLanguage english(QStringLiteral("en"));
    Menus::ResetForTesting();
    Menu menu;
    // The custom filter's item is a text of the table: English here.
    EXPECT_EQ(menu.Find(QStringLiteral("MPicFilterEdit"))->Caption(), QStringLiteral("Custom Filter..."));
    // The template's caption is a literal and must not be translated, while the title checked next
    // must differ from its Japanese form.
    EXPECT_EQ(menu.Find(QStringLiteral("MPicFilterItem"), 0)->Caption(), QStringLiteral("(Filter)"));
    EXPECT_NE(menu.Item(3)->Caption(), QStringLiteral("移動"));
}

// The keyboard reaches every menu: each title has its own Alt letter, the
// same in both languages (the titles' own words in English, after the
// title in Japanese), and the last title is the language's word for help.
TEST(Menu, EveryTitleHasItsOwnAltLetterInBothLanguages) {
    struct Language {
        const char* code;
        const char* help;
    } const languages[] = {{"ja", "ヘルプ"}, {"en", "Help"}};
    QStringList letters[2];
    for (int l = 0; l < 2; ++l) {
        // The language and the menu live for one round. The menu is destroyed first, so each bar
        // is built and read under its own language.
        test::ScopedLanguage language(QString::fromLatin1(languages[l].code));
        Menus::ResetForTesting();
        Menu menu;
        ASSERT_EQ(menu.Count(), 8);
        QSet<QKeySequence> keys;
        for (int64_t i = 0; i < menu.Count(); ++i) {
            const MenuItem* title = menu.Item(i);
            // The letter is taken from text(), which carries the ampersand mark; a text with &F
            // gives Alt+F. A title without a mark gives an empty sequence and fails below.
            const QKeySequence key = QKeySequence::mnemonic(title->text());
            EXPECT_FALSE(key.isEmpty()) << languages[l].code << " " << title->Caption().toStdString();
            EXPECT_FALSE(keys.contains(key)) << languages[l].code << " " << key.toString().toStdString() << " twice";
            keys.insert(key);
            letters[l] << key.toString(QKeySequence::PortableText);
        }
        EXPECT_EQ(menu.Item(7)->Caption(), QString::fromUtf8(languages[l].help));
    }
    // The lists keep the order of the titles, so equality means the same letter at the same
    // position, not just the same set of letters. The check on the first letter ties the lists to
    // a known value.
    EXPECT_EQ(letters[0], letters[1]);
    EXPECT_EQ(letters[1].first(), QStringLiteral("Alt+F"));
}

// The templates must exist with their own classes but carry no file, plug-in or filter, so code
// that walks a set has to expect empty results from index 0.
TEST(Menu, TemplatesAndTheirClasses) {
    AppMenu app;
    FileMenuItem* place = Items::MPlaceDir();
    ASSERT_NE(place, nullptr);
    EXPECT_TRUE(place->Tag().IsNull());
    PicturePluginMenu* plugin = Items::MPicPluginItem(0);
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->PluginFile.IsNull());
    EXPECT_EQ(plugin->GetPluginObj(), nullptr);
    PictureFilterMenu* filter = Items::MPicFilterItem(0);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetFilter(), nullptr);
    // Names the bar does not hold, or indexes no member has.
    EXPECT_EQ(Items::MPicPluginItem(1), nullptr);
    EXPECT_EQ(Items::MPicFilterItem(3), nullptr);
    EXPECT_EQ(Menus::Item(QStringLiteral("NoSuchItem")), nullptr);
    // The menu object still exists here, yet the accessor returns null: lookups depend on the
    // registration and not on the bar's lifetime.
    Menus::ResetForTesting();
    EXPECT_EQ(Items::MPicLastAction(), nullptr);
}

TEST(Menu, TheApplicationsBarIsBuiltOncePerProcess) {
    test::ScopedLanguage japanese;
    Menus::ResetForTesting();
    // Instance also registers the bar, as CurrentBar returns it below without a call to
    // SetMenuBar.
    Menu* first = Menu::Instance();
    EXPECT_EQ(Menu::Instance(), first);
    EXPECT_EQ(Menus::CurrentBar(), first);
    EXPECT_EQ(first->Count(), 8);
    EXPECT_EQ(Items::ViewGoHome(), first->Find(QStringLiteral("ViewGoHome")));
    // Its shortcuts would make the other tests' bars' keys ambiguous.
    delete first;
    // Deleting the bar withdraws its registration, so no lookup is left with a dangling pointer.
    EXPECT_EQ(Menus::CurrentBar(), nullptr);
    Menus::ResetForTesting();
}

// All three commands get a handler, but the window's enabler switches on only two. The missing
// third entry in the log shows that a handler and a shortcut do not suffice for an item that is
// not auto-enabled.
TEST(Menu, GoShortcutsReachTheirCommandsInAWindow) {
    AppMenu app;
    QMainWindow window;
    ASSERT_TRUE(test::ShowInActiveWindow(app.menu, window));
    // Tells the pass which window is in front, and so whose Enabler and handlers apply.
    Menus::SetFrontWindowSource([&] { return &window; });
    QStringList log;
    MenuWindow* handlers = MenuWindow::For(&window);
    for (const char* name : {"ViewBack", "ViewPrev", "ViewGoHome"}) {
        const QString n = QString::fromLatin1(name);
        // The name is captured by value because the loop variable is gone when the key is pressed;
        // the log outlives the key presses and is shared by reference.
        handlers->Handlers.Add(n, [&log, n] {
            log << n;
            return true;
        });
    }
    // The window enables back and forward; home stays disabled.
    handlers->Enabler = [] {
        Items::ViewBack()->setEnabled(true);
        Items::ViewPrev()->setEnabled(true);
    };
    // Forward is pressed before back, so the log must read ViewPrev, then ViewBack; swapped
    // shortcuts would reverse it.
    QTest::keyClick(&window, Qt::Key_BracketRight, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_BracketLeft, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(log, (QStringList{QStringLiteral("ViewPrev"), QStringLiteral("ViewBack")}));
}

// The two item sets: member class, set name, submenu, caption, auto-enable.
template <class Member>
struct SetOf;
// Gives the typed tests one interface to both sets. The caption and auto-enable values must agree
// with the template rows in kPicture, and a further set needs its own specialisation and an entry
// in Members.
template <>
struct SetOf<MPicFilterItem> {
    static constexpr const char* name = "MPicFilterItem";
    static constexpr const char* caption = "(Filter)";
    static constexpr bool autoEnable = false;
    static MenuItem* Submenu() { return Items::MPicFilter(); }
    static MenuItem* Find(int64_t index) { return Items::MPicFilterItem(index); }
};
template <>
struct SetOf<MPicPluginItem> {
    static constexpr const char* name = "MPicPluginItem";
    static constexpr const char* caption = "(Plugin)";
    static constexpr bool autoEnable = true;
    static MenuItem* Submenu() { return Items::MPicPlugin(); }
    static MenuItem* Find(int64_t index) { return Items::MPicPluginItem(index); }
};

template <class Member>
class ItemSet : public ::testing::Test {
protected:
    using Set = SetOf<Member>;
    // A fresh bar for each test, so a set starts with its template alone and members from another
    // test cannot shift the indexes or positions.
    AppMenu app;
};
using Members = ::testing::Types<MPicFilterItem, MPicPluginItem>;
TYPED_TEST_SUITE(ItemSet, Members);

TYPED_TEST(ItemSet, MembersGetDistinctIndexesInTheirTemplatesSubmenu) {
    using Set = SetOf<TypeParam>;
    MenuItem* submenu = Set::Submenu();
    // Counts the template too. The filter submenu starts with 3 entries and has 6 after the three
    // additions; the plug-in submenu goes from 5 to 8.
    const int64_t others = submenu->Count();
    // Constructing a member is enough to add it: the constructor finds the template in the
    // registered bar, takes an index and enters the template's submenu. Nothing is passed in or
    // inserted by the caller.
    auto* a = new TypeParam();
    auto* b = new TypeParam();
    auto* c = new TypeParam();
    QSet<int64_t> indexes{a->Index, b->Index, c->Index};
    EXPECT_EQ(indexes.size(), 3);
    for (TypeParam* member : {a, b, c}) {
        EXPECT_GE(member->Index, 1);
        EXPECT_EQ(Set::Find(member->Index), member);
        EXPECT_EQ(member->ParentItem(), submenu);
        EXPECT_EQ(member->AutoEnable, Set::autoEnable);
        EXPECT_EQ(member->Caption(), QString::fromLatin1(Set::caption));
    }
    EXPECT_EQ(Set::Find(0)->ParentItem(), submenu);
    // Members follow the template, before the submenu's other entries.
    ASSERT_EQ(submenu->Count(), others + 3);
    // Expected order: the template at 0, the three members at 1 to 3 in whatever order among
    // themselves, then the separator that used to stand at 1.
    EXPECT_EQ(submenu->Child(0)->Index, 0);
    for (int64_t i = 1; i <= 3; ++i) EXPECT_EQ(submenu->Child(i)->Name(), QString::fromLatin1(Set::name));
    EXPECT_TRUE(submenu->Child(4)->isSeparator());
    // A member closed by a refresh leaves no index shared.
    delete b;
    // With one member gone, the number of members no longer tells which index is free. The test
    // asks only that the new index differs from those still in use; taking the deleted member's
    // index again is allowed.
    auto* d = new TypeParam();
    EXPECT_NE(d->Index, a->Index);
    EXPECT_NE(d->Index, c->Index);
    EXPECT_EQ(Set::Find(d->Index), d);
}

TYPED_TEST(ItemSet, UnboundMembersAreHiddenLikeTheTemplate) {
    using Set = SetOf<TypeParam>;
    // No handler is bound, so the pass must hide the template and the new member alike. This holds
    // for plug-in members as well, although they are auto-enabled, and the caption must come
    // through unchanged.
    auto* member = new TypeParam();
    Menus::RunEnablingPass();
    EXPECT_FALSE(Set::Find(0)->isVisible());
    EXPECT_FALSE(member->isVisible());
    EXPECT_FALSE(member->isEnabled());
    EXPECT_EQ(member->Caption(), QString::fromLatin1(Set::caption));
    // The submenus' other entries stay.
    EXPECT_TRUE(Set::Submenu()->Child(Set::Submenu()->Count() - 1)->isVisible());
}

// Covers both ways a member can lack its template: no bar is registered at all, or the registered
// bar does not hold the item.
TEST(Menu, SetMembersNeedTheApplicationsBarAndItsTemplate) {
    Menus::ResetForTesting();
    EXPECT_THROW(MPicPluginItem(), NilObjectException);
    EXPECT_THROW(MPicFilterItem(), NilObjectException);
    MenuBar bare;
    Menus::SetMenuBar(&bare);
    EXPECT_THROW(MPicPluginItem(), NilObjectException);
    EXPECT_THROW(MPicFilterItem(), NilObjectException);
    // The constructors that threw must not leave a half-made item behind in the bar.
    EXPECT_EQ(bare.AllItems().size(), 0);
    // The registered bar is a local object, so it is withdrawn before it goes out of scope.
    Menus::ResetForTesting();
}

TEST(App, ARunningApplicationOfAnotherClassIsACastError) {
    // The test program already runs an application object that is not an App. The constructor must
    // refuse it with an exception instead of treating it as its own class.
    EXPECT_THROW(App(), IllegalCastException);
}

} // namespace
} // namespace kavio
