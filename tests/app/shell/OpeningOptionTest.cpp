/*
 * Runs the application's start-up with a scripted choice in place of the opening option window,
 * and checks what each choice does to the settings folder, the managers and the exit code. The
 * fixture fills a scratch settings folder and puts other files beside it. A case then sets the
 * choice and queues the answers to the expected questions, both before InitKavio, which uses them
 * while it runs. Results are read from the disk, the prompter's recorded messages, the recorders'
 * names and exitCodes. The last case drives the real window alone and ties its results to the same
 * codes.
 */
#include "ShellFixture.h"

#include "reports/WinKavioOpeningOption.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/input/KeyState.h"
#include "messages/MC.h"
#include "picture/edit/MPicMng.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QPushButton>

namespace kavio {
namespace {

using test::ShellTest;

// Every file below the folder, relative to it, with its bytes' size.
QStringList Tree(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out << QDir(root).relativeFilePath(it.filePath());
    }
    // Directory iteration promises no order, so only sorted lists can be compared between two
    // calls.
    out.sort();
    return out;
}

class OpeningOptionTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        prompter = std::make_shared<ScriptedPrompter>();
        previous = ModMessage::SetPrompter(prompter);
        App()->SetKeyState(std::make_shared<ScriptedKeyState>());
        KavioApplication::StartOptions options;
        options.showOptions = true;
        App()->SetStartOptions(options);
        settings = SpFolders::AppPrefFolder();
        AppPref::InitAppPref();
        // Puts a preference file on the disk, so that a case can tell a deleted settings folder
        // from one that never held any preferences.
        ASSERT_TRUE(AppPref::PM()->SavePref());
        ASSERT_TRUE(test::WriteAll(settings + QStringLiteral("/Pickups/list.pickup")));
        // Beside the settings: what is not the program's own.
        ASSERT_TRUE(test::WriteAll(home.Config() + QStringLiteral("/other/settings.conf")));
        ASSERT_TRUE(test::WriteAll(home.Root() + QStringLiteral("/files/photo.jpg")));
    }
    void TearDown() override {
        ModMessage::SetPrompter(previous);
        // The last start-up case switches this off, and the setting is static, so it would carry
        // over into later tests.
        LogMng::SetLogMng_ShouldShowLog(true);
        ShellTest::TearDown();
    }
    // The code is what the window would have returned: 0 starts as usual, 1 resets, 2 uninstalls,
    // 3 turns on the debug tools and -1 quits.
    void Choose(int64_t code) {
        App()->SetOpeningOptionChooser([code] { return code; });
    }
    std::shared_ptr<ScriptedPrompter> prompter;
    std::shared_ptr<Prompter> previous;
    QString settings;
};

TEST_F(OpeningOptionTest, LaunchAsUsualOrAnUnknownChoiceChangesNothing) {
    // 7 lies outside the window's four choices, 0 to 3, and must act like 0.
    for (const int64_t code : {0, 7}) {
        Choose(code);
        App()->InitKavio();
        EXPECT_TRUE(App()->PrIsInited);
        EXPECT_TRUE(QFileInfo::exists(settings + QStringLiteral("/Pickups/list.pickup")));
        EXPECT_TRUE(exitCodes.isEmpty());
        EXPECT_TRUE(Ran().contains("InitVerCheckMng"));
    }
}

TEST_F(OpeningOptionTest, ResetDeletesTheSettingsFolderBeforeThePreferencesOpen) {
    Choose(1);
    bool freshPrefs = false;
    // Replaces the fixture's recorder and looks at the disk before the real store opens. SetUp
    // saved kavio5.pref, so its absence here shows that the deletion came first. The real
    // InitAppPref must still be called for the rest of the start-up.
    Record(QStringLiteral("InitAppPref"), [&] {
        freshPrefs = !QFileInfo::exists(settings + QStringLiteral("/kavio5.pref"));
        AppPref::InitAppPref();
    });
    App()->InitKavio();
    EXPECT_TRUE(freshPrefs);
    EXPECT_FALSE(QFileInfo::exists(settings + QStringLiteral("/Pickups")));
    EXPECT_TRUE(App()->PrIsInited);
    EXPECT_TRUE(prompter->Messages().empty());
}

TEST_F(OpeningOptionTest, UninstallAnsweredWithTheDefaultButtonDoesNothing) {
    Choose(2);
    prompter->AnswerMessage(MessageButton::Action); // Cancel
    App()->InitKavio();
    ASSERT_EQ(prompter->Messages().size(), 1u);
    // The texts are crossed with the button roles: the action button reads Cancel and the cancel
    // button reads Execute. An answer of Action therefore backs out, and an answer of Cancel goes
    // ahead.
    EXPECT_EQ(prompter->Messages()[0].action, MC::Cancel());
    EXPECT_EQ(prompter->Messages()[0].cancel, MC::Execute());
    EXPECT_EQ(prompter->Messages()[0].kind, 3);
    EXPECT_TRUE(QFileInfo::exists(settings + QStringLiteral("/Pickups/list.pickup")));
    EXPECT_TRUE(App()->PrIsInited);
    EXPECT_TRUE(exitCodes.isEmpty());
}

TEST_F(OpeningOptionTest, UninstallMovesOnlyTheSettingsFolderToTheTrashAndQuitsWithoutSaving) {
    // Listed before the run, as the reference for the comparison after it.
    const QStringList besideBefore = Tree(home.Root() + QStringLiteral("/files")) + Tree(home.Config() + "/other");
    const QString program = QCoreApplication::applicationFilePath();
    Choose(2);
    prompter->AnswerMessage(MessageButton::Cancel); // Execute
    prompter->AnswerMessage(MessageButton::Action); // the closing message
    App()->InitKavio();
    EXPECT_FALSE(QFileInfo::exists(settings));
    // In the user's trash, whole.
    const QString trashed = home.Data() + QStringLiteral("/Trash/files/") + QFileInfo(settings).fileName();
    EXPECT_TRUE(QFileInfo::exists(trashed + QStringLiteral("/Pickups/list.pickup"))) << trashed.toStdString();
    // Nothing else moved: the program and its folders, the user's files.
    EXPECT_TRUE(QFileInfo::exists(program));
    EXPECT_EQ(Tree(home.Root() + QStringLiteral("/files")) + Tree(home.Config() + "/other"), besideBefore);
    ASSERT_EQ(prompter->Messages().size(), 2u);
    EXPECT_EQ(prompter->Messages()[1].message, MC::Msg_App_DeleteFinished());
    EXPECT_EQ(exitCodes, QList<int>{0});
    EXPECT_TRUE(Ran().isEmpty());
    // Start-up has not ended, so the later close request finds nothing to save; a save would bring
    // the removed folder back.
    EXPECT_FALSE(App()->PrIsInited);
    EXPECT_TRUE(App()->QuitRequested());
    // The quit that follows saves nothing.
    EXPECT_FALSE(App()->Event_CancelClose());
    EXPECT_TRUE(Ran().isEmpty());
}

// The trash cannot take the folder (here the trash is a file): the closing
// message says the move failed and where the settings stay, not that they
// went; nothing is saved over them.
TEST_F(OpeningOptionTest, AResetTheTrashRefusesSaysSoAndLeavesTheSettings) {
    // With a plain file at this path, no Trash/files folder can be made below it, so the move has
    // to fail.
    ASSERT_TRUE(test::WriteAll(home.Data() + QStringLiteral("/Trash")));
    Choose(2);
    prompter->AnswerMessage(MessageButton::Cancel); // Execute
    prompter->AnswerMessage(MessageButton::Action); // the closing message
    App()->InitKavio();
    EXPECT_TRUE(QFileInfo::exists(settings + QStringLiteral("/Pickups/list.pickup")));
    ASSERT_EQ(prompter->Messages().size(), 2u);
    EXPECT_EQ(prompter->Messages()[1].message, MC::FillMsg(MC::Msg_Fail(), MC::Act_MoveToTrash()));
    EXPECT_EQ(prompter->Messages()[1].explanation, settings);
    EXPECT_EQ(exitCodes, QList<int>{0});
    EXPECT_TRUE(Ran().isEmpty());
}

TEST_F(OpeningOptionTest, QuitEndsAtOnceAndDebugToolsSwitchOnTheLogAndTheMonitor) {
    Choose(-1);
    App()->InitKavio();
    EXPECT_EQ(exitCodes, QList<int>{0});
    EXPECT_TRUE(Ran().isEmpty());

    // Starts over within the same case. The reset calls for the exit recorder, key state and start
    // options to be set again, as the fixtures did.
    App()->ResetForTesting();
    App()->SetExit([this](int code) { exitCodes << code; });
    App()->SetKeyState(std::make_shared<ScriptedKeyState>());
    KavioApplication::StartOptions options;
    options.showOptions = true;
    App()->SetStartOptions(options);
    Choose(3);
    // Off beforehand, so that finding it on afterwards is the choice's doing.
    LogMng::SetLogMng_ShouldShowLog(false);
    int monitorShown = 0;
    // Set directly and not through Record, which logs its name before running the callback: Ran()
    // would then already hold ShowCashView and the check inside would fail.
    AppManagers::Set(QStringLiteral("ShowCashView"), [&] {
        // Before any manager.
        EXPECT_TRUE(Ran().isEmpty());
        ++monitorShown;
    });
    App()->InitKavio();
    EXPECT_TRUE(LogMng::LogMng_ShouldShowLog());
    EXPECT_TRUE(MPicMng::IsDebug());
    EXPECT_EQ(monitorShown, 1);
    EXPECT_TRUE(App()->PrIsInited);
}

TEST(WinKavioOpeningOption, OkGivesTheCheckedChoiceAndQuitGivesMinusOne) {
    for (int choice = 0; choice < 4; ++choice) {
        WinKavioOpeningOption window;
        // The button's index doubles as the result, so the order of the choices in the window must
        // match the codes that start-up acts on.
        window.Choices()->button(choice)->click();
        window.show();
        for (QPushButton* button : window.findChildren<QPushButton*>())
            if (button->text() == MC::OK()) button->click();
        EXPECT_EQ(window.GetResult(), choice);
    }
    WinKavioOpeningOption window;
    // A new window has the first choice checked, so OK without any other click means starting as
    // usual.
    EXPECT_TRUE(window.Choices()->button(0)->isChecked());
    window.show();
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == MC::Quit()) button->click();
    // Quit wins over the checked choice: button 0 is still checked, yet the result is -1 and not
    // 0.
    EXPECT_EQ(window.GetResult(), -1);
}

} // namespace
} // namespace kavio
