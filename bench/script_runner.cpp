// deps: kavio_scripting kavio_core
// The program's script runner (KavioZBScript with the global context) on
// three loops, each beside python3 running the same loop in one run of this
// program (python3 started with an argument list; the processor time its
// loop took is read inside it, so its start-up is not counted, and compares
// with the script's CPU column on a loaded machine):
// - 10,000,000 passes of "s = s + i Mod 7" (Integer arithmetic);
// - 1,000,000 passes of "s = s + "x"" (a text grown onto itself; python's
//   loop in a function, where its joins grow in place: at module level they
//   copy);
// - 1,000,000 calls of KS_Log with the developer log off, beside the same
//   loop without the call (the cost of a context member call).
// Goal: the script within 2 x of python3.
// The runs are on the main thread, as the scripting window's are, so they
// yield to the event loop every 50 ms. Beside them, how soon Escape stops an
// endless loop on the main thread: from the key's arrival to the end of the
// run.
// Goal: within 0.5 s; the yields make it about 25 ms on average.
#include "BenchMain.h"
#include "scripting/KavioZBScript.h"
#include "scripting/ScriptingSetup.h"

#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

void RunScript(benchmark::State& state, const QString& source, const QString& expected) {
    kavio::ScriptingSetup::RegisterClasses();
    for (auto _ : state) {
        kavio::KavioZBScript runner;
        runner.SetTimeBudget(std::chrono::milliseconds(0));
        runner.SetSource(source);
        runner.Run();
        if (runner.Failed() || runner.GetResult() != expected) std::abort();
    }
}

// Runs the python function `body` (defining run()) and uses the processor
// seconds python measured around run() as the iteration's time.
void RunPython(benchmark::State& state, const QString& body, const QString& expected) {
    const QString program = QStringLiteral("import time\n") + body +
                            QStringLiteral("t = time.process_time()\nr = run()\nt = time.process_time() - t\nprint(r)\nprint(t)\n");
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral("-c"), program});
        if (!python.waitForFinished(600000) || python.exitCode() != 0) {
            state.SkipWithError("python3 did not run");
            return;
        }
        const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'));
        if (lines.size() < 2 || lines[0] != expected) std::abort();
        state.SetIterationTime(lines[1].toDouble());
    }
}

const QString kSumExpected = QString::number([] {
    int64_t s = 0;
    for (int64_t i = 1; i <= 10000000; ++i) s += i % 7;
    return s;
}());

void BM_SumScript(benchmark::State& state) {
    RunScript(state, QStringLiteral("Dim s, i As Integer\rFor i = 1 To 10000000\rs = s + i Mod 7\rNext\rPrint s"), kSumExpected);
}
void BM_SumPython(benchmark::State& state) {
    RunPython(state, QStringLiteral("def run():\n    s = 0\n    for i in range(1, 10000001):\n        s = s + i % 7\n    return s\n"),
              kSumExpected);
}

void BM_JoinScript(benchmark::State& state) {
    RunScript(state, QStringLiteral("Dim s As String\rDim i As Integer\rFor i = 1 To 1000000\rs = s + \"x\"\rNext\rPrint Len(s)"),
              QStringLiteral("1000000"));
}
void BM_JoinPython(benchmark::State& state) {
    RunPython(state, QStringLiteral("def run():\n    s = ''\n    for i in range(1, 1000001):\n        s = s + 'x'\n    return len(s)\n"),
              QStringLiteral("1000000"));
}

void BM_LogCallsScript(benchmark::State& state) {
    RunScript(state, QStringLiteral("Dim i As Integer\rFor i = 1 To 1000000\rKS_Log(\"bench\", \"pass\")\rNext\rPrint i"),
              QStringLiteral("1000001"));
}
void BM_BareLoopScript(benchmark::State& state) {
    RunScript(state, QStringLiteral("Dim i As Integer\rFor i = 1 To 1000000\rNext\rPrint i"), QStringLiteral("1000001"));
}
void BM_CallsPython(benchmark::State& state) {
    RunPython(state, QStringLiteral("def log(a, b):\n    pass\ndef run():\n    for i in range(1, 1000001):\n        log('bench', 'pass')\n    return i + 1\n"),
              QStringLiteral("1000001"));
}

// The key arrives at a moment another thread chooses (the window system's
// queue as the main thread finds it at its next turn): a timer of the main
// thread sends it once that moment has passed, as soon as the main thread
// handles its events again.
void BM_EscapeStopsALoop(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    kavio::ScriptingSetup::RegisterClasses();
    QWidget target;
    int round = 0;
    for (auto _ : state) {
        kavio::KavioZBScript runner;
        runner.SetTimeBudget(std::chrono::milliseconds(0));
        runner.SetSource(QStringLiteral("While True\rWend"));
        std::atomic<int64_t> pressed{0};
        // At a different moment of the yields' cycle each round.
        const auto after = std::chrono::milliseconds(60 + (round++ * 37) % 100);
        std::thread presser([&] {
            std::this_thread::sleep_for(after);
            pressed = Clock::now().time_since_epoch().count();
        });
        QTimer queue;
        QObject::connect(&queue, &QTimer::timeout, [&] {
            if (pressed.load() == 0) return;
            queue.stop();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&target, &escape);
        });
        queue.start(1);
        runner.Run();
        const int64_t ended = Clock::now().time_since_epoch().count();
        presser.join();
        if (!runner.Stopped()) std::abort();
        state.SetIterationTime(std::chrono::duration<double>(Clock::duration(ended - pressed.load())).count());
    }
}

} // namespace

BENCHMARK(BM_SumScript)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SumPython)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_JoinScript)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JoinPython)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_LogCallsScript)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareLoopScript)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CallsPython)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_EscapeStopsALoop)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return kavio::bench::RunBenchmarks(argc, argv);
}
