// Help > Check for Updates and the preferences' version-check group, as the
// program's managers install them: they ask the server set in the
// preferences and show the outcome; the interval goes through kavio5.pref.
#include "ShellFixture.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "prefs/WinAppPref.h"
#include "reports/VerCheckMng.h"
#include "runtime/menus/Menus.h"
#include "support/HttpResponder.h"
#include "support/ScopedLanguage.h"

#include <QtCore/QCoreApplication>
#include <QtNetwork/QTcpServer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace kavio {
namespace {

using test::ShellTest;

TEST_F(ShellTest, CheckForUpdatesAsksTheConfiguredServerAndShowsTheOutcome) {
    // The defaults come first: they supply the named commands checked below, among them the one
    // behind the menu item.
    AppManagers::InstallDefaults();
    App()->_ApplicationAddMenuHandlers();
    for (const char* name : {"InitVerCheckMng", "SaveVerCheckMng", "AppleVerCheck"})
        EXPECT_TRUE(AppManagers::Has(QString::fromLatin1(name))) << name;
    MenuHandlers& handlers = Menus::ApplicationHandlers();
    ASSERT_TRUE(handlers.Has(QStringLiteral("AppleVerCheck")));

    // A loopback port nobody listens on: the check fails, and says so.
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Closing the probe again leaves a port number that
    // was just free, so the connection is refused at once instead of running into a timeout.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    AppPref::InitAppPref();
    AppPref::AppPref_SetPref(QString::fromLatin1(VerCheckMng::kServerAddressKey),
                             QStringLiteral("http://127.0.0.1:%1/cgi/ver_kavio/vercheck.cgi").arg(port));
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    test::ScopedLanguage japanese; // the text compared is the Japanese one
    // The answer is queued before the command runs, so it is ready whenever the message comes.
    prompter->AnswerMessage(MessageButton::Action);
    EXPECT_EQ(handlers.Run(QStringLiteral("AppleVerCheck"), 0), std::optional<bool>(true));
    // The command returns before the outcome is known; the message arrives while events are
    // processed here.
    ASSERT_TRUE(test::WaitUntil([&] { return prompter->Messages().size() == 1; }));
    // Only the end of the text is compared, which carries the error code.
    EXPECT_TRUE(prompter->Messages()[0].message.endsWith(QStringLiteral("(エラーコード=1)")));

    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    VerCheckMng::ResetForTesting();
}

TEST_F(ShellTest, CheckNowInThePreferencesAsksTheServerAndTheIntervalOutlivesARestart) {
    AppManagers::InstallDefaults();
    // The version is global to the process and ends up in the request, so it is pinned for the
    // test and put back at the end.
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("5.0.6"));
    test::HttpResponder server;
    // The server names the same version, 506, as the program's 5.0.6, so the outcome is "no
    // update".
    server.Reply(200, "!ver=506\n!url=https://downloads.example/kavio\n!msg:\nNothing new.\n!end\n");
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    prompter->AnswerMessage(MessageButton::Action);
    constexpr double kNoon = 3789504000.0; // 2024-01-31 12:00 as total seconds
    // Stands for one program start and is used twice. The preferences are initialised before the
    // version check.
    const auto start = [&] {
        ASSERT_TRUE(AppManagers::Run(QStringLiteral("InitAppPref")));
        ASSERT_TRUE(AppManagers::Run(QStringLiteral("InitVerCheckMng")));
        // Only the checks asked for here: not the automatic one of a start.
        delete VerCheckMng::PendingBackgroundChecker();
        // With a fixed clock the date of the check can be compared exactly.
        VerCheckMng::SetClock([] { return kNoon; });
    };
    // Deletions that closing has deferred are delivered at once, so that the preferences opened
    // later are not the old window.
    const auto closeWindows = [] {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    start();
    AppPref::AppPref_SetPref(QString::fromLatin1(VerCheckMng::kServerAddressKey),
                             server.Url(QStringLiteral("/cgi/ver_kavio/vercheck.cgi")));

    // Edit > Preferences: a new interval typed, then Check Now.
    ASSERT_TRUE(AppManagers::Run(QStringLiteral("MAppPref")));
    WinAppPref* window = WinAppPref::Instance();
    ASSERT_NE(window, nullptr);
    // Nothing is saved yet: the interval shows its default of 7 days and the last check shows the
    // text for 0.
    EXPECT_EQ(window->EFVerCheckInterval()->text(), QStringLiteral("7"));
    EXPECT_EQ(window->STLastVerCheck()->text(), WinAppPref::LastCheckText(0));
    // Selecting the old text makes the typed 3 replace the 7 instead of being added to it.
    window->EFVerCheckInterval()->selectAll();
    QTest::keyClicks(window->EFVerCheckInterval(), QStringLiteral("3"));
    // The typed value counts at once, before the window is closed.
    EXPECT_EQ(VerCheckMng::CheckIntervalDay(), 3);
    window->PushButton4()->click();
    ASSERT_TRUE(test::WaitUntil([&] { return prompter->Messages().size() == 1; }));
    EXPECT_EQ(prompter->Messages()[0].message, MC::TextOf(QStringLiteral("Msg_VerCheck_NoUpdate")));
    // Exactly one request, with 5.0.6 sent as 506; a background check would have added a second
    // target.
    EXPECT_EQ(server.Targets(), QList<QByteArray>{"/cgi/ver_kavio/vercheck.cgi?ver=506"});
    EXPECT_EQ(VerCheckMng::LastCheckDate(), kNoon);
    closeWindows();

    // Quit saves; the next start reads kavio5.pref and the window shows both.
    ASSERT_TRUE(AppManagers::Run(QStringLiteral("SaveVerCheckMng")));
    // Runs after the version check's own save, so that what that step stored is in the file.
    ASSERT_TRUE(AppManagers::Run(QStringLiteral("SaveAppPref")));
    // Drops the values held in memory; the 3 found after the next start can then only come from
    // the file.
    VerCheckMng::ResetForTesting();
    start();
    EXPECT_EQ(VerCheckMng::CheckIntervalDay(), 3);
    ASSERT_TRUE(AppManagers::Run(QStringLiteral("MAppPref")));
    window = WinAppPref::Instance();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->EFVerCheckInterval()->text(), QStringLiteral("3"));
    EXPECT_EQ(window->STLastVerCheck()->text(), WinAppPref::LastCheckText(kNoon));
    // Guards the comparison above, which would prove nothing if both dates gave the same text.
    EXPECT_NE(WinAppPref::LastCheckText(kNoon), WinAppPref::LastCheckText(0));

    closeWindows();
    VerCheckMng::ResetForTesting();
    QCoreApplication::setApplicationVersion(version);
}

} // namespace
} // namespace kavio
