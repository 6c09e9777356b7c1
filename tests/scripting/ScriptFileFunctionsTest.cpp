// A script's file functions on the main thread ask the disk on a worker of
// their own while the script waits with the program answering: a script
// reading through a link makes no call on the main thread, and on a disk
// that does not answer the windows go on, the user's input stays held back
// and the script's stops (Escape, a stop control, its time budget) end it
// where it waits.
#include "ScriptingFixture.h"

#include "messages/MC.h"
#include "scripting/ScriptRuns.h"
#include "scripting/ScriptYield.h"
#include "support/MainThreadFsCalls.h"
#include "support/SlowMount.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <chrono>
#include <unistd.h>

namespace kavio::test {
namespace {

using ScriptFileFunctions = ScriptingTest;

TEST_F(ScriptFileFunctions, AScriptReadingAFileAsksItsDiskNothingOnTheMainThread) {
    if (!FsGuardWatching()) GTEST_SKIP() << "the program runs without the main thread's file-system guard";
    const QTemporaryDir dir;
    ASSERT_TRUE(WriteAll(dir.filePath(QStringLiteral("a.txt")), "text of a"));
    ASSERT_EQ(::symlink("a.txt", QFile::encodeName(dir.filePath(QStringLiteral("link.txt"))).constData()), 0);
    ScriptRunResult run;
    const std::vector<FsCall> calls = MainThreadFsCalls([&] {
        run = RunScript(QStringLiteral("Print KS_OpenTextFile(\"link.txt\") + \"|\" + KS_GetFolderItem(\"link.txt\") + "
                                       "\"|\" + KS_OpenTextFile(\"missing.txt\")"),
                        QString(), FolderItem(dir.path()));
    });
    std::vector<FsCall> onTheFiles;
    for (const FsCall& c : calls)
        if (QString::fromStdString(c.path).startsWith(dir.path())) onTheFiles.push_back(c);
    EXPECT_TRUE(onTheFiles.empty()) << Describe(onTheFiles);
    EXPECT_FALSE(run.failed);
    EXPECT_EQ(run.result, QStringLiteral("text of a|") + dir.filePath(QStringLiteral("a.txt")) + QStringLiteral("|"));
}

// A button that counts its clicks, shown.
struct Clicks {
    Clicks() {
        QObject::connect(&button, &QPushButton::clicked, [this] { ++count; });
        button.show();
    }
    QPushButton button;
    int count = 0;
};

TEST_F(ScriptFileFunctions, OnAHungDiskTheProgramAnswersAndTheScriptsStopsEndIt) {
    SlowMount disk(SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    ASSERT_TRUE(WriteAll(disk.Source() + QStringLiteral("/a.txt"), "text of a"));
    enum class End { Escape, StopButton, Budget };
    const struct {
        const char* what;
        End end;
        std::chrono::milliseconds budget; // 0: none
    } cases[] = {
        {"Escape", End::Escape, std::chrono::milliseconds(0)},
        {"a stop control (the console's Stop)", End::StopButton, std::chrono::milliseconds(0)},
        {"the time budget", End::Budget, std::chrono::milliseconds(2000)},
    };
    size_t boxes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        disk.Hang();
        SlowMountWatchdog watchdog(disk, std::chrono::seconds(10));
        Clicks other;
        QPushButton stop;
        QObject::connect(&stop, &QPushButton::clicked, [] { ScriptRuns::StopMainThreadRuns(); });
        ScriptYield::SetStopControl(&stop, true);
        stop.show();
        int ticks = 0, clicksMeanwhile = -1;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // The program's timers run while the script waits.
            if (++ticks != 3) return;
            QTest::mouseClick(&other.button, Qt::LeftButton);
            clicksMeanwhile = other.count;
            if (c.end == End::Escape) QTest::keyClick(&other.button, Qt::Key_Escape);
            if (c.end == End::StopButton) QTest::mouseClick(&stop, Qt::LeftButton);
        });
        timer.start(10);
        KavioZBScript runner;
        runner.SetTimeBudget(c.budget);
        runner.SetSource(QStringLiteral("Dim s As String\rs = KS_OpenTextFile(\"%1\")\rPrint \"read\"")
                             .arg(disk.FilePath(QStringLiteral("a.txt"))));
        runner.Run();
        timer.stop();
        EXPECT_TRUE(watchdog.Returned()) << "the script waited for the disk on the main thread";
        EXPECT_GE(ticks, 3);
        EXPECT_EQ(clicksMeanwhile, 0) << "the user's input reached a window while the script waited";
        EXPECT_TRUE(runner.Failed());
        EXPECT_TRUE(runner.GetResult().isEmpty()) << "the script went on";
        const size_t boxesBefore = boxes;
        boxes = prompter->Messages().size();
        if (c.end != End::Budget) {
            EXPECT_TRUE(runner.Stopped());
            EXPECT_EQ(boxes, boxesBefore) << "a stop shows no box";
        } else {
            EXPECT_FALSE(runner.Stopped());
            ASSERT_EQ(boxes, boxesBefore + 1);
            EXPECT_TRUE(prompter->Messages().back().message.contains(
                MC::FillMsg(MC::Msg_Script_TimeBudgetOver(), QStringLiteral("2"))))
                << prompter->Messages().back().message.toStdString();
        }
        disk.Release();
    }
}

} // namespace
} // namespace kavio::test
