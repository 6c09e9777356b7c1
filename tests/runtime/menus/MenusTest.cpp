/*
 * Exercises the menu system on the small bar that MenuTestBar supplies: lookup, captions, command
 * dispatch, the enabling pass, bars shown in windows and shortcuts. Most tests register lambdas on
 * the front window or the application, then trigger an item, run a pass or press a key, and
 * compare the log or counter those lambdas wrote. Menus is reached through static calls, so the
 * current bar, the application's handlers and its enabler are shared state, and a MenuTestBar has
 * to exist before they are used. The menus.front pointer decides which window takes part in a
 * command or a pass.
 */
#include "MenuTestBar.h"

#include <QtCore/QStringList>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

namespace kavio {
namespace {

using test::AddItem;
using test::MenuTestBar;

// An item class that records its own enabling step and may hide itself or
// handle its command.
class RecordingItem : public MenuItem {
public:
    // The log is borrowed, so it must outlive the item. The handles flag becomes the answer of
    // Action, which decides whether dispatch goes on to the other handlers.
    RecordingItem(QStringList* log, bool handles) : log_(log), handles_(handles) {}
    // Hiding the item here gives a later step something visible to undo: a window's enabler that
    // shows it again proves that it ran after this one.
    void EnableMenu() override {
        log_->append(QStringLiteral("class"));
        setVisible(false);
    }
    // Logs before answering, so a test can tell an item that was asked and declined from one that
    // was not asked at all.
    bool Action() override {
        log_->append(QStringLiteral("class action"));
        return handles_;
    }

private:
    QStringList* log_;
    bool handles_;
};

// Lookup through Menus searches the whole tree of the current bar, while FindChild looks one level
// down. Both ignore letter case, and a miss gives a null pointer instead of an exception.
TEST(MenuLookup, FindsItemsByNameIgnoringCaseAndSetMembersByIndex) {
    MenuTestBar menus;
    EXPECT_EQ(Menus::Item(QStringLiteral("filenew")), menus.Get("FileNew"));
    // Members of a set share one name and differ by Index. FileExchangeTo has the indexes 0 to 2
    // here, so asking for 3 below finds nothing.
    EXPECT_EQ(Menus::Item(QStringLiteral("FILEEXCHANGETO"), 1)->Index, 1);
    EXPECT_EQ(Menus::Item(QStringLiteral("FileExchangeTo"), 2), menus.exportMenu->Child(2));
    EXPECT_EQ(Menus::Item(QStringLiteral("FileExchangeTo"), 3), nullptr);
    EXPECT_EQ(Menus::Item(QStringLiteral("NoSuchItem")), nullptr);
    // Direct children only.
    EXPECT_EQ(menus.bar.FindChild(QStringLiteral("FileNew")), nullptr);
    EXPECT_EQ(menus.bar.FindChild(QStringLiteral("untitledmenu23")), menus.file);
    EXPECT_EQ(menus.file->FindChild(QStringLiteral("fileexport")), menus.exportMenu);

    EXPECT_EQ(Menus::ItemAs<MenuItem>(QStringLiteral("FileNew")), menus.Get("FileNew"));
    // ItemAs keeps two failures apart: an item that exists but has another class throws, while a
    // name that is not found gives null, as the next line shows.
    EXPECT_THROW(Menus::ItemAs<RecordingItem>(QStringLiteral("FileNew")), IllegalCastException);
    EXPECT_EQ(Menus::ItemAs<RecordingItem>(QStringLiteral("NoSuchItem")), nullptr);

    // Lookup depends on the registered bar and not on the items being alive: the bar in menus
    // still holds FileNew, yet without a registration it can't be found.
    Menus::SetMenuBar(nullptr);
    EXPECT_EQ(Menus::Item(QStringLiteral("FileNew")), nullptr);
}

// A caption is shown as it stands: "&" marks no mnemonic, in an item or a
// menu title; "-" alone makes a separator.
TEST(MenuCaption, AnAmpersandIsShownAsTextAndCaptionAnswersWhatWasSet) {
    // The captions cover a lone ampersand, a doubled one, a leading one and none. Both ampersands
    // of "Tom && Jerry" have to survive, so the text given to Qt must hold four, as Qt draws each
    // pair as one.
    for (const QString& caption : {QStringLiteral("Brightness & Contrast..."), QStringLiteral("Tom && Jerry"),
                                   QStringLiteral("&File"), QStringLiteral("plain")}) {
        MenuItem item;
        item.SetCaption(caption);
        EXPECT_EQ(item.Caption(), caption);
        // A QAction's own icon text is its text as drawn, mnemonic marks
        // taken out (and "..." dropped).
        EXPECT_EQ(QAction(item.text()).iconText(), QString(caption).remove(QStringLiteral("...")));
        // A submenu made after the caption was set must still take over the escaped text, or its
        // title would show a mnemonic that the item does not have.
        item.EnsureSubmenu();
        EXPECT_EQ(item.Submenu()->title(), item.text());
    }
    MenuItem separator;
    separator.SetCaption(QStringLiteral("-"));
    EXPECT_TRUE(separator.isSeparator());
    EXPECT_EQ(separator.Caption(), QStringLiteral("-"));
}

// A menu title's mnemonic: under its letter where the caption holds it,
// else after the caption in brackets; the key it makes is Alt with the
// letter, and Caption still answers the caption.
TEST(MenuCaption, AMnemonicMarksItsLetterOrFollowsTheCaption) {
    // The letter may be given in either case. The caption keeps its own spelling, so 'o' marks the
    // capital in "Options", while a letter added in brackets is shown as a capital, as in
    // "画像(&I)".
    struct Case {
        const char* label;
        const char* caption;
        char letter;
        const char* shown;
    } const cases[] = {
        {"letter in the caption", "File", 'F', "&File"},
        {"either case", "Options", 'o', "&Options"},
        {"the first of two", "Go to Folder", 'o', "G&o to Folder"},
        {"an ampersand before it", "Tom & Jerry", 'J', "Tom && &Jerry"},
        {"Japanese", "ファイル", 'F', "ファイル(&F)"},
        {"Japanese, lower-case letter", "画像", 'i', "画像(&I)"},
    };
    for (const Case& c : cases) {
        // Caption and mnemonic may be set in either order, so each setter has to rebuild the shown
        // text from both values. Testing one order would miss a setter that drops what the other
        // had stored.
        for (const bool mnemonicFirst : {true, false}) {
            MenuItem item;
            if (mnemonicFirst) item.SetMnemonic(QLatin1Char(c.letter));
            item.SetCaption(QString::fromUtf8(c.caption));
            if (!mnemonicFirst) item.SetMnemonic(QLatin1Char(c.letter));
            EXPECT_EQ(item.text(), QString::fromUtf8(c.shown)) << c.label;
            EXPECT_EQ(item.Caption(), QString::fromUtf8(c.caption)) << c.label;
            // Asks Qt itself which key the text makes, which also catches an escaped ampersand
            // taken for a mark: "Tom && &Jerry" must give Alt+J. Qt's letter keys have the codes
            // of capitals, hence toUpper.
            EXPECT_EQ(QKeySequence::mnemonic(item.text()),
                      QKeySequence(Qt::ALT | Qt::Key(QChar::fromLatin1(c.letter).toUpper().unicode())))
                << c.label;
        }
    }
}

// A handler's answer steers the dispatch: true ends it, false passes the command on from the
// window to the application. Dispatch returns whether some handler took the command.
TEST(MenuDispatch, FrontWindowFirstThenTheApplication) {
    MenuTestBar menus;
    QStringList log;
    MenuWindow* window = menus.FrontWindow();
    // The handler captures this by reference, so changing it later changes the answer without
    // registering a second handler.
    bool windowAnswer = true;
    window->Handlers.Add(QStringLiteral("FileNew"), [&] {
        log << QStringLiteral("window");
        return windowAnswer;
    });
    Menus::ApplicationHandlers().Add(QStringLiteral("FileNew"), [&] {
        log << QStringLiteral("application");
        return true;
    });

    // Goes in through the QAction, as a click would. The steps below call Dispatch directly
    // because trigger returns nothing and the answer is wanted as well.
    menus.Get("FileNew")->trigger();
    EXPECT_EQ(log, QStringList{QStringLiteral("window")});

    log.clear();
    windowAnswer = false;
    EXPECT_TRUE(Menus::Dispatch(menus.Get("FileNew")));
    EXPECT_EQ(log, (QStringList{QStringLiteral("window"), QStringLiteral("application")}));

    log.clear();
    // The window's handler is still registered, but with no window in front it is not asked, and
    // the log holds the application's entry alone.
    menus.front = nullptr;
    EXPECT_TRUE(Menus::Dispatch(menus.Get("FileNew")));
    EXPECT_EQ(log, QStringList{QStringLiteral("application")});

    // Nobody serves it.
    EXPECT_FALSE(Menus::Dispatch(menus.Get("FileAddTab")));
}

// A window's handler that closed its window and answered false: the
// application's handler still learns the window the command went to, not
// the one in front by then.
TEST(MenuDispatch, TheApplicationLearnsTheWindowTheCommandWentTo) {
    MenuTestBar menus;
    QWidget behind;
    MenuWindow* window = menus.FrontWindow();
    // Changes the front window in the middle of the command and declines, so the application's
    // handler runs at a moment when the front window and the command's window differ.
    window->Handlers.Add(QStringLiteral("FileNew"), [&] {
        menus.front = &behind;
        return false;
    });
    QList<QWidget*> seen;
    Menus::ApplicationHandlers().Add(QStringLiteral("FileNew"), [&] {
        seen << Menus::CommandWindow();
        return true;
    });
    EXPECT_TRUE(Menus::Dispatch(menus.Get("FileNew")));
    // The window must be remembered when the dispatch starts. Looking up the front window again
    // for the second handler would give the widget called behind.
    EXPECT_EQ(seen, QList<QWidget*>{menus.window.get()});
    // Outside a command: the window in front now.
    EXPECT_EQ(Menus::CommandWindow(), &behind);
}

TEST(MenuDispatch, GroupHandlersGetTheIndexAndNamesMatchIgnoringCase) {
    MenuTestBar menus;
    MenuWindow* window = menus.FrontWindow();
    QList<int64_t> indexes;
    // One indexed handler serves the whole set and gets the Index of the chosen member, so three
    // items need no three registrations.
    window->Handlers.AddIndexed(QStringLiteral("FileExchangeTo"), [&](int64_t index) {
        indexes << index;
        return true;
    });
    int sidebar = 0;
    // Counts the call and answers true in one expression. The name is registered as ViewSideBar
    // and the item fetched as ViewSidebar, so the count rises only if case is ignored.
    window->Handlers.Add(QStringLiteral("ViewSideBar"), [&] { return ++sidebar > 0; });

    // The order 1, 0, 2 is neither rising nor falling, so the list compared below shows that the
    // index comes from the item and not from a running count.
    menus.Get("FileExchangeTo", 1)->trigger();
    menus.Get("FileExchangeTo", 0)->trigger();
    menus.Get("FileExchangeTo", 2)->trigger();
    menus.Get("ViewSidebar")->trigger();
    EXPECT_EQ(indexes, (QList<int64_t>{1, 0, 2}));
    EXPECT_EQ(sidebar, 1);
}

// Qt flips the mark of a checkable action by itself when it is triggered. The item has to cancel
// that, or the handler's own flip would turn the mark straight back: off, on by Qt, off by the
// handler.
TEST(MenuDispatch, ChoosingAnItemLeavesItsCheckMarkToTheHandler) {
    MenuTestBar menus;
    MenuItem* info = menus.Get("FileNew");
    Menus::ApplicationHandlers().Add(QStringLiteral("FileNew"), [info] {
        info->SetChecked(!info->Checked());
        return true;
    });
    info->trigger();
    EXPECT_TRUE(info->Checked());
    info->trigger();
    EXPECT_FALSE(info->Checked());
    // Nobody serves it: the mark stays.
    MenuItem* tab = menus.Get("FileAddTab");
    // Starts from a set mark, since an unwanted flip by Qt would clear it and no handler is there
    // to put it back.
    tab->SetChecked(true);
    tab->trigger();
    EXPECT_TRUE(tab->Checked());
}

// The item's own Action comes before the registered handlers. With true the log holds one entry,
// "class action"; with false the application's handler adds a second.
TEST(MenuDispatch, AnItemClassThatHandlesItsCommandEndsIt) {
    MenuTestBar menus;
    QStringList log;
    Menus::ApplicationHandlers().Add(QStringLiteral("Own"), [&] {
        log << QStringLiteral("application");
        return true;
    });
    for (bool handles : {true, false}) {
        auto* item = new RecordingItem(&log, handles);
        item->SetName(QStringLiteral("Own"));
        menus.file->Append(item);
        log.clear();
        item->trigger();
        EXPECT_EQ(log.size(), handles ? 1 : 2) << log.join(u',').toStdString();
        // Removes the item before the next round adds another one named Own, so there are no two
        // items of that name in the menu.
        delete item;
    }
}

// A pass sets the state of each item anew: auto-enabled items follow whether a handler is in
// reach, the others are off until an enabling step turns them on.
TEST(MenuEnabling, AutoEnableServesOnlyItemsSomethingHandles) {
    MenuTestBar menus;
    MenuWindow* window = menus.FrontWindow();
    // Auto-enabled and served; auto-enabled with nothing behind it yet; not
    // auto-enabled though served, until a step enables it.
    window->Handlers.Add(QStringLiteral("FileAddTab"), [] { return true; });
    AddItem(menus.file, "FileFind", "", true);
    Menus::ApplicationHandlers().Add(QStringLiteral("FileNew"), [] { return true; });
    for (QAction* a : {static_cast<QAction*>(menus.Get("FileNew")), static_cast<QAction*>(menus.Get("FileAddTab"))})
        a->setEnabled(false);
    // FileFind starts on and FileAddTab off, both the reverse of what the pass must leave, so a
    // pass that did nothing would fail.
    menus.Get("FileFind")->setEnabled(true);

    Menus::RunEnablingPass();
    EXPECT_TRUE(menus.Get("FileAddTab")->isEnabled());
    EXPECT_FALSE(menus.Get("FileFind")->isEnabled());
    EXPECT_FALSE(menus.Get("FileNew")->isEnabled());

    // FileNew has a handler in the application, but it is this explicit step that enables it,
    // since it is not auto-enabled.
    window->Enabler = [&] { menus.Get("FileNew")->setEnabled(true); };
    Menus::RunEnablingPass();
    EXPECT_TRUE(menus.Get("FileNew")->isEnabled());

    // The window is no longer in front: its handlers serve nothing.
    menus.front = nullptr;
    Menus::RunEnablingPass();
    EXPECT_FALSE(menus.Get("FileAddTab")->isEnabled());
    // FileNew was on after the last pass and nothing turned it off by hand. It ends up disabled
    // because a pass first clears what earlier steps had enabled.
    EXPECT_FALSE(menus.Get("FileNew")->isEnabled());
}

// The order matters because later steps may override earlier ones: the item's class hides it, and
// the window, running last, has the final word.
TEST(MenuEnabling, ItemClassesThenApplicationThenFrontWindow) {
    MenuTestBar menus;
    QStringList log;
    auto* closeAll = new RecordingItem(&log, false);
    closeAll->SetName(QStringLiteral("FileCloseAll"));
    menus.file->Append(closeAll);
    Menus::SetApplicationEnabler([&] { log << QStringLiteral("application"); });
    menus.FrontWindow()->Enabler = [&] {
        log << QStringLiteral("window");
        // The window shows what the item's class hid.
        closeAll->setVisible(true);
    };

    Menus::RunEnablingPass();
    EXPECT_EQ(log, (QStringList{QStringLiteral("class"), QStringLiteral("application"), QStringLiteral("window")}));
    EXPECT_TRUE(closeAll->isVisible());
}

// The title of a submenu is on while it has a child that is both visible and enabled. Titles on
// the bar itself are exempt and stay on.
TEST(MenuEnabling, SubmenuTitlesFollowTheirChildrenAndMenuTitlesStayEnabled) {
    MenuTestBar menus;
    MenuWindow* window = menus.FrontWindow();
    bool enableChild = false;
    window->Enabler = [&] {
        if (enableChild) menus.Get("FileExchangeTo", 1)->setEnabled(true);
    };
    Menus::RunEnablingPass();
    EXPECT_FALSE(menus.exportMenu->isEnabled());
    EXPECT_TRUE(menus.file->isEnabled());
    EXPECT_TRUE(menus.view->isEnabled());

    enableChild = true;
    Menus::RunEnablingPass();
    EXPECT_TRUE(menus.exportMenu->isEnabled());

    // A hidden child does not open its submenu.
    menus.Get("FileExchangeTo", 1)->setVisible(false);
    Menus::RunEnablingPass();
    EXPECT_FALSE(menus.exportMenu->isEnabled());
}

TEST(MenuEnabling, AFailingStepLetsTheOthersRunThenRaises) {
    MenuTestBar menus;
    bool windowRan = false;
    // The pass must hold this exception until the window's step, which comes later, has run, and
    // then let it out to the caller with its type kept.
    Menus::SetApplicationEnabler([] { throw std::runtime_error("application step"); });
    menus.FrontWindow()->Enabler = [&] { windowRan = true; };
    EXPECT_THROW(Menus::RunEnablingPass(), std::runtime_error);
    EXPECT_TRUE(windowRan);
    // The next pass runs again.
    windowRan = false;
    // Passing nullptr takes the failing enabler away. The pass that threw must not leave behind a
    // state that blocks this one.
    Menus::SetApplicationEnabler(nullptr);
    Menus::RunEnablingPass();
    EXPECT_TRUE(windowRan);
}

TEST(MenuEnabling, OpeningAMenuRunsThePass) {
    MenuTestBar menus;
    int passes = 0;
    Menus::SetApplicationEnabler([&] { ++passes; });
    // Emits Qt's signal by hand, so the pass is tested without a popup on the screen.
    Q_EMIT menus.view->Submenu()->aboutToShow();
    EXPECT_EQ(passes, 1);
    // A bar that is not the application's does not.
    MenuBar other;
    auto* title = new MenuItem(QStringLiteral("Other"), QStringLiteral("Other"));
    other.Append(title);
    Q_EMIT title->Submenu()->aboutToShow();
    EXPECT_EQ(passes, 1);
}

// Each window gets a QMenuBar of its own, but the bars hold the same QAction objects. A check mark
// or a menu added later therefore shows in all of them without copying.
TEST(MenuBarShown, WindowsShareTheSameItemsAndSeeLaterMenus) {
    MenuTestBar menus;
    QWidget first;
    // The first widget has a layout and the second has none, which covers both ways of attaching a
    // bar. With a layout, the bar must be set as the layout's menu bar.
    auto* layout = new QVBoxLayout(&first);
    QWidget second;
    QMenuBar* firstBar = menus.bar.ShowIn(&first);
    QMenuBar* secondBar = menus.bar.ShowIn(&second);
    EXPECT_EQ(layout->menuBar(), firstBar);
    ASSERT_EQ(firstBar->actions().size(), 2);
    EXPECT_EQ(firstBar->actions(), secondBar->actions());
    EXPECT_EQ(firstBar->actions().at(0)->menu(), menus.file->Submenu());

    menus.Get("FileNew")->SetChecked(true);
    EXPECT_TRUE(secondBar->actions().at(0)->menu()->actions().at(0)->isChecked());

    auto* go = new MenuItem(QStringLiteral("MMove"), QStringLiteral("Go"));
    // Both bars already exist at this point, so the append has to reach bars that were shown
    // earlier as well as those still to come.
    menus.bar.Append(go);
    EXPECT_EQ(firstBar->actions().last(), go);
    EXPECT_EQ(secondBar->actions().last(), go);
}

// A shown, active window with the bar; keys are pressed on it.
struct ShortcutWindow {
    // Puts the widget in front before keys are sent, because handlers and enablers are taken from
    // the front window. Activation is asynchronous and may fail on some desktops; the result is
    // kept in a field, as a gtest ASSERT can't be used in a constructor.
    explicit ShortcutWindow(MenuTestBar& menus) {
        Menus::InstallShortcutPass();
        menus.bar.ShowIn(&widget);
        menus.front = &widget;
        window = MenuWindow::For(&widget);
        widget.resize(200, 100);
        widget.show();
        widget.activateWindow();
        active = QTest::qWaitForWindowActive(&widget);
    }
    QWidget widget;
    MenuWindow* window = nullptr;
    bool active = false;
};

// A pass runs after the key is pressed and before Qt matches shortcuts, so the decision rests on
// the enabler's present answer and not on what an earlier pass left.
TEST(MenuShortcuts, FireOnlyForItemsThePassEnabled) {
    MenuTestBar menus;
    ShortcutWindow shown(menus);
    ASSERT_TRUE(shown.active);
    int fired = 0;
    bool allow = false;
    shown.window->Handlers.Add(QStringLiteral("FileNew"), [&] { return ++fired > 0; });
    shown.window->Enabler = [&] { menus.Get("FileNew")->setEnabled(allow); };
    // Enabled before the key: the pass before matching turns it off.
    menus.Get("FileNew")->setEnabled(true);

    QTest::keyClick(&shown.widget, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(menus.Get("FileNew")->isEnabled());

    // The item is disabled now. The same key works again only because the pass enables it in time
    // for the matching of this very press.
    allow = true;
    QTest::keyClick(&shown.widget, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
}

// The keyboard reaches the menus: Alt with a title's letter, and F10 for
// the first menu. The enabling pass that opening a menu runs leaves the
// titles as they were, so the menu the key opened stays open (a QMenuBar
// takes a title that changes for a new one and drops the menu it opened).
TEST(MenuShortcuts, AltWithATitlesLetterAndF10OpenTheMenus) {
    MenuTestBar menus;
    menus.file->SetMnemonic(QLatin1Char('F'));
    menus.view->SetMnemonic(QLatin1Char('V'));
    ShortcutWindow shown(menus);
    ASSERT_TRUE(shown.active);
    int passes = 0;
    Menus::SetApplicationEnabler([&] { ++passes; });
    // Polls for up to two seconds, since the popup appears through the event loop and need not be
    // visible when keyClick returns.
    const auto opened = [](MenuItem* title) {
        return QTest::qWaitFor([title] { return title->Submenu()->isVisible(); }, 2000);
    };

    QTest::keyClick(&shown.widget, Qt::Key_V, Qt::AltModifier);
    EXPECT_TRUE(opened(menus.view));
    // A lower bound, because the key press may run a pass of its own besides the one that opening
    // the menu runs.
    EXPECT_GE(passes, 1);
    // Lets the event loop handle what the pass posted; a title that had changed would close the
    // menu within this time.
    QTest::qWait(50);
    EXPECT_TRUE(menus.view->Submenu()->isVisible());
    menus.view->Submenu()->close();

    QTest::keyClick(&shown.widget, Qt::Key_F10);
    EXPECT_TRUE(opened(menus.file));
    menus.file->Submenu()->close();
    // With no window given there is no bar to enter, and the call answers false.
    EXPECT_FALSE(menus.bar.EnterMenuBar(nullptr));
}

// Some keyboards have plus and equals on one key, so the two could be mixed up. Here Ctrl with
// plus must reach ViewLarge and Ctrl with equals ViewOrgsize.
TEST(MenuShortcuts, PlusAndEqualsAreTwoShortcuts) {
    MenuTestBar menus;
    ShortcutWindow shown(menus);
    ASSERT_TRUE(shown.active);
    QStringList log;
    for (const char* name : {"ViewOrgsize", "ViewLarge"}) {
        const QString n = QString::fromLatin1(name);
        // The name is captured by value because it ends with the loop round, while the handler is
        // called later.
        shown.window->Handlers.Add(n, [&log, n] {
            log << n;
            return true;
        });
    }
    shown.window->Enabler = [&] {
        menus.Get("ViewOrgsize")->setEnabled(true);
        menus.Get("ViewLarge")->setEnabled(true);
    };
    QTest::keyClick(&shown.widget, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(&shown.widget, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(log, (QStringList{QStringLiteral("ViewLarge"), QStringLiteral("ViewOrgsize")}));
}

// StartsShortcut is a cheap filter: an ordinary typed letter or an unused combination must not
// cost a whole enabling pass.
TEST(MenuShortcuts, OnlyKeysThatStartAShortcutRunThePass) {
    MenuTestBar menus;
    const auto starts = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // ShortcutOverride is the event Qt sends to the focused widget before it matches
        // shortcuts, the last moment at which a pass can still change the outcome.
        QKeyEvent event(QEvent::ShortcutOverride, key, modifiers);
        return Menus::StartsShortcut(event);
    };
    EXPECT_TRUE(starts(Qt::Key_N, Qt::ControlModifier));
    EXPECT_TRUE(starts(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier));
    // Plus typed with Shift on most keyboards.
    EXPECT_TRUE(starts(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(starts(Qt::Key_N, Qt::NoModifier));
    // Ctrl is held, but no item of the test bar uses Ctrl+Q, so the modifier alone is not enough.
    EXPECT_FALSE(starts(Qt::Key_Q, Qt::ControlModifier));
}

} // namespace
} // namespace kavio
