// Graphics scripts on workers (plug-in tasks) beside the main thread: each
// thread's target picture and hand-over entry are its own, and a test window
// is refused off the main thread.
#include "../ScriptingFixture.h"

#include "scripting/KSGraphicsContext.h"
#include "scripting/KavioScriptMng.h"

#include <thread>
#include <vector>

namespace kavio::test {
namespace {

using GraphicsWorker = ScriptingTest;

// Three workers run at once, each with a picture and a colour of its own, while the main thread's
// picture waits in the store under the hand-over key. A mix-up shows as a wrong colour, a wrong
// width or a drawn-on main picture.
TEST_F(GraphicsWorker, EachThreadDrawsOnItsOwnPictureAndSeesNoOtherHandOver) {
    const QString key = QString::fromLatin1(KavioScriptMng::kGraphicsHandOverKey);
    Picture mainPicture = PictureObject::Create(4, 4);
    KavioScriptMng::SetPref(key, Variant(ObjectRef(mainPicture)));
    std::vector<Picture> pictures;
    for (int i = 0; i < 3; ++i) pictures.push_back(PictureObject::Create(16, 16));
    std::vector<ScriptRunResult> results(pictures.size());
    // Starts at 1, so a worker that never got to write its answer fails the check too.
    std::vector<char> sawHandOver(pictures.size(), 1); // one byte each: the threads write apart
    std::vector<std::thread> workers;
    for (size_t i = 0; i < pictures.size(); ++i) {
        workers.emplace_back([&, i] {
            sawHandOver[i] = char(!KavioScriptMng::GetPref(key).IsNil());
            const KavioScriptMng::ScopedTargetPicture target(pictures[i]);
            // The nested graphics run draws on this worker's picture.
            results[i] = RunScript(QStringLiteral("Print KS_RunScript(\"ForeColor = RGB(%1,0,0)\" + Chr(13) + "
                                                  "\"FillRect 0,0,16,16\" + Chr(13) + \"Print Str(Width)\")")
                                       .arg(40 * (i + 1)),
                                   QStringLiteral("Graphics"));
        });
    }
    // Joined before anything is read: the results and pictures belong to the workers until then.
    for (std::thread& t : workers) t.join();
    for (size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_FALSE(sawHandOver[i]);
        EXPECT_FALSE(results[i].failed);
        // The nested run prints its Width and the outer script prints that text again; 16 is the
        // worker's picture, 4 would be the main one.
        EXPECT_EQ(results[i].result, QStringLiteral("16"));
        // The red values are 40, 80 and 120.
        EXPECT_EQ(pictures[i]->Image().pixel(8, 8), qRgb(40 * int(i + 1), 0, 0));
    }
    EXPECT_EQ(KavioScriptMng::GetPref(key).ObjectValue(), mainPicture);
    // Clears the entry so the picture doesn't stay in the store after this test.
    KavioScriptMng::SetPref(key, Variant());
    EXPECT_EQ(mainPicture->Image().pixel(0, 0), qRgb(255, 255, 255));
}

// The run has a target picture, so drawing would be possible; the call that opens a window is what
// ends it, with the output printed before it kept and the line after it never reached.
TEST_F(GraphicsWorker, ATestWindowIsRefusedOffTheMainThread) {
    ScriptRunResult run;
    std::thread worker([&] {
        const KavioScriptMng::ScopedTargetPicture target(PictureObject::Create(4, 4));
        run = RunScript(QStringLiteral("Print \"before\"\rGraphics_OpenTestWindow\rPrint \"after\""), QStringLiteral("Graphics"));
    });
    worker.join();
    EXPECT_TRUE(run.failed);
    EXPECT_EQ(run.result, QStringLiteral("before"));
    // The worker only posts its report; the message appears when the main thread works off its
    // queue.
    MainThreadCallbackExecutor::ProcessPending();
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_TRUE(prompter->Messages()[0].message.endsWith(
        QStringLiteral("Graphics_OpenTestWindow: a user-interface function runs on the main thread only")));
}

} // namespace
} // namespace kavio::test
