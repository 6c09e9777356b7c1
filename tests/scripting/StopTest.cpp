// Stopping a script on the main thread: the Stop button, Escape and the
// close button of its message box end a loop of boxes (OK goes on); the
// choosers and the error boxes of a nested run offer the stop too; Escape
// ends an endless loop while other input waits; the scripting window's Run
// button is its Stop button meanwhile. A stop shows no box.
#include "ScriptingFixture.h"

#include "messages/MC.h"
#include "runtime/OpenDialog.h"
#include "runtime/SelectFolderDialog.h"
#include "runtime/script/ScriptLimits.h"
#include "scripting/KavioScriptWindow.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <functional>

namespace kavio::test {
namespace {

using ScriptStop = ScriptingTest;

const QString kBoxLoop = QStringLiteral("While True\rKS_MsgBox(\"x\")\rWend");

// A bound on the loops' passes, so that a run that is not stopped ends
// instead of hanging the test.
script::ScriptLimits Bounded(uint64_t steps) {
    script::ScriptLimits limits;
    limits.steps = steps;
    return limits;
}

TEST_F(ScriptStop, TheStopButtonOfAScriptsBoxEndsItsLoop) {
    for (int i = 0; i < 3; ++i) prompter->AnswerMessage(MessageButton::Action);
    prompter->AnswerMessage(MessageButton::Alternate);
    KavioZBScript runner;
    runner.SetLimits(Bounded(10000));
    runner.SetSource(kBoxLoop);
    runner.Run();
    EXPECT_TRUE(runner.Stopped());
    EXPECT_TRUE(runner.Failed());
    // Four boxes and no report of the stop.
    EXPECT_EQ(Boxes(), QStringList({"x", "x", "x", "x"}));
    const MessageRequest box = prompter->Messages().back();
    EXPECT_EQ(box.action, QStringLiteral("OK"));
    EXPECT_EQ(box.alternate, MC::Msg_Script_StopButton());
    EXPECT_EQ(box.escape, MessageButton::Alternate);

    // The question's box: No answers, Stop stops; Escape stays No.
    prompter->AnswerMessage(MessageButton::Cancel);
    prompter->AnswerMessage(MessageButton::Alternate);
    KavioZBScript asking;
    asking.SetSource("Print KS_YesNoBox(\"go on?\")\rPrint KS_YesNoBox(\"really?\")\rPrint \"never\"");
    asking.Run();
    EXPECT_TRUE(asking.Stopped());
    EXPECT_EQ(asking.GetResult(), QStringLiteral("False"));
    EXPECT_EQ(prompter->Messages().back().alternate, MC::Msg_Script_StopButton());
    EXPECT_EQ(prompter->Messages().back().escape, MessageButton::Cancel);

    // The next run goes to its end.
    EXPECT_FALSE(RunScript("Dim i As Integer\rFor i = 1 To 3\rNext\rPrint i").failed);
}

// A script that opens the same window in a loop: the window's first showing
// is answered as a user who goes on would (OK, Cancel), the second with its
// stop. The loop ends there; its outer script shows no box of its own.
TEST_F(ScriptStop, EveryWindowAScriptOpensInALoopStopsIt) {
    const QString stop = MC::Msg_Script_StopButton();
    struct Case {
        const char* what;
        QString source;
        bool box; // a box of the nested run, else a chooser
    };
    const Case cases[] = {
        {"a nested run's run-time error", "Dim r As String\rWhile True\rr = KS_RunScript(\"Dim a(-5) As Integer\")\rWend", true},
        {"a nested run's compile error", "Dim r As String\rWhile True\rr = KS_RunScript(\"Dim\")\rWend", true},
        {"the folder chooser", "Dim p As String\rWhile True\rp = KS_SelectFolder\rWend", false},
        {"the file chooser", "Dim p As String\rWhile True\rp = KS_GetOpenFolderItem\rWend", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter = std::make_shared<ScriptedPrompter>();
        const ModMessage::ScopedPrompter boxes(prompter);
        CloseErrList();
        int choosers = 0;
        QStringList stops;
        // The chooser's own answer first (Cancel), then its stop.
        const auto choose = [&](const ChooserStop& offered) {
            stops << offered.caption;
            if (++choosers == 2 && offered.pressed) offered.pressed();
            return FolderItem();
        };
        const SelectFolderDialog::ScopedRunner folders([&](const SelectFolderDialog& d) { return choose(d.Stop); });
        const OpenDialog::ScopedRunner files([&](const OpenDialog& d) { return choose(d.Stop); });
        prompter->AnswerMessage(MessageButton::Action);
        prompter->AnswerMessage(MessageButton::Alternate);
        KavioZBScript runner;
        runner.SetLimits(Bounded(10000));
        runner.SetSource(c.source);
        runner.Run();
        EXPECT_TRUE(runner.Stopped());
        if (c.box) {
            ASSERT_EQ(prompter->Messages().size(), 2u);
            for (const MessageRequest& box : prompter->Messages()) {
                EXPECT_EQ(box.alternate, stop);
                EXPECT_EQ(box.escape, MessageButton::Alternate);
            }
        } else {
            EXPECT_EQ(choosers, 2);
            EXPECT_EQ(stops, QStringList({stop, stop}));
            EXPECT_TRUE(prompter->Messages().empty());
        }
    }

    // A run's own error box comes once the script has ended: nothing to stop.
    prompter = std::make_shared<ScriptedPrompter>();
    const ModMessage::ScopedPrompter boxes(prompter);
    KavioZBScript alone;
    alone.SetSource("Dim a(-5) As Integer");
    alone.Run();
    EXPECT_FALSE(alone.Stopped());
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_TRUE(prompter->Messages().front().alternate.isEmpty());
}

// Answers each real box that shows while a script runs, one step of the
// plan per box; past the plan it stops the runner itself (the fault).
class BoxDriver {
public:
    BoxDriver(KavioZBScript& runner, QStringList plan) : runner_(runner), plan_(std::move(plan)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
        timer_.start(5);
    }
    int boxes = 0;

private:
    void Step() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == answered_ || !box->isVisible()) return;
        answered_ = box;
        const QString step = boxes < plan_.size() ? plan_[boxes] : QStringLiteral("overrun");
        ++boxes;
        if (step == "ok") {
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QStringLiteral("OK")) button->click();
        } else if (step == "escape") {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (step == "close") {
            box->close();
        } else {
            runner_.RequestInterrupt();
            box->close();
        }
    }

    KavioZBScript& runner_;
    const QStringList plan_;
    QTimer timer_;
    QPointer<QMessageBox> answered_;
};

TEST_F(ScriptStop, EscapeAndTheCloseButtonOfTheRealBoxStopTheLoopOKGoesOn) {
    const ModMessage::ScopedPrompter real(nullptr);
    // The script's own box, and the error box of a run nested in it.
    const QString nestedErrors = QStringLiteral("Dim r As String\rWhile True\rr = KS_RunScript(\"Dim a(-5) As Integer\")\rWend");
    for (const QString& source : {kBoxLoop, nestedErrors}) {
        for (const QStringList& plan : {QStringList{"ok", "ok", "escape"}, QStringList{"close"}}) {
            SCOPED_TRACE((source + ' ' + plan.join(' ')).toStdString());
            KavioZBScript runner;
            runner.SetSource(source);
            BoxDriver driver(runner, plan);
            runner.Run();
            EXPECT_EQ(driver.boxes, plan.size());
            EXPECT_TRUE(runner.Stopped());
        }
    }
}

// A button that counts its clicks, shown.
struct CountingButton {
    CountingButton() {
        button.setText(QStringLiteral("count"));
        QObject::connect(&button, &QPushButton::clicked, [this] { ++clicks; });
        button.show();
    }
    QPushButton button;
    int clicks = 0;
};

TEST_F(ScriptStop, EscapeEndsAnEndlessLoopWhileOtherInputWaits) {
    CountingButton other;
    KavioZBScript runner;
    runner.SetTimeBudget(std::chrono::milliseconds(0));
    runner.SetLimits(Bounded(100000000));
    runner.SetSource("While True\rWend");
    bool escaped = false;
    QTimer::singleShot(20, [&] {
        QTest::mouseClick(&other.button, Qt::LeftButton);
        QTest::keyClick(&other.button, Qt::Key_Escape);
        escaped = true;
    });
    runner.Run();
    EXPECT_TRUE(escaped);
    EXPECT_TRUE(runner.Stopped());
    EXPECT_EQ(other.clicks, 0);
    EXPECT_TRUE(prompter->Messages().empty());
    // Input flows again once the script is over.
    QTest::mouseClick(&other.button, Qt::LeftButton);
    EXPECT_EQ(other.clicks, 1);
}

TEST_F(ScriptStop, TheScriptingWindowsRunButtonStopsItsScript) {
    const QPointer<KavioScriptWindow> window = KavioScriptWindow::Shared();
    window->EditField1()->setPlainText(QStringLiteral("While True\rWend"));
    QString during;
    QTimer::singleShot(20, [&] {
        during = window->PushButton1()->text();
        QTest::mouseClick(window->PushButton1(), Qt::LeftButton);
    });
    window->PushButton1_Action();
    EXPECT_EQ(during, QStringLiteral("Stop"));
    EXPECT_EQ(window->PushButton1()->text(), QStringLiteral("Run"));
    // Not the watchdog's stop: no box.
    EXPECT_TRUE(prompter->Messages().empty());
    delete window;
}

} // namespace
} // namespace kavio::test
