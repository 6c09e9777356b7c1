// Scripts run on worker threads (a plug-in task's): their compile and
// run-time errors reach the main thread as posted reports, equal reports
// once; user-interface functions refuse to run there; the store and the
// target picture serve several threads at once.
#include "../ScriptingFixture.h"

#include "scripting/KSRuntimeContext.h"
#include "scripting/KavioScriptMng.h"
#include "scripting/ScriptRuns.h"
#include "support/TestSupport.h"

#include <atomic>
#include <mutex>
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
    EXPECT_EQ(prompter->Messages()[0].title, QStringLiteral("鈴舟スクリプト"));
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

// Quitting stops a plug-in's script on a worker: the run ends as stopped,
// with no report; a run that starts afterwards ends at once.
TEST_F(WorkerRun, QuittingStopsTheRunsOnWorkers) {
    struct Reopen {
        ~Reopen() { ScriptRuns::ResetForTesting(); }
    } reopen;
    const auto runOnWorker = [](const QString& source, bool& stopped) {
        std::thread worker([source, &stopped] {
            KavioZBScript runner;
            runner.SetSource(source);
            runner.Run();
            stopped = runner.Stopped();
        });
        return worker;
    };
    // Loops that end by themselves after a while should the stop not reach
    // them.
    const QString loop = QStringLiteral("Dim i As Integer\rFor i = 1 To 100000000\rNext");
    bool stopped = false;
    std::thread looping = runOnWorker(QStringLiteral("KS_SetPref(\"looping\", \"yes\")\r") + loop, stopped);
    ASSERT_TRUE(WaitUntil([] { return KavioScriptMng::GetPref(QStringLiteral("looping")).ToBytes() == "yes"; }));
    ScriptRuns::EndAll();
    looping.join();
    EXPECT_TRUE(stopped);

    bool laterStopped = false;
    runOnWorker(loop, laterStopped).join();
    EXPECT_TRUE(laterStopped);
    MainThreadCallbackExecutor::ProcessPending();
    EXPECT_TRUE(prompter->Messages().empty());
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

// A script walks the live objects on a worker while the main thread makes
// more of them and swaps the statistics source: every entry the walk reads
// belongs to its index, and nothing races.
TEST_F(WorkerRun, TheRuntimeContextWalksObjectsThatKeepComing) {
    struct LiveObjects {
        std::mutex mutex;
        std::vector<QString> classes;
    };
    auto live = std::make_shared<LiveObjects>();
    const auto sourceOver = [](const std::shared_ptr<LiveObjects>& objects) {
        auto stats = std::make_shared<KSRuntimeContext::StatsSource>();
        stats->count = [objects] {
            const std::lock_guard lock(objects->mutex);
            return int64_t(objects->classes.size());
        };
        stats->className = [objects](int64_t i) {
            const std::lock_guard lock(objects->mutex);
            return i >= 0 && i < int64_t(objects->classes.size()) ? objects->classes[size_t(i)] : QString();
        };
        stats->references = [](int64_t) { return int64_t(1); };
        stats->identifier = [](int64_t i) { return i; };
        stats->memoryUsed = [objects] {
            const std::lock_guard lock(objects->mutex);
            return int64_t(objects->classes.size()) * 64;
        };
        return stats;
    };
    // Up to 300 objects: the walks stay short.
    const auto add = [&live](int n) {
        const std::lock_guard lock(live->mutex);
        for (int i = 0; i < n && live->classes.size() < 300; ++i)
            live->classes.push_back(QStringLiteral("C%1").arg(live->classes.size()));
    };
    add(5);
    KSRuntimeContext::SetStatsSource(sourceOver(live));

    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::atomic<int> walks{0};
    std::thread worker([&] {
        const QString walk = QStringLiteral("Dim i, n As Integer\rDim s As String\rn = ObjectCount\r"
                                            "For i = 0 To n - 1\r  s = s + ObjectClass(i) + \"/\" + Str(ObjectRefs(i)) + \"/\" + Str(ObjectID(i)) + \" \"\rNext\r"
                                            "Print s");
        for (int run = 0; run < 40; ++run) {
            const ScriptRunResult result = RunScript(walk, QStringLiteral("Runtime"));
            const QStringList entries = result.result.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (result.failed || entries.size() < 5) ++wrong;
            for (int i = 0; i < entries.size(); ++i)
                if (entries[i] != QStringLiteral("C%1/1/%1").arg(i)) ++wrong;
            ++walks;
        }
        done = true;
    });
    while (!done) {
        add(3);
        KSRuntimeContext::SetStatsSource(sourceOver(live));
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(walks.load(), 40);
    EXPECT_EQ(wrong.load(), 0);
    KSRuntimeContext::SetStatsSource(nullptr);
}

} // namespace
} // namespace kavio::test
