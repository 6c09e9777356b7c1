// The application's share of the menu pass as a function of language, open
// windows, the file-information window and the Option key; what it leaves to
// unbound commands; how it fails; and a shortcut in a real window.
#include "AppMenuFixture.h"

#include "app/menus/AppMenuEnabling.h"
#include "app/menus/MenuBarItems.h"
#include "core/input/KeyState.h"
#include "folderview/commands/ofi/ViewerOFIHooks.h"
#include "runtime/RuntimeException.h"
#include "runtime/menus/MenuWindow.h"
#include "support/TestSupport.h"
#include "widgets/windows/WindowList.h"

#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// Expected on in each language and window case once handlers are bound, and off when none is.
const char* const kAppCommands[] = {"MAppPref", "FileNew", "FileNewPick", "FileQuit", "FilePaper", "EditClipBoard",
                                    "ViewGoHome", "ViewGoFolder", "ViewPickupFolder", "ViewFavoriteFolder",
                                    "ViewDesktop", "ViewComputer", "ViewGoTrash", "SlidePrefe", "OptionOpenKavioLib"};
// Hidden by the pass whatever the language, keys or handlers.
const char* const kNeverShown[] = {"ViewCustomiseToolBar", "MPicColorHSV", "MPicFilter", "MPicCIMotionBlur"};
const char* const kDeveloperItems[] = {"OptionOpenSandbox", "ShowMemWin", "ShowLog", "ShowCashView",
                                       "OptionKavioScript"};

// Throws for an unknown name, so a misspelled or deleted item fails the test with its name instead
// of dereferencing null.
MenuItem& At(const char* name) {
    MenuItem* item = Menus::Item(QString::fromLatin1(name));
    if (!item) throw NilObjectException(QString::fromLatin1(name));
    return *item;
}

class AppMenuEnablingTest : public ::testing::Test {
protected:
    // Binds a handler to each named item, because an application command without one stays
    // disabled. Tests about unbound commands clear these handlers again first.
    void SetUp() override {
        WindowList::Install();
        AppMenuEnabling::SetKeyState(keys);
        AppMenuEnabling::Install();
        for (MenuItem* item : app.menu.AllItems()) {
            if (!item->Name().isEmpty()) Menus::ApplicationHandlers().Add(item->Name(), [] { return true; });
        }
    }
    // The key state and the information window hook outlive the fixture, so they are taken back
    // here. The bar is reset later, by the destructor of the AppMenu member.
    void TearDown() override {
        AppMenuEnabling::SetKeyState(nullptr);
        ViewerOFIHooks::SetInfoWindowVisibleHook(nullptr);
    }
    static void ShowEverything() {
        for (MenuItem* item : Menus::CurrentBar()->AllItems()) item->setVisible(true);
    }

    // Members are built in this order and destroyed in reverse, so the scoped home directory is in
    // place before the bar is built and outlasts it.
    test::ScopedXdgHome xdg;
    test::AppMenu app;
    std::shared_ptr<ScriptedKeyState> keys = std::make_shared<ScriptedKeyState>();
};

TEST_F(AppMenuEnablingTest, LanguageWindowsInformationWindowAndOptionDecide) {
    struct Case {
        const char* label;
        const char* language;
        bool window, infoOpen, option;
        // The key pressed when option is true, and also when it is set to something other than
        // Alt. The Control row uses this: option is false, yet Control is held, and the developer
        // items must stay hidden.
        Qt::KeyboardModifiers held = Qt::AltModifier;
    };
    const Case cases[] = {
        {"ja, no window", "ja", false, false, false},
        {"en, a window, information window open", "en", true, true, false},
        {"de, a window, Option held", "de", true, false, true},
        {"en, no window, information window open, Option held", "en", false, true, true},
        {"ja, Shift standing for Option", "ja", true, false, true, Qt::ShiftModifier},
        {"ja, Control is not Option", "ja", true, false, false, Qt::ControlModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::ScopedLanguage language{QString::fromLatin1(c.language)};
        // A new window each round, destroyed at its end, so no window of an earlier case is still
        // open in a case that expects none.
        QWidget window;
        if (c.window) window.show();
        ViewerOFIHooks::SetInfoWindowVisibleHook([open = c.infoOpen] { return open; });
        keys->SetModifiers(c.option || c.held != Qt::AltModifier ? c.held : Qt::NoModifier);
        // Without this, an item hidden in an earlier round would pass the visibility checks even
        // if the pass did nothing.
        ShowEverything();
        QMenu* windowMenu = At("WindowMenu").Submenu();
        // Stale entries planted in both menus must be gone after the pass. The Window menu then
        // has two actions in each case, so the plain test window adds no entry of its own.
        windowMenu->addAction(QStringLiteral("stale window"));
        At("ViewRecentFolder").EnsureSubmenu()->addAction(QStringLiteral("stale folder"));

        Menus::RunEnablingPass();

        for (const char* name : kAppCommands) EXPECT_TRUE(At(name).isEnabled()) << name;
        EXPECT_EQ(At("WindowShowAll").isEnabled(), c.window);
        EXPECT_EQ(At("FileInfo").Checked(), c.infoOpen);
        // The Japanese renamer shows in Japanese only (German has no table:
        // its interface is English).
        const bool japanese = qstrcmp(c.language, "ja") == 0;
        EXPECT_EQ(At("OptionRenamer").isVisible(), japanese);
        EXPECT_EQ(At("OptionSep2").isVisible(), japanese);
        for (const char* name : kNeverShown) EXPECT_FALSE(At(name).isVisible()) << name;
        EXPECT_EQ(At("OptionDebugMenutitle").isVisible(), c.option);
        EXPECT_FALSE(At("OptionDebugMenutitle").isEnabled()) << "the heading is never enabled";
        for (const char* name : kDeveloperItems) {
            EXPECT_EQ(At(name).isVisible(), c.option) << name;
            EXPECT_EQ(At(name).isEnabled(), c.option) << name << ": a hidden item cannot be chosen";
        }
        // The Window and Recent Folders menus were rebuilt.
        EXPECT_EQ(windowMenu->actions().size(), 2);
        EXPECT_TRUE(At("ViewRecentFolder").Submenu()->actions().isEmpty());
    }
}

TEST_F(AppMenuEnablingTest, CommandsNotBoundYetStayOff) {
    // Undoes the binding done in SetUp. The window is shown so that WindowShowAll has what it
    // needs apart from a handler, which makes the missing handler the reason it stays off.
    Menus::ApplicationHandlers().Clear();
    QWidget window;
    window.show();
    Menus::RunEnablingPass();
    for (const char* name : kAppCommands) EXPECT_FALSE(At(name).isEnabled()) << name;
    EXPECT_FALSE(At("WindowShowAll").isEnabled());
    // Visibility is the step's all the same.
    for (const char* name : kNeverShown) EXPECT_FALSE(At(name).isVisible()) << name;
}

TEST_F(AppMenuEnablingTest, AMissingItemEndsTheStepThere) {
    // All items start disabled, so one found enabled afterwards was reached by the step.
    for (MenuItem* item : app.menu.AllItems()) item->setEnabled(false);
    delete &At("SlidePrefe");
    QWidget window;
    window.show();
    // Called directly rather than through RunEnablingPass, so the test sees the exception of the
    // step itself. The items checked next show the order: ViewGoTrash comes before the deleted
    // SlidePrefe, WindowShowAll and OptionOpenKavioLib after it.
    EXPECT_THROW(AppMenuEnabling::Event_EnableMenuItems(), NilObjectException);
    EXPECT_TRUE(At("ViewGoTrash").isEnabled()) << "the step before it ran";
    EXPECT_FALSE(At("WindowShowAll").isEnabled()) << "the steps after it did not";
    EXPECT_FALSE(At("OptionOpenKavioLib").isEnabled());
}

TEST_F(AppMenuEnablingTest, AGoShortcutFiresOnlyWhenThePassEnabledIt) {
    // Leaves ViewGoHome, added below, as the one bound command.
    Menus::ApplicationHandlers().Clear();
    QMainWindow window;
    ASSERT_TRUE(test::ShowInActiveWindow(app.menu, window));
    MenuWindow::For(&window);
    Menus::SetFrontWindowSource([&] { return &window; });
    int homes = 0;
    Menus::ApplicationHandlers().Add(QStringLiteral("ViewGoHome"), [&] {
        ++homes;
        return true;
    });

    // With no application enabler the pass before the first key press leaves ViewGoHome off,
    // though its handler is bound. After Install the same keys reach the handler once, so the
    // enabler alone makes the difference.
    Menus::SetApplicationEnabler(nullptr);
    QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(homes, 0) << "not auto-enabled: nothing switched it on";
    AppMenuEnabling::Install();
    QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(homes, 1);
}

} // namespace
} // namespace kavio
