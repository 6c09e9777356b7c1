// Yields: a request from another thread makes the run raise its host's hook
// at its next check, also when it comes while a member is busy; a stop asked
// for there ends the run; what the hook throws reaches Run's caller; without
// requests there are no yields.
#include "support/QtPrinters.h"
#include "../ScriptTestSupport.h"
#include "../fakes/FakeRunnerContext.h"
#include "../fakes/FakeViewerContexts.h"
#include "runtime/script/ScriptLimits.h"

#include <gtest/gtest.h>
#include <atomic>
#include <stdexcept>
#include <thread>

using kavio::test::FakeRunnerContext;

namespace {

class Host : public kavio::test::RecordingEngine {
public:
    void YieldToHost() override {
        ++yields;
        if (yields == stopAt) RequestInterrupt();
        if (yields == throwAt) throw std::runtime_error("from the host");
    }
    std::atomic<int> yields = 0;
    int stopAt = 0;
    int throwAt = 0;
};

class ScriptYield : public ::testing::Test {
protected:
    void SetUp() override {
        kavio::test::RegisterFakeContexts();
        host.SetContext(std::make_shared<FakeRunnerContext>());
        // Loops end by themselves after a while should no yield stop them.
        kavio::script::ScriptLimits bounded;
        bounded.steps = 100000000;
        host.SetLimits(bounded);
    }
    // Runs the source while another thread asks for yields, one at a time:
    // the next once the last was taken.
    void RunAsked(const QString& source) {
        host.SetSource(source);
        std::atomic<bool> done = false;
        std::thread asker([&] {
            int asked = 0;
            while (!done.load()) {
                if (host.yields.load() == asked) {
                    host.RequestYield();
                    ++asked;
                }
                std::this_thread::yield();
            }
        });
        host.Run();
        done = true;
        asker.join();
    }
    Host host;
};

} // namespace

TEST_F(ScriptYield, TheHostStopsAnEndlessLoopFromItsYield) {
    host.stopAt = 3;
    RunAsked("Dim n As Integer\rWhile True\rn = n + 1\rWend\rPrint n");
    EXPECT_EQ(host.yields.load(), 3);
    EXPECT_EQ(host.runtimeErrorTypes, QStringList({"InterruptedException"}));
    EXPECT_EQ(host.prints, QStringList());
    // The stop was taken with that run.
    host.SetSource("Print 1");
    host.Run();
    EXPECT_EQ(host.prints, QStringList({"1"}));
}

// A request made while a member sleeps is taken at the check that follows it.
TEST_F(ScriptYield, ARequestDuringASlowMemberIsTakenAfterIt) {
    host.stopAt = 2;
    RunAsked("Dim i As Integer\rFor i = 1 To 200\rSleep(20)\rNext\rPrint i");
    EXPECT_EQ(host.yields.load(), 2);
    EXPECT_EQ(host.runtimeErrorTypes, QStringList({"InterruptedException"}));
}

TEST_F(ScriptYield, NoYieldsUnaskedAndTheHooksFailureReachesTheCaller) {
    host.SetSource("Dim i As Integer\rFor i = 1 To 200000\rNext\rPrint i");
    host.Run();
    EXPECT_EQ(host.yields.load(), 0);
    EXPECT_EQ(host.prints, QStringList({"200001"}));

    host.throwAt = 1;
    host.RequestYield();
    host.SetSource("While True\rWend");
    EXPECT_THROW(host.Run(), std::runtime_error);
    EXPECT_EQ(host.runtimeErrors, QStringList());
}
