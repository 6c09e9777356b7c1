// Engines on several threads: two at once, interrupts from another thread,
// runs on threads with little stack.
#include "support/QtPrinters.h"
#include "../ScriptSamples.h"
#include "../ScriptTestSupport.h"
#include "../fakes/FakeViewerContexts.h"

#include "runtime/script/HostBinding.h"
#include "runtime/script/HostRegistry.h"

#include <future>
#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>

using kavio::test::RecordingEngine;

namespace {

// A context that tells the test when a script reaches it, and runs a nested
// script on its thread.
class Signal : public kavio::Object {
public:
    QString FullTypeName() const override { return QStringLiteral("Signal"); }
    void Arrived() {
        if (!told) arrived.set_value();
        told = true;
    }
    QString Nest(const QString& source) {
        nested.SetContext(shared_from_this());
        nested.SetSource(source);
        nested.Run();
        nested.SetContext(nullptr);
        return nested.prints.isEmpty() ? QString() : nested.prints.last();
    }

    static const kavio::script::HostClass& ScriptClass() {
        static const auto c = kavio::script::HostClassBuilder<Signal>(QStringLiteral("Signal"))
                                  .Method<&Signal::Arrived>(QStringLiteral("Arrived"))
                                  .Method<&Signal::Nest>(QStringLiteral("Nest"))
                                  .Build();
        return *c;
    }

    std::promise<void> arrived;
    bool told = false;
    RecordingEngine nested;
};

std::shared_ptr<Signal> NewSignal() {
    kavio::script::HostRegistry::Global().Register(Signal::ScriptClass());
    return std::make_shared<Signal>();
}

// Runs the engine on a thread of the given stack size (0: the default).
// A plain POSIX thread, joined: Qt's own waits are hidden from the
// ThreadSanitizer.
void RunOnThread(RecordingEngine& engine, size_t stackSize = 0) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    if (stackSize) {
        ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackSize), 0);
    }
    pthread_t thread;
    const auto run = [](void* e) -> void* {
        static_cast<RecordingEngine*>(e)->Run();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &engine), 0);
    pthread_attr_destroy(&attributes);
    pthread_join(thread, nullptr);
}

// Calls Run once the caller's frame is less than `left` bytes above the
// bottom of the thread's stack. The stack is used up here rather than by
// asking for a small thread: glibc (and the ThreadSanitizer more so) may hand
// a new thread a larger stack kept from one that ended.
void RunWithStackLeft(RecordingEngine& engine, uintptr_t bottom, uintptr_t left) {
    volatile char pad[4096];
    pad[0] = 0;
    if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) > bottom + left) {
        RunWithStackLeft(engine, bottom, left);
    } else {
        engine.Run();
    }
    asm volatile("" : : "r"(pad) : "memory"); // no tail call: each level keeps its frame
}

void RunOnThreadWithStackLeft(RecordingEngine& engine, uintptr_t left) {
    std::thread runner([&] {
        pthread_attr_t attributes;
        void* address = nullptr;
        size_t size = 0;
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
        ASSERT_EQ(pthread_attr_getstack(&attributes, &address, &size), 0);
        pthread_attr_destroy(&attributes);
        RunWithStackLeft(engine, reinterpret_cast<uintptr_t>(address), left);
    });
    runner.join();
}

// Runs the source on another thread against the signal, and interrupts the
// run once a script has reached Arrived.
void RunAndInterrupt(RecordingEngine& engine, const std::shared_ptr<Signal>& signal, const QString& source) {
    engine.SetContext(signal);
    engine.SetSource(source);
    std::thread runner([&] { engine.Run(); });
    signal->arrived.get_future().wait();
    engine.RequestInterrupt();
    runner.join();
}

} // namespace

TEST(ScriptThreads, AnInterruptEndsAnEndlessLoop) {
    auto signal = NewSignal();
    RecordingEngine engine;
    RunAndInterrupt(engine, signal, "Print \"started\"\rArrived\rWhile True\rWend\rPrint \"never\"");
    EXPECT_EQ(engine.prints, QStringList({"started"}));
    EXPECT_EQ(engine.runtimeErrors, QStringList({"2: interrupted"}));
    EXPECT_EQ(engine.runtimeErrorTypes, QStringList({"InterruptedException"}));
    // The request was taken: the next run goes to its end.
    engine.SetSource("Print \"done\"");
    engine.Run();
    EXPECT_EQ(engine.prints.last(), "done");
}

// Interrupting a run ends the runs nested in it, then the run itself at its
// next check.
TEST(ScriptThreads, AnInterruptReachesNestedRuns) {
    auto signal = NewSignal();
    RecordingEngine engine;
    RunAndInterrupt(engine, signal, "While True\rPrint Nest(\"Arrived\" + Chr(13) + \"Do\" + Chr(13) + \"Loop\")\rWend");
    EXPECT_EQ(signal->nested.runtimeErrors, QStringList({"1: interrupted"}));
    EXPECT_EQ(engine.prints, QStringList({""}));
    EXPECT_EQ(engine.runtimeErrors, QStringList({"1: interrupted"}));
}

// A request made between runs ends the next one at once; it does not
// outlive that run.
TEST(ScriptThreads, ARequestBeforeTheRunEndsIt) {
    RecordingEngine engine;
    engine.RequestInterrupt();
    engine.SetSource("Print 1\rWhile True\rWend");
    engine.Run();
    EXPECT_EQ(engine.runtimeErrors, QStringList({"1: interrupted"}));
    engine.SetSource("Dim i As Integer\rFor i = 1 To 3\rNext\rPrint i");
    engine.Run();
    EXPECT_EQ(engine.prints, QStringList({"1", "4"}));
}

TEST(ScriptThreads, TwoEnginesAtOnce) {
    kavio::test::RegisterFakeContexts();
    const auto work = [](int seed, QStringList* failures) {
        for (int round = 0; round < 20; ++round) {
            auto g = std::make_shared<kavio::test::FakeGraphicsContext>(16 + seed, 8);
            g->answers = QStringList{QStringLiteral("/pics/%1.png").arg(seed)};
            RecordingEngine engine;
            engine.SetContext(g);
            engine.SetSource(kavio::test::GraphicsSample() + "\rPrint Uppercase(\"ä\" + Str(" + QString::number(round) +
                             ")) + Mid(\"abc\", 2) + Str(Rnd < 1)");
            engine.Run();
            const QString expected = QStringLiteral("Ä%1bcTrue").arg(round);
            if (engine.prints != QStringList{expected} || !engine.runtimeErrors.isEmpty()) {
                failures->append(engine.prints.join(u',') + engine.runtimeErrors.join(u','));
            }
            const int last = g->image.width() - 1;
            if (g->image.pixelColor(last, 7).red() != last * 255 / g->image.width()) failures->append("gradient");
        }
    };
    QStringList failuresA, failuresB;
    std::thread a(work, 0, &failuresA);
    std::thread b(work, 5, &failuresB);
    a.join();
    b.join();
    EXPECT_EQ(failuresA, QStringList());
    EXPECT_EQ(failuresB, QStringList());
}

// However deep a script recurses, the thread's stack holds: a call that
// would leave too little is refused, and so is a run that starts with too
// little.
TEST(ScriptThreads, RecursionStopsBeforeTheStackEnds) {
    RecordingEngine engine;
    kavio::script::ScriptLimits limits;
    limits.callDepth = 100000000;
    engine.SetLimits(limits);
    engine.SetSource("Function F(n As Integer) As Integer\rReturn F(n + 1) + 1\rEnd Function\rPrint F(0)");
    RunOnThread(engine, 3u << 20);
    EXPECT_EQ(engine.runtimeErrors, QStringList({"1: Too little stack left for the call"}));
    EXPECT_EQ(engine.runtimeErrorTypes, QStringList({"StackOverflowException"}));

    RecordingEngine starved;
    starved.SetSource("Print 1");
    RunOnThreadWithStackLeft(starved, 512u << 10);
    EXPECT_EQ(starved.prints, QStringList());
    EXPECT_EQ(starved.runtimeErrors, QStringList({"0: Too little stack left to run a script"}));
}
