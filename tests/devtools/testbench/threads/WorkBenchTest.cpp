// The background-work bench: a worker thread asks through the main thread
// and shows the answer; the button returns at once, a second press while
// the thread runs is ignored, and a window closed during the question ends
// the thread without a second box.
#include "devtools/testbench/WinDebugSandBox_Work.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "support/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace kavio {
namespace {

class WorkBenchTest : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_TRUE(test::WaitUntil([] { return WinDebugSandBox_Work::RunningThreads() == 0; }, 10000));
        delete WinDebugSandBox_Work::Instance();
    }
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope{prompter};
};

TEST_F(WorkBenchTest, TheThreadAsksOnTheMainThreadAndShowsThePressedCaption) {
    WinDebugSandBox_Work* window = WinDebugSandBox_Work::Shared();
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("work"));
    EXPECT_EQ(window->PushButton1()->text(), QStringLiteral("Msgbox from Thread"));

    struct Case {
        MessageButton pressed;
        const char* shown;
    };
    // The same window runs the whole sequence again after each run.
    const Case cases[] = {
        {MessageButton::Alternate, "Your answer is Banana"},
        {MessageButton::Cancel, "Your answer is Orange"},
        {MessageButton::Action, "Your answer is Apple"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const size_t before = prompter->Messages().size();
        bool questionOnMainThread = false;
        prompter->AnswerMessage([&](const MessageRequest&) {
            questionOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            // Pressing again while the thread waits for this answer starts nothing.
            window->PushButton1()->click();
            EXPECT_EQ(WinDebugSandBox_Work::RunningThreads(), 1);
            return c.pressed;
        });
        prompter->AnswerMessage(MessageButton::Action);
        window->PushButton1()->click();
        // The press returned before the question was put up.
        EXPECT_EQ(prompter->Messages().size(), before);
        EXPECT_TRUE(window->IsThreadRunning());
        ASSERT_TRUE(test::WaitUntil([&] { return !window->IsThreadRunning(); }, 10000));

        const std::vector<MessageRequest> asked = prompter->Messages();
        ASSERT_EQ(asked.size(), before + 2);
        const MessageRequest& question = asked[before];
        EXPECT_EQ(question.message, QStringLiteral("Select what you favorite the most :"));
        EXPECT_TRUE(question.explanation.isEmpty());
        EXPECT_EQ(question.action, QStringLiteral("Apple"));
        EXPECT_EQ(question.cancel, QStringLiteral("Orange"));
        EXPECT_EQ(question.alternate, QStringLiteral("Banana"));
        EXPECT_EQ(question.kind, 1);
        EXPECT_TRUE(questionOnMainThread);
        EXPECT_EQ(asked[before + 1].message, QString::fromUtf8(c.shown));
        EXPECT_EQ(asked[before + 1].action, QStringLiteral("OK"));
    }
    EXPECT_EQ(prompter->Unanswered(), 0);
}

TEST_F(WorkBenchTest, ClosingTheWindowDuringTheQuestionEndsTheThreadWithoutASecondBox) {
    WinDebugSandBox_Work* window = WinDebugSandBox_Work::Shared();
    window->show();
    prompter->AnswerMessage([&](const MessageRequest&) {
        window->close();
        return MessageButton::Alternate;
    });
    window->PushButton1()->click();
    ASSERT_TRUE(test::WaitUntil([] { return WinDebugSandBox_Work::RunningThreads() == 0; }, 10000));
    // Let the closed window go, and anything the thread might still have posted run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(WinDebugSandBox_Work::Instance(), nullptr);
    EXPECT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Unanswered(), 0);
}

} // namespace
} // namespace kavio
