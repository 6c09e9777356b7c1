// The script runner: the context it makes by name, the printed result, the
// compile-error box and list, the run-time error box, the watchdog that
// stops a runaway script on the main thread, and the toolbar's runner.
#include "ScriptingFixture.h"

#include "folderview/toolbar/KavioZBScriptRunner.h"
#include "messages/MC.h"
#include "scripting/KavioScriptGlobalContext.h"
#include "support/TestSupport.h"

#include <QtCore/QThread>

namespace kavio::test {
namespace {

using Runner = ScriptingTest;

TEST_F(Runner, ContextsByName) {
    const struct {
        const char* name;
        const char* contextType;
    } cases[] = {
        {"", "KavioScriptGlobalContext"},
        {"KavioScriptGlobalContext", "KavioScriptGlobalContext"},
        {"kavioscriptglobalcontext", "KavioScriptGlobalContext"},
        {"NoSuchContext", "KavioScriptGlobalContext"},
        {"FolderViewer", "KSFolderViewerContext"},
        {"folderviewer", "KSFolderViewerContext"},
        {"WINDOW", "KSWindowContext"},
        {"Screen", "KSScreenContext"},
        {"runtime", "KSRuntimeContext"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KavioZBScript runner(QString::fromUtf8(c.name));
        ASSERT_TRUE(runner.Context());
        EXPECT_EQ(runner.Context()->FullTypeName(), QString::fromUtf8(c.contextType));
        // The context resolves names against its runner's directory.
        const auto* global = dynamic_cast<const KavioScriptGlobalContext*>(runner.Context().get());
        ASSERT_TRUE(global);
        EXPECT_EQ(global->OpenerDirectory(), FolderItem(QCoreApplication::applicationDirPath()));
    }
}

TEST_F(Runner, TheResultIsTheLastPrint) {
    EXPECT_EQ(RunScript("Dim i As Integer\ri = 1").result, QString());
    EXPECT_EQ(RunScript("Print \"first\"\rPrint \"second\"").result, QStringLiteral("second"));

    // The runner lets go of its context; the result stays from run to run.
    KavioZBScript runner;
    runner.SetSource("Print \"kept\"");
    runner.Run();
    EXPECT_FALSE(runner.Context());
    runner.SetSource("Dim i As Integer");
    runner.Run();
    EXPECT_EQ(runner.GetResult(), QStringLiteral("kept"));
    EXPECT_FALSE(runner.Failed());
    EXPECT_TRUE(prompter->Messages().empty());
}

// Three compile errors: one stop box, for the first, and one list of three
// rows with the line's text and the table's message (never the engine's).
TEST_F(Runner, CompileErrorsShowOneBoxAndListEveryError) {
    const QString source = QStringLiteral("Dim a As Integer\rx = 1\ra = \"t\"\rFoo");
    KavioZBScript runner;
    runner.SetSource(source);
    runner.Run();
    EXPECT_TRUE(runner.Failed());
    ASSERT_EQ(prompter->Messages().size(), 1u);
    const MessageRequest box = prompter->Messages()[0];
    EXPECT_EQ(box.message, QStringLiteral("スクリプトのコンパイル中にエラーが発生しました"));
    EXPECT_TRUE(box.explanation.startsWith(QStringLiteral("line : 1\rmsg : "))) << box.explanation.toStdString();
    EXPECT_TRUE(box.explanation.endsWith(QStringLiteral("(11)"))) << box.explanation.toStdString();
    EXPECT_EQ(box.action, QStringLiteral("OK"));
    EXPECT_TRUE(box.cancel.isEmpty());
    EXPECT_EQ(box.kind, 3);

    ASSERT_TRUE(runner.ErrW());
    EXPECT_EQ(runner.ErrW(), KSErrListWindow::Instance());
    EXPECT_TRUE(runner.ErrW()->isVisible());
    EXPECT_EQ(runner.ErrW()->windowTitle(), QStringLiteral("コンパイルエラー"));
    const QStringList rows = ErrListRows();
    ASSERT_EQ(rows.size(), 3) << rows.join('\n').toStdString();
    EXPECT_EQ(rows[0], QStringLiteral("1|x = 1|11 : 定義（宣言）されていない識別子が使用されています"));
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("2|a = \"t\"|"))) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("3|Foo|11 : "))) << rows[2].toStdString();

    // The same runner's next run closes its list first.
    QPointer<KSErrListWindow> list = runner.ErrW();
    runner.SetSource("Print 1");
    runner.Run();
    EXPECT_FALSE(runner.ErrW());
    EXPECT_TRUE(WaitUntil([&] { return list.isNull(); }));
    EXPECT_EQ(prompter->Messages().size(), 1u);
}

// A new runner reuses the open list, emptied; numbers without a message and
// lines outside the source leave their columns empty.
TEST_F(Runner, TheListIsSharedAndShowsLinesAsTheEngineCounts) {
    RunScript("y = 1");
    KSErrListWindow* list = KSErrListWindow::Instance();
    ASSERT_TRUE(list);
    // Lines ended by LF alone, and CR LF, are the engine's lines too.
    RunScript("Dim a As Integer\na = 1\r\nb = 2");
    EXPECT_EQ(KSErrListWindow::Instance(), list);
    EXPECT_EQ(ErrListRows(), QStringList({"2|b = 2|11 : 定義（宣言）されていない識別子が使用されています"}));

    list->InitWithScript("only line");
    const struct {
        int64_t line, code;
        const char* row;
    } cases[] = {
        {0, 36, "0|only line|"}, {0, 43, "0|only line|"},
        {1, 35, "1||35 : 例外オブジェクトが必要です"}, {-1, 1, "-1||1 : 不明な構文です"},
        {0, 28, "0|only line|28 :  クラスでないものから継承する事はできません"},
    };
    for (const auto& c : cases) list->AddErr(c.line, c.code);
    QStringList expected;
    for (const auto& c : cases) expected << QString::fromUtf8(c.row);
    EXPECT_EQ(ErrListRows(), expected);

    // Closed by the user: the next compile error opens a fresh list.
    list->close();
    EXPECT_TRUE(WaitUntil([] { return KSErrListWindow::Instance() == nullptr; }));
    RunScript("z = 1");
    ASSERT_TRUE(KSErrListWindow::Instance());
    EXPECT_EQ(KSErrListWindow::Instance()->size(), QSize(400, 300));
}

TEST_F(Runner, ARuntimeErrorShowsItsBox) {
    const ScriptRunResult run = RunScript("Print \"before\"\rDim z As Integer\rPrint 1 \\ z");
    EXPECT_TRUE(run.failed);
    EXPECT_EQ(run.result, QStringLiteral("before"));
    ASSERT_EQ(prompter->Messages().size(), 1u);
    const MessageRequest box = prompter->Messages()[0];
    EXPECT_EQ(box.title, QStringLiteral("鈴舟スクリプト"));
    EXPECT_EQ(box.message, QStringLiteral("スクリプトの実行中にエラーが発生しました\r\r内容：Integer division by zero"));
    EXPECT_EQ(box.kind, 3);
    EXPECT_TRUE(box.cancel.isEmpty());
}

// A runaway loop on the main thread is stopped once its budget of script
// time is used; the time the script waits for the user does not count.
TEST_F(Runner, TheWatchdogStopsARunawayScript) {
    KavioZBScript runaway;
    runaway.SetTimeBudget(std::chrono::milliseconds(300));
    runaway.SetSource("While True\rWend");
    runaway.Run();
    EXPECT_TRUE(runaway.Failed());
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].message,
              QStringLiteral("スクリプトの実行中にエラーが発生しました\r\r内容：") +
                  MC::FillMsg(MC::Msg_Script_TimeBudgetOver(), QStringLiteral("0.3")));

    // A box the user takes a while to answer, in a run nested in another.
    prompter->AnswerMessage([](const MessageRequest&) {
        QThread::msleep(600);
        return MessageButton::Action;
    });
    KavioZBScript patient;
    patient.SetTimeBudget(std::chrono::milliseconds(300));
    patient.SetSource("Print KS_RunScript(\"KS_MsgBox('wait')\" + Chr(13) + \"Print 'done'\")");
    patient.Run();
    EXPECT_FALSE(patient.Failed());
    EXPECT_EQ(patient.GetResult(), QStringLiteral("done"));

    // A nested run stopped with its outer one: one box, the outer's.
    KavioZBScript nested;
    nested.SetTimeBudget(std::chrono::milliseconds(300));
    nested.SetSource("Print KS_RunScript(\"While True\" + Chr(13) + \"Wend\")\rPrint \"after\"");
    nested.Run();
    EXPECT_TRUE(nested.Failed());
    EXPECT_EQ(prompter->Messages().size(), 3u);
}

// The toolbar's script items run through the runner once it is installed.
TEST_F(Runner, ToolbarScriptsRunThroughTheRunner) {
    ScriptingSetup::Install();
    EXPECT_TRUE(KavioZBScriptRunner::Run(QStringLiteral("KavioScriptGlobalContext"), QStringLiteral("KS_MsgBox(\"hi\")")));
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].message, QStringLiteral("hi"));
    KavioZBScriptRunner::SetRunner(nullptr);
}

} // namespace
} // namespace kavio::test
