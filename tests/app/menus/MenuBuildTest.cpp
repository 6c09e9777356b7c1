/*
 * Compares the built File, Edit and View menus row by row with expected tables, then drives the
 * menus to see that commands arrive. AppMenu supplies a finished bar, whose items the tests reach
 * mostly through the static Menus functions. A triggered command goes to the front window's
 * handlers and, if the window declines it, to the application's. Whether an item can be used or
 * seen is settled by an enabling pass, in which the enablers of the window and of the application
 * have their say.
 */
#include "app/menus/MIThemeItem.h"
#include "AppMenuFixture.h"
#include "ExpectedMenu.h"
#include "app/menus/Menu.h"
#include "core/input/MIAutoHidden.h"
#include "messages/MC.h"
#include "runtime/menus/MenuWindow.h"
#include "runtime/menus/Menus.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtTest/QTest>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <gtest/gtest.h>

namespace kavio {
namespace {

using test::Expected;
using test::ExpectMenu;

// A row holds depth, name, caption, shortcut, a flag and index, in menu order; the caption "-"
// stands for a separator. A depth 1 row belongs to the submenu of the nearest depth 0 row above
// it, as FileSaveSeve does to FileExport. Names may repeat if the index differs: the three
// FileExchangeTo items are found by 0, 1 and 2. The label captions are those from before
// InitLabelMenu has run.
const Expected kFile[] = {
    {0, "FileNew", "新規一覧ウインドウ", "Ctrl+N", false, 0},
    {0, "FileAddTab", "新規タブ", "Ctrl+T", true, 0},
    {0, "FileNewPick", "新規ピックアップ", "Ctrl+U", false, 0},
    {0, "UntitledMenu32", "-", "", false, 0},
    {0, "FileOpen", "開く", "Ctrl+O", false, 0},
    {0, "FileClose", "閉じる", "Ctrl+W", true, 0},
    {0, "FileCloseAll", "全てを閉じる", "Ctrl+Alt+W", false, 0},
    {0, "FileNewFolder", "新規フォルダ", "Ctrl+Shift+N", false, 0},
    {0, "FileInfo", "情報を表示", "Ctrl+I", false, 0},
    {0, "UntitledMenu31", "-", "", false, 0},
    {0, "FileExport", "保存/変換", "", false, 0},
    {1, "FileSaveSeve", "画像を保存", "Ctrl+S", false, 0},
    {1, "FileSaveSeveAs", "別名で画像を保存...", "Ctrl+Shift+S", false, 0},
    {1, "UntitledMenu29", "-", "", false, 0},
    {1, "FileExchangeTo", "JPEGに変換...", "", false, 0},
    {1, "FileExchangeTo", "TIFFに変換...", "", false, 1},
    {1, "FileExchangeTo", "PNGに変換...", "", false, 2},
    {1, "UntitledMenu28", "-", "", true, 0},
    {1, "FileExportPic", "画像の書き出し...", "", false, 0},
    {1, "FileExportHTML", "Webページを作成...", "", true, 0},
    {0, "UntitledMenu27", "-", "", false, 0},
    {0, "FileLabel", "ラベル", "", false, 0},
    {1, "FileLabelItem", "なし", "", false, 0},
    {1, "UntitledMenu26", "-", "", false, 0},
    {1, "FileLabelItem", "(Label 7)", "", false, 7},
    {1, "FileLabelItem", "(Label 6)", "", false, 6},
    {1, "FileLabelItem", "(Label 5)", "", false, 5},
    {1, "FileLabelItem", "(Label 4)", "", false, 4},
    {1, "FileLabelItem", "(Label 3)", "", false, 3},
    {1, "FileLabelItem", "(Label 2)", "", false, 2},
    {1, "FileLabelItem", "(Label 1)", "", false, 1},
    {0, "FileAddtoFavorite", "お気に入りに追加", "Ctrl+Alt+F", true, 0},
    {0, "FileInFinder", "ファイルマネージャで表示", "Ctrl+E", false, 0},
    {0, "FileDuplicate", "複製", "Ctrl+D", false, 0},
    {0, "FileRoot", "オリジナルを表示", "Ctrl+R", false, 0},
    {0, "FileQuickLook", "クイックプレビュー", "Ctrl+Y", false, 0},
    {0, "FileFind", "検索", "Ctrl+F", true, 0},
    {0, "FileDelPick", "ピックアップから取り除く", "", false, 0},
    {0, "FileTrash", "ゴミ箱に入れる", "", false, 0},
    {0, "UntitledMenu25", "-", "", false, 0},
    {0, "FilePaper", "用紙設定...", "", false, 0},
    {0, "FilePrintPic", "画像を印刷...", "Ctrl+P", false, 0},
    {0, "FilePrintWin", "一覧を印刷...", "Ctrl+Shift+P", false, 0},
    {0, "UntitledMenu24", "-", "", false, 0},
    {0, "FileQuit", "鈴舟を終了", "Ctrl+Q", false, 0},
};

// Nine of these rows have a shortcut. With 19 in kFile and 8 in kView they make the 36 that
// ShortcutsAreAllDifferent counts for the three menus, so a key added here changes that total too.
const Expected kEdit[] = {
    {0, "EditUndo", "取り消し", "Ctrl+Z", false, 0},
    {0, "EditRedo", "やり直し", "Ctrl+Shift+Z", true, 0},
    {0, "UntitledMenu22", "-", "", false, 0},
    {0, "EditCut", "カット", "Ctrl+X", false, 0},
    {0, "EditCopy", "コピー", "Ctrl+C", false, 0},
    {0, "EditPaste", "ペースト", "Ctrl+V", false, 0},
    {0, "EditPasteSpecial", "形式を指定してペースト...", "Ctrl+Shift+V", false, 0},
    {0, "EditClear", "消去", "", false, 0},
    {0, "UntitledSeparator0", "-", "", true, 0},
    {0, "EditSelectNone", "選択解除", "", false, 0},
    {0, "EditSelectAll", "全て選択", "Ctrl+A", false, 0},
    {0, "EditSelectInput", "選択範囲...", "Ctrl+Shift+A", true, 0},
    {0, "UntitledMenu21", "-", "", false, 0},
    {0, "EditClipBoard", "クリップボードエディタ", "", false, 0},
    {0, "MAppPref", "環境設定...", "Ctrl+,", false, 0},
};

// Nothing is listed below ViewTheme: its item is an MIThemeItem, which fills itself from the theme
// list in an enabling pass rather than when the menu is built.
const Expected kView[] = {
    {0, "ViewSidebar", "サイドバーを表示", "Ctrl+Alt+S", false, 0},
    // Ctrl+Alt+T opens a terminal on common desktops.
    {0, "ViewToolbar", "ツールバーを表示", "Ctrl+Shift+Alt+T", true, 0},
    {0, "ViewGuide", "ガイドを表示", "Ctrl+Alt+G", true, 0},
    {0, "ViewCustomiseToolBar", "ツールバーをカスタマイズ", "", false, 0},
    {0, "UntitledMenu19", "-", "", false, 0},
    {0, "ViewSort", "並べ替え", "", false, 0},
    {1, "ViewSortName", "名前", "", false, 0},
    {1, "ViewSortDir", "場所", "", false, 0},
    {1, "ViewSortCDate", "作成日", "", false, 0},
    {1, "ViewSortModfDate", "修正日", "", false, 0},
    {1, "ViewSortLabel", "ラベル", "", false, 0},
    {1, "ViewSortExt", "拡張子", "", false, 0},
    {1, "ViewSortSize", "ファイルサイズ", "", false, 0},
    {1, "UntitledMenu18", "-", "", false, 0},
    {1, "ViewSortSmall", "昇順", "", true, 0},
    {1, "ViewSortBig", "降順", "", true, 0},
    {1, "UntitledMenu17", "-", "", false, 0},
    {1, "ViewSortRnd", "シャッフル", "", false, 0},
    {0, "ViewTheme", "テーマ", "", false, 0},
    {0, "UntitledMenu16", "-", "", false, 0},
    {0, "ViewZoom", "表示倍率", "", false, 0},
    {1, "ViewSmall", "縮小", "Ctrl+-", false, 0},
    {1, "ViewOrgsize", "原寸", "Ctrl+=", false, 0},
    {1, "ViewLarge", "拡大", "Ctrl++", false, 0},
    {1, "UntitledMenu15", "-", "", false, 0},
    {1, "ViewReSize", "画面に合わせる", "Ctrl+0", false, 0},
    {1, "ViewInputSize", "その他...", "Ctrl+*", false, 0},
    {0, "UntitledMenu14", "-", "", false, 0},
    {0, "WindowSetDef", "現在の表示スタイルを標準に...", "", false, 0},
};

using test::AppMenu;

TEST(Menu, FileEditAndViewMatchTheirTables) {
    AppMenu app;
    ExpectMenu(app.menu.Item(0), "UntitledMenu23", "ファイル", kFile);
    ExpectMenu(app.menu.Item(1), "UntitledMenu20", "編集", kEdit);
    ExpectMenu(app.menu.Item(2), "View", "表示", kView);
}

// Builds further menus from test tables.
class MenuWithBuilder : public Menu {
public:
    using Menu::Build;
};

TEST(Menu, ABuilderStopsAtAnItemWhoseSubmenuIsMissing) {
    test::ScopedLanguage japanese;
    MenuWithBuilder menu;
    using MenuTables::ItemClass;
    const MenuTables::Table broken{"Broken", 'B', &MC::File, {
        {"Before", &MC::Open, nullptr, "", false, -1, nullptr, ItemClass::Plain, false},
        {"Lost", &MC::Close, nullptr, "", false, -1, "NoSuchSubmenu", ItemClass::Plain, false},
        {"After", &MC::Close, nullptr, "", false, -1, nullptr, ItemClass::Plain, false},
    }};
    // Build throws at the row whose submenu cannot be found and does not roll back. The title is
    // already on the bar by then and rows are added one at a time, so Before stays, Lost was not
    // attached and After was not reached, which leaves a count of 1.
    EXPECT_THROW(menu.Build(broken), NilObjectException);
    MenuItem* title = menu.FindChild(QStringLiteral("Broken"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Count(), 1);
    EXPECT_NE(title->FindChild(QStringLiteral("Before")), nullptr);
    EXPECT_EQ(menu.Find(QStringLiteral("Lost")), nullptr);
    EXPECT_EQ(menu.Find(QStringLiteral("After")), nullptr);
}

TEST(Menu, ItemClassesAndRoles) {
    AppMenu app;
    EXPECT_NE(Menus::ItemAs<MIAutoHidden>(QStringLiteral("FileCloseAll")), nullptr);
    // DefaultText holds the caption from building, so that an enabling pass can put it back after
    // a window has changed the text, as the close-all test shows.
    EXPECT_EQ(Menus::ItemAs<MIAutoHidden>(QStringLiteral("FileCloseAll"))->DefaultText, QStringLiteral("全てを閉じる"));
    EXPECT_NE(Menus::ItemAs<MIThemeItem>(QStringLiteral("ViewTheme")), nullptr);
    // On macOS Qt moves items with the quit and preferences roles into the application menu.
    // NoRole for FileNew matters as well, since Qt's default role guesses from the caption and
    // could move an item because of its wording.
    EXPECT_EQ(Menus::Item(QStringLiteral("FileQuit"))->menuRole(), QAction::QuitRole);
    EXPECT_EQ(Menus::Item(QStringLiteral("MAppPref"))->menuRole(), QAction::PreferencesRole);
    EXPECT_EQ(Menus::Item(QStringLiteral("FileNew"))->menuRole(), QAction::NoRole);
    // FileNew exists but is not an MIAutoHidden: a wrong type throws instead of giving a null
    // pointer.
    EXPECT_THROW(Menus::ItemAs<MIAutoHidden>(QStringLiteral("FileNew")), IllegalCastException);
}

// When two enabled actions in one window share a shortcut, Qt reports the key as ambiguous and
// triggers neither, so a duplicate would put both commands out of the keyboard's reach.
TEST(Menu, ShortcutsAreAllDifferent) {
    AppMenu app;
    QSet<QString> seen;
    for (MenuItem* item : app.menu.AllItems()) {
        if (item->shortcut().isEmpty()) continue;
        // PortableText spells a key the same way whatever the platform or language, so equal keys
        // give equal strings and the set can find them.
        const QString keys = item->shortcut().toString(QKeySequence::PortableText);
        EXPECT_FALSE(seen.contains(keys)) << keys.toStdString() << " twice";
        seen.insert(keys);
    }
    // File, Edit and View 36, Go to Help 18.
    EXPECT_EQ(seen.size(), 54);
}

TEST(Menu, CommandsReachTheirHandlersByNameAndIndex) {
    AppMenu app;
    QWidget window;
    Menus::SetFrontWindowSource([&] { return &window; });
    MenuWindow* handlers = MenuWindow::For(&window);
    QStringList log;
    // AddIndexed registers one handler for the items that share a name and passes it the index of
    // the one triggered, so label 0 and label 7 below differ only in that argument.
    handlers->Handlers.AddIndexed(QStringLiteral("FileExchangeTo"), [&](int64_t index) {
        log << QStringLiteral("convert %1").arg(index);
        return true;
    });
    handlers->Handlers.AddIndexed(QStringLiteral("FileLabelItem"), [&](int64_t index) {
        log << QStringLiteral("label %1").arg(index);
        return true;
    });
    // The item is called ViewSidebar, with a small b, and is still expected to reach this handler:
    // names match without regard to case.
    handlers->Handlers.Add(QStringLiteral("ViewSideBar"), [&] {
        log << QStringLiteral("sidebar");
        return true;
    });
    handlers->Handlers.Add(QStringLiteral("ViewGoHome"), [&] {
        log << QStringLiteral("window home");
        // False means that the window has not dealt with the command, so the application's handler
        // of the same name runs next. The log shows both, the window's first.
        return false;
    });
    Menus::ApplicationHandlers().Add(QStringLiteral("ViewGoHome"), [&] {
        log << QStringLiteral("application home");
        return true;
    });
    // A Go menu item of a later builder.
    auto* home = new MenuItem(QStringLiteral("ViewGoHome"), QStringLiteral("Home"));
    app.menu.Item(2)->Append(home);

    Menus::Item(QStringLiteral("FileExchangeTo"), 1)->trigger();
    Menus::Item(QStringLiteral("FileLabelItem"), 0)->trigger();
    Menus::Item(QStringLiteral("FileLabelItem"), 7)->trigger();
    Menus::Item(QStringLiteral("ViewSidebar"))->trigger();
    home->trigger();
    EXPECT_EQ(log, (QStringList{QStringLiteral("convert 1"), QStringLiteral("label 0"), QStringLiteral("label 7"),
                                QStringLiteral("sidebar"), QStringLiteral("window home"),
                                QStringLiteral("application home")}));
}

TEST(Menu, ShortcutsOfTheBarReachTheirCommandsInAWindow) {
    AppMenu app;
    QMainWindow window;
    // Qt delivers shortcuts through the active window, so the key clicks below would reach no
    // command until the window is shown and active; the test stops here if that fails.
    ASSERT_TRUE(test::ShowInActiveWindow(app.menu, window));
    QStringList log;
    for (const char* name : {"FileNew", "FileOpen", "ViewToolbar", "ViewLarge", "ViewOrgsize"}) {
        const QString n = QString::fromLatin1(name);
        Menus::ApplicationHandlers().Add(n, [&log, n] {
            log << n;
            return true;
        });
    }
    // FileOpen is not auto-enabled and nothing enables it.
    Menus::SetApplicationEnabler([] {
        // ViewToolbar is not in this list and still has to run, being marked true in the fifth
        // column of kView. FileOpen has a handler too, but a disabled action ignores its shortcut:
        // five handlers and five key presses give four log entries.
        for (const char* name : {"FileNew", "ViewLarge", "ViewOrgsize"})
            Menus::Item(QString::fromLatin1(name))->setEnabled(true);
    });
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(log, (QStringList{QStringLiteral("FileNew"), QStringLiteral("ViewToolbar"), QStringLiteral("ViewLarge"),
                                QStringLiteral("ViewOrgsize")}));
}

TEST(Menu, CloseAllShowsOnlyWhereTheWindowShowsIt) {
    AppMenu app;
    QWidget window;
    Menus::SetFrontWindowSource([&] { return &window; });
    MenuItem* closeAll = Menus::Item(QStringLiteral("FileCloseAll"));
    Menus::RunEnablingPass();
    EXPECT_FALSE(closeAll->isVisible());

    // A pass first returns the item to hidden, as seen above, and the window's enabler runs after
    // that; in the other order the item could not be visible once the pass is over. The window
    // therefore has to show it anew in each pass.
    MenuWindow::For(&window)->Enabler = [closeAll] {
        closeAll->setText(QStringLiteral("Close 3 pictures"));
        closeAll->setVisible(true);
        closeAll->setEnabled(true);
    };
    Menus::RunEnablingPass();
    EXPECT_TRUE(closeAll->isVisible());
    EXPECT_TRUE(closeAll->isEnabled());

    // Without the enabler the next pass takes back what the last one left: the item is hidden
    // again and its text goes from "Close 3 pictures" back to DefaultText.
    MenuWindow::For(&window)->Enabler = nullptr;
    Menus::RunEnablingPass();
    EXPECT_FALSE(closeAll->isVisible());
    EXPECT_EQ(closeAll->text(), QStringLiteral("全てを閉じる"));
}

} // namespace
} // namespace kavio
