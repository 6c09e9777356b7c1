// The report bench end to end: the button's exception taken as the
// application object takes it, into the system log and the real error
// report; continue and quit there.
#include "devtools/testbench/WinDebugSandBox_Report.h"

#include "core/errors/ErrMng.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/AppPref.h"
#include "core/prefs/SpFolders.h"
#include "messages/MC.h"
#include "reports/KavioSystemReport.h"
#include "reports/WinAppErrReport.h"
#include "runtime/RuntimeException.h"
#include "support/ScopedLanguage.h"
#include "support/SyslogCapture.h"
#include "support/TestSupport.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <vector>

namespace kavio {
namespace {

// Clicks the bench's button inside ErrMng::RunGuarded, so that the exception it raises ends in the
// error report, and checks the log and the report. A polling timer answers the report while the
// click is still being handled: it keeps the text in `reports` and presses continue or quit, as
// `quit` says. The quit and sleep hooks only record their arguments, so the process lives on and
// no time is lost. The timer has to run before the first click.
class ReportBenchTest : public ::testing::Test {
protected:
    void SetUp() override {
        MC::SetLanguage("ja");
        SpFolders::ResetForTesting();
        AppPref::InitAppPref();
        KavioSystemReport::SetShouldSendErrAsDefault(false); // nothing is uploaded
        KavioSystemReport::InstallHooks();
        // Both hooks write to members of this fixture, so the old ones are kept here and put back
        // in TearDown, before those members are gone.
        oldQuit = ErrMng::SetQuitHook([this](int code) { quits.push_back(code); });
        oldSleep = ErrMng::SetSleepHook([this](int ms) { sleeps.push_back(ms); });
        // Answers each error report as it comes, with `quit`.
        poll.setInterval(5);
        // The cast gives null for no modal window and for one of another kind, so such ticks do
        // nothing.
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* report = dynamic_cast<WinAppErrReport*>(QApplication::activeModalWidget());
            if (!report || !report->isVisible()) return;
            // The text is read before the click, which answers the report.
            reports << report->EFReport()->toPlainText();
            (quit ? report->PushButton2() : report->PushButton1())->click();
        });
        poll.start();
        bench->show();
    }
    void TearDown() override {
        // Stopped first, so that no tick looks for a report while the window and the hooks are
        // taken down.
        poll.stop();
        delete WinDebugSandBox_Report::Instance();
        ErrMng::SetQuitHook(oldQuit);
        ErrMng::SetSleepHook(oldSleep);
        ErrMng::SetExceptionWindow(nullptr);
        SpFolders::ResetForTesting();
    }
    // A click delivered as the application object delivers events: what it
    // raises goes to the error report.
    void Click() {
        // The lambda's `true` is an event handler's result; an exception from the click leaves it
        // before that return.
        ErrMng::RunGuarded([this] {
            QTest::mouseClick(bench->PushButton1(), Qt::LeftButton);
            return true;
        });
    }

    test::ScopedLanguage japanese; // before the bench is made: its texts are Japanese
    test::ScopedXdgHome xdg;
    test::SyslogCapture syslog;
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope{prompter};
    ErrMng::QuitHook oldQuit;
    ErrMng::SleepHook oldSleep;
    std::vector<int> quits;
    std::vector<int> sleeps;
    QTimer poll;
    bool quit = false;
    QStringList reports;
    // Members are made in the order of their declaration, before SetUp runs, so the language, the
    // home folder and the prompter are in place when this window is made.
    WinDebugSandBox_Report* bench = WinDebugSandBox_Report::Shared();
};

TEST_F(ReportBenchTest, TheWindowAndItsOneButton) {
    EXPECT_EQ(bench->windowTitle(), QStringLiteral("エラーレポート"));
    EXPECT_EQ(bench->size(), QSize(300, 300));
    EXPECT_EQ(bench->minimumSize(), bench->maximumSize()) << "not resizable";
    EXPECT_EQ(bench->PushButton1()->text(), QStringLiteral("Exception"));
    // 106 + 89 leaves 105 of the 300 pixels at the right, so the button is centred across to
    // within a pixel.
    EXPECT_EQ(bench->PushButton1()->geometry(), QRect(106, 104, 89, 20));
    EXPECT_FALSE(bench->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Called outside RunGuarded, so the exception reaches the test itself and no report is opened.
    EXPECT_THROW(WinDebugSandBox_Report::ExceptionTest(), OutOfBoundsException);
}

TEST_F(ReportBenchTest, EachClickLogsItsStackAndOpensOneReportAndContinueKeepsTheBench) {
    // The log and the list of reports both grow over the rounds: a count equal to `click` means
    // one entry for each click, no more.
    for (int click = 1; click <= 2; ++click) {
        SCOPED_TRACE(click);
        Click();
        EXPECT_EQ(syslog.CountOf(QStringLiteral("\rstacktrace:\r  ")), click);
        ASSERT_EQ(reports.size(), click);
        const QString report = reports.back();
        // The report area shows each CR as a line break.
        EXPECT_TRUE(report.contains(QStringLiteral("ExcptionReport:\nOutOfBoundsException\n"
                                                   "The index 1 is outside the array's 0 to 0\nStackTrace:\n")));
        EXPECT_TRUE(report.contains(QStringLiteral("QAbstractButton::clicked"))) << "raised by the click";
        // Continue runs neither hook.
        EXPECT_TRUE(quits.empty());
        EXPECT_TRUE(sleeps.empty());
        EXPECT_EQ(WinDebugSandBox_Report::Instance(), bench);
        EXPECT_TRUE(bench->isVisible());
        EXPECT_TRUE(bench->PushButton1()->isEnabled());
    }
    // The log line keeps the CRs which the report area shows as line breaks.
    const QString line = syslog.Lines().back();
    EXPECT_TRUE(line.startsWith(QStringLiteral("The index 1 is outside the array's 0 to 0\rstacktrace:\r  ")));
    EXPECT_TRUE(prompter->Messages().empty());
}

TEST_F(ReportBenchTest, QuitInTheReportWaitsASecondAndQuitsWithZero) {
    // Set before the click, as the timer reads it when the report appears.
    quit = true;
    Click();
    ASSERT_EQ(reports.size(), 1);
    // The braces make a list with the one element 1000, not a list of 1000 elements.
    EXPECT_EQ(sleeps, std::vector<int>{1000});
    EXPECT_EQ(quits, std::vector<int>{0});
}

} // namespace
} // namespace kavio
