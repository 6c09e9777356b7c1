// A picture read on a worker for a window that shows before it comes: it
// comes on the main thread, to the listeners whose receivers still live; a
// read that fails comes as nil and leaves a log line.
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/threads/PictureFromWorker.h"
#include "runtime/RuntimeException.h"
#include "support/SyslogCapture.h"
#include "support/TestSupport.h"

#include <QtCore/QObject>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace kavio::test {
namespace {

TEST(PictureFromWorker, ComesOnTheMainThreadToTheListenersStillThere) {
    const Picture made = PictureObject::Create(3, 2);
    std::thread::id readOn;
    const PictureLaterRef later = PictureFromWorker(QStringLiteral("PictureFromWorkerTest"), [&readOn, made] {
        readOn = std::this_thread::get_id();
        return made;
    });
    EXPECT_FALSE(later->Came()) << "it comes at a later turn of the event loop";
    QObject kept;
    auto gone = std::make_unique<QObject>();
    std::vector<std::string> heard;
    later->WhenCame(&kept, [&](const Picture& picture) {
        EXPECT_TRUE(MainThreadCallbackExecutor::IsMainThread());
        heard.push_back(picture == made ? "kept" : "another picture");
    });
    later->WhenCame(gone.get(), [&](const Picture&) { heard.push_back("gone"); });
    gone.reset();

    ASSERT_TRUE(WaitForPicture(later));
    EXPECT_EQ(later->Get(), made);
    EXPECT_NE(readOn, std::this_thread::get_id()) << "read on a worker";
    EXPECT_EQ(heard, std::vector<std::string>{"kept"});
    later->WhenCame(&kept, [&](const Picture&) { heard.push_back("once come"); });
    EXPECT_EQ(heard, (std::vector<std::string>{"kept", "once come"})) << "a listener added later runs at once";
}

TEST(PictureFromWorker, AReadThatFailsComesAsNilAndIsLogged) {
    SyslogCapture log;
    const PictureLaterRef later = PictureFromWorker(QStringLiteral("PictureFromWorkerTest"), []() -> Picture {
        throw RuntimeException(QStringLiteral("no picture here"));
    });
    ASSERT_TRUE(WaitForPicture(later));
    EXPECT_TRUE(later->Came());
    EXPECT_EQ(later->Get(), nullptr);
    EXPECT_TRUE(log.Contains(QStringLiteral("PictureFromWorkerTest")));
}

} // namespace
} // namespace kavio::test
