// The spring-loaded open: a TOpenSelection run once by TaskWaitRun on the
// main thread a second later, never after the wait was stopped.
#include "folderview/panels/TOpenSelection.h"

#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "support/SyslogCapture.h"
#include "support/TestSupport.h"
#include "tasks/TaskWaitRun.h"
#include "viewers/ViewerCommandHooks.h"
#include "viewers/ViewerFakes.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace kavio {
namespace {

using namespace viewer_test;

// Checks when a delayed TOpenSelection opens its viewer, and that the redraw follows the open. The
// hook set in SetUp counts the opens and checks the thread, the viewer and the tab at the moment
// of the call; the fake viewer records the redraws. Two tests wait in real time through
// TaskWaitRun, the last runs the task directly with no hook. The hook captures the fixture, so
// TearDown has to clear it before the fixture is destroyed.
class OpenSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ViewerCommandHooks::SetOpenHook([this](const ViewerRef& v, bool inNewTab) {
            EXPECT_TRUE(MainThreadCallbackExecutor::IsMainThread());
            EXPECT_EQ(v, viewer);
            EXPECT_FALSE(inNewTab) << "in the current tab";
            EXPECT_TRUE(viewer->redraws.empty()) << "opened before the redraw";
            ++opens;
        });
    }
    void TearDown() override { ViewerCommandHooks::SetOpenHook(nullptr); }

    FakeViewerRef viewer = std::make_shared<FakeViewer>();
    int opens = 0;
};

TEST_F(OpenSelectionTest, RunsOnceOnTheMainThreadAfterASecond) {
    const auto task = std::make_shared<TOpenSelection>(viewer);
    EXPECT_EQ(task->VIF(), viewer);
    EXPECT_EQ(task->GetStates(), MC::Waiting_r());
    EXPECT_TRUE(task->Visible());
    const auto wait = TaskWaitRun::Create(1.0, task, nullptr);
    EXPECT_EQ(wait->Period(), 1000);
    // Real time passes here; 600 of the 1000 ms leaves 400 ms of slack for a slow machine.
    QTest::qWait(600);
    EXPECT_EQ(opens, 0) << "not before the second is over";
    ASSERT_TRUE(test::WaitUntil([this] { return opens > 0; }, 3000));
    // Leaves time for a second run to show itself, should the wait fire again.
    QTest::qWait(300);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(viewer->redraws, std::vector<bool>{true}) << "one full redraw";
    EXPECT_TRUE(task->IsFinished());
    EXPECT_FALSE(wait->IsPending());
}

TEST_F(OpenSelectionTest, NeverAfterStop) {
    const auto wait = TaskWaitRun::Create(1.0, std::make_shared<TOpenSelection>(viewer), nullptr);
    QTest::qWait(300);
    wait->Stop();
    // With the 300 ms before the stop this makes 1500 ms, well past the 1000 ms at which the open
    // was due.
    QTest::qWait(1200);
    EXPECT_EQ(opens, 0);
    EXPECT_TRUE(viewer->redraws.empty());
}

TEST_F(OpenSelectionTest, WithoutTheOpenCommandItOnlyRedraws) {
    ViewerCommandHooks::SetOpenHook(nullptr);
    test::SyslogCapture syslog;
    TOpenSelection task(viewer);
    task.Run();
    EXPECT_TRUE(syslog.Contains(QStringLiteral("ViewerOFI_Open: not available")));
    EXPECT_EQ(viewer->redraws, std::vector<bool>{true});
}

} // namespace
} // namespace kavio
