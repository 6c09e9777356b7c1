// A manager still working when the program ends is stopped before static
// objects go: its task is asked to cancel and its worker joined while the
// QApplication is destroyed. Checked in a child run of this test program,
// whose output tells the order of events.
#include "TaskTestUtil.h"
#include "support/TestSupport.h"
#include "tasks/TaskMng.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

namespace kavio {
namespace {

constexpr char kChildVariable[] = "KAVIO_TASK_EXIT_CHILD";

// Prints when static objects are destroyed: the worker must be done by then.
struct StaticsWitness {
    ~StaticsWitness() {
        std::fputs("statics destroyed\n", stdout);
        std::fflush(stdout);
    }
};

TEST(TaskMngExitChild, LeavesATaskRunningAtExit) {
    if (qEnvironmentVariableIsEmpty(kChildVariable)) GTEST_SKIP() << "only run as the parent's child";
    static StaticsWitness witness;
    static std::shared_ptr<TaskMng> manager = TaskMng::Create(1, 5);
    auto started = std::make_shared<test::Gate>();
    manager->AddTask(std::make_shared<test::ProbeTask>(QStringLiteral("endless"), [started](test::ProbeTask& task,
                                                                                        const Variant&) {
        started->Open();
        while (!task.IsCanceled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Slow to finish: without the stop at exit, static destruction runs meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::fputs("task ended\n", stdout);
        std::fflush(stdout);
        return Variant();
    }));
    started->Wait();
    manager->AddTask(std::make_shared<test::ProbeTask>(QStringLiteral("queued")));
}

TEST(TaskMngExit, ARunningTaskIsCancelledAndJoinedBeforeStaticsGo) {
    QProcess child;
    QProcessEnvironment environment = test::ChildTestEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TaskMngExitChild.LeavesATaskRunningAtExit")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    const qsizetype ended = output.indexOf(QStringLiteral("task ended"));
    const qsizetype statics = output.indexOf(QStringLiteral("statics destroyed"));
    ASSERT_GE(ended, 0) << output.toStdString();
    EXPECT_LT(ended, statics) << output.toStdString();
}

TEST(TaskMngExitChild, LeavesATaskHeldByADiskAtExit) {
    if (qEnvironmentVariableIsEmpty(kChildVariable)) GTEST_SKIP() << "only run as the parent's child";
    static StaticsWitness witness;
    static std::shared_ptr<TaskMng> manager = TaskMng::Create(1, 5);
    auto started = std::make_shared<test::Gate>();
    // Held as by a read that a disk never answers: it does not see the
    // cancel, and never ends while the program runs.
    manager->AddTask(std::make_shared<test::ProbeTask>(QStringLiteral("held"), [started](test::ProbeTask&,
                                                                                    const Variant&) {
        started->Open();
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        return Variant();
    }));
    started->Wait();
}

// The quit waits for no task a disk holds: after a short wait the worker is
// let go, and the program ends.
TEST(TaskMngExit, ATaskThatDoesNotEndDoesNotHoldTheQuit) {
    QProcess child;
    QProcessEnvironment environment = test::ChildTestEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TaskMngExitChild.LeavesATaskHeldByADiskAtExit")});
    const bool ended = child.waitForFinished(20000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    ASSERT_TRUE(ended) << "the quit waited for the held task: " << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_GE(output.indexOf(QStringLiteral("statics destroyed")), 0) << output.toStdString();
}

} // namespace
} // namespace kavio
