// deps: kavio_devtools kavio_scripting kavio_messages kavio_core Qt6::Test
// How long the main thread stays away from its event loop while a user stops
// a running script through the scripting window, as the UI-latency recorder
// (UIBlockingRecorder, ticking every millisecond) sees it:
// - a plain endless loop ("While True / Wend"), started with the window's Run
//   button and stopped with the same button (Stop while it runs) or Escape;
// - a loop of message boxes, each real box answered OK a few times, then
//   its Stop Script button or Escape.
// The counters give the longest block of the main thread over the whole run
// (start, run, stop and end), of all rounds and the median of the rounds',
// and the longest time from the user's stop to the end of the run. Beside
// them, the same recorder on a loop without a script that handles events
// every 50 ms by its own clock: the floor a loaded machine sets.
// Goal: no block over 100 ms; a stop within 0.5 s. The run on the main
// thread yields every 50 ms, so about 50 ms is expected for the endless loop.
#include "BenchMain.h"
#include "devtools/UIBlockingRecorder.h"
#include "messages/MC.h"
#include "scripting/KavioScriptWindow.h"
#include "scripting/ScriptingSetup.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using kavio::KavioScriptWindow;
using kavio::UIBlockingRecorder;

constexpr int kPeriodMs = 1;

// The longest wait the recorder saw: a run of -1 values stands for one
// period each, ended by the remainder.
double LongestBlockMs(const UIBlockingRecorder& recorder) {
    const auto& rec = recorder.Rec();
    const int64_t n = std::min<int64_t>(recorder.RecIndex(), int64_t(rec.size()));
    double longest = 0;
    double pending = 0;
    for (int64_t i = 0; i < n; ++i) {
        if (rec[size_t(i)] < 0) {
            pending += kPeriodMs;
            continue;
        }
        longest = std::max(longest, pending + rec[size_t(i)]);
        pending = 0;
    }
    return longest;
}

// The longest block of all rounds, and the median of the rounds' longest
// (a round on a loaded machine can lose the processor for a while).
void ReportBlocks(benchmark::State& state, std::vector<double> longest) {
    if (longest.empty()) return;
    std::sort(longest.begin(), longest.end());
    state.counters["longest_block_ms"] = longest.back();
    state.counters["median_longest_block_ms"] = longest[longest.size() / 2];
}

enum class Stop { Button, Escape };

// Runs the window's text with its Run button, the recorder on; `drive` is
// called every 5 ms of the main thread's event handling and answers whether
// the user has stopped the script now. Counts the round into the counters.
struct Rounds {
    std::vector<double> longest; // per round
    double stopToEnd = 0;

    template <class Drive>
    void Run(KavioScriptWindow& window, Drive drive) {
        UIBlockingRecorder recorder;
        QElapsedTimer sinceStop;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (!sinceStop.isValid() && drive()) sinceStop.start();
        });
        recorder.Start(kPeriodMs, 200000);
        driver.start(5);
        // The click returns when the script is over.
        QTest::mouseClick(window.PushButton1(), Qt::LeftButton);
        const double ended = sinceStop.isValid() ? double(sinceStop.nsecsElapsed()) / 1e6 : -1;
        driver.stop();
        recorder.Stop();
        if (ended < 0 || window.PushButton1()->text() != QStringLiteral("Run")) std::abort();
        longest.push_back(LongestBlockMs(recorder));
        stopToEnd = std::max(stopToEnd, ended);
    }

    void Report(benchmark::State& state) {
        ReportBlocks(state, longest);
        state.counters["stop_to_end_ms"] = stopToEnd;
    }
};

KavioScriptWindow& WindowWith(const QString& text) {
    kavio::ScriptingSetup::RegisterClasses();
    KavioScriptWindow* window = KavioScriptWindow::Shared();
    window->show();
    window->EditField1()->setPlainText(text);
    return *window;
}

void BM_StopEndlessLoop(benchmark::State& state) {
    const auto how = Stop(state.range(0));
    KavioScriptWindow& window = WindowWith(QStringLiteral("While True\rWend"));
    Rounds rounds;
    for (auto _ : state) {
        QElapsedTimer running;
        running.start();
        rounds.Run(window, [&] {
            if (running.elapsed() < 300) return false;
            if (how == Stop::Button)
                QTest::mouseClick(window.PushButton1(), Qt::LeftButton);
            else
                QTest::keyClick(window.EditField1(), Qt::Key_Escape);
            return true;
        });
    }
    rounds.Report(state);
    delete &window;
}

void BM_StopBoxLoop(benchmark::State& state) {
    const auto how = Stop(state.range(0));
    KavioScriptWindow& window = WindowWith(QStringLiteral("While True\rKS_MsgBox(\"again\")\rWend"));
    Rounds rounds;
    for (auto _ : state) {
        int boxes = 0;
        QPointer<QMessageBox> answered;
        rounds.Run(window, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == answered || !box->isVisible()) return false;
            answered = box;
            const QString press = ++boxes <= 3 ? QStringLiteral("OK") : kavio::MC::Msg_Script_StopButton();
            if (boxes > 3 && how == Stop::Escape) {
                QTest::keyClick(box, Qt::Key_Escape);
                return true;
            }
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == press) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    break;
                }
            }
            return boxes > 3;
        });
    }
    rounds.Report(state);
    delete &window;
}

// The floor of the machine: a loop on the main thread, without a script,
// that handles its events every 50 ms by its own clock. Blocks well over
// 50 ms here come from the machine's load, not from the scripts.
void BM_YieldingLoopWithoutScript(benchmark::State& state) {
    std::vector<double> longest;
    for (auto _ : state) {
        UIBlockingRecorder recorder;
        recorder.Start(kPeriodMs, 200000);
        QElapsedTimer all;
        all.start();
        QElapsedTimer slice;
        slice.start();
        volatile uint64_t sum = 0;
        while (all.elapsed() < 300) {
            for (int i = 0; i < 1000; ++i) sum = sum + uint64_t(i);
            if (slice.elapsed() < 50) continue;
            QCoreApplication::processEvents();
            slice.start();
        }
        recorder.Stop();
        longest.push_back(LongestBlockMs(recorder));
    }
    ReportBlocks(state, longest);
}

} // namespace

BENCHMARK(BM_YieldingLoopWithoutScript)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StopEndlessLoop)->ArgName("escape")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StopBoxLoop)->ArgName("escape")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return kavio::bench::RunBenchmarks(argc, argv);
}
