// Scripts run on worker threads (a plug-in task's): their compile and
// run-time errors reach the main thread as posted reports, equal reports
// once; user-interface functions refuse to run there; the store and the
// target picture serve several threads at once.
#include "../ScriptingFixture.h"

#include "scripting/KavioScriptMng.h"
#include "support/TestSupport.h"

#include <thread>

namespace kavio::test {
namespace {

using WorkerRun = ScriptingTest;

ScriptRunResult RunOnWorker(const QString& source) {
    ScriptRunResult out;
    std::thread worker([&] { out = RunScript(source); });
    worker.join();
    return out;
}

TEST_F(WorkerRun, ACompileErrorReachesTheMainThreadOnce) {
    const QString faulty = QStringLiteral("Dim a As Integer\nx = 1\ny = 2");
    EXPECT_TRUE(RunOnWorker(faulty).failed);
    // A batch of the same plug-in: equal reports while one waits are dropped.
    EXPECT_TRUE(RunOnWorker(faulty).failed);
    EXPECT_TRUE(prompter->Messages().empty());
    EXPECT_FALSE(KSErrListWindow::Instance());

    MainThreadCallbackExecutor::ProcessPending();
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].message, QStringLiteral("スクリプトのコンパイル中にエラーが発生しました"));
    EXPECT_EQ(ErrListRows(), QStringList({"1|x = 1|11 : 定義（宣言）されていない識別子が使用されています",
                                          "2|y = 2|11 : 定義（宣言）されていない識別子が使用されています"}));
}

TEST_F(WorkerRun, UserInterfaceFunctionsFailThere) {
    const ScriptRunResult run = RunOnWorker("Print \"before\"\rKS_MsgBox(\"hi\")\rPrint \"after\"");
    EXPECT_TRUE(run.failed);
    EXPECT_EQ(run.result, QStringLiteral("before"));
    MainThreadCallbackExecutor::ProcessPending();
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].title, QStringLiteral("KavioZBScriptRunTime"));
    EXPECT_TRUE(prompter->Messages()[0].message.endsWith(
        QStringLiteral("KS_MsgBox: a user-interface function runs on the main thread only")));
}

// The window, screen and folder-viewer contexts work windows: made on a
// worker (a nested run of a plug-in's script) they refuse, and the script
// that asked for them ends with a run-time error; the runtime context serves.
TEST_F(WorkerRun, WindowContextsRefuseThere) {
    for (const char* context : {"Window", "Screen", "FolderViewer"}) {
        SCOPED_TRACE(context);
        const ScriptRunResult run = RunOnWorker(
            QStringLiteral("Print \"before\"\rPrint KS_RunScript(\"Print 1\", \"%1\")").arg(QString::fromUtf8(context)));
        EXPECT_TRUE(run.failed);
        EXPECT_EQ(run.result, QStringLiteral("before"));
    }
    EXPECT_EQ(RunOnWorker(QStringLiteral("Print KS_RunScript(\"Print Str(ObjectCount)\", \"Runtime\")")).result,
              QStringLiteral("0"));
    MainThreadCallbackExecutor::ProcessPending();
    ASSERT_FALSE(prompter->Messages().empty());
    EXPECT_TRUE(prompter->Messages()[0].message.contains(QStringLiteral("runs on the main thread only")));
}

// Scripts on four threads fill and read the store; each thread's target
// picture is its own and is cleared when its scope ends.
TEST_F(WorkerRun, TheStoreAndTargetPicturesServeManyThreads) {
    std::vector<std::thread> workers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([t, &wrong] {
            const Picture mine = PictureObject::Create(t + 1, 1);
            const KavioScriptMng::ScopedTargetPicture target(mine);
            for (int i = 0; i < 50; ++i) {
                const ScriptRunResult run = RunScript(QStringLiteral("KS_SetPref(\"k%1\", \"%2\")\rPrint KS_GetPref(\"k%1\")").arg(t).arg(i));
                if (run.result != QString::number(i) || KavioScriptMng::TargetPicture() != mine) ++wrong;
            }
        });
    }
    for (std::thread& w : workers) w.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_FALSE(KavioScriptMng::TargetPicture());
    std::thread([] { EXPECT_FALSE(KavioScriptMng::TargetPicture()); }).join();
}

} // namespace
} // namespace kavio::test
