// BlockingList and the task queue: priority order, list operations, and
// changes from many threads at once.
#include "TaskTestUtil.h"

#include "tasks/BlockingList.h"

#include <gtest/gtest.h>
#include <thread>

namespace kavio {
namespace {

// Fills lists with probe tasks whose names or priorities tell where they belong, then empties them
// and compares what comes out. TaskList keeps the highest priority in front and arrival order
// among equals, whereas BlockingList is filled and emptied at both ends and removes by identity.
// The last test adds from eight threads while two others take, and checks the remainder only after
// all are joined.
std::shared_ptr<test::ProbeTask> WithPriority(const QString& name, int priority) {
    auto task = test::NewProbe(name);
    task->SetTaskPriority(priority);
    return task;
}

// Empties the list as it reads it: NextTask removes each task and answers null at the end, which
// stops the loop.
QStringList Drain(TaskList& list) {
    QStringList names;
    while (TaskRef task = list.NextTask()) names << task->TaskName();
    return names;
}

TEST(TaskList, HigherPriorityFirstAndFirstInFirstOutAmongEquals) {
    TaskList list;
    list.AddTask(WithPriority("5a", 5));
    list.AddTask(WithPriority("1", 1));
    list.AddTask(nullptr);
    list.AddTask(WithPriority("5b", 5));
    list.AddTask(WithPriority("9", 9));
    // The null task left no entry; it would have ended Drain early.
    EXPECT_EQ(Drain(list), QStringList({"9", "5a", "5b", "1"}));

    list.AddTask(WithPriority("3old", 3));
    // Tasks added together are placed one by one by priority: "3new" comes last in the call but
    // goes ahead of both zeros, and stays behind "3old", which was there first.
    list.AddTasks({WithPriority("0a", 0), WithPriority("0b", 0), WithPriority("3new", 3)});
    EXPECT_EQ(Drain(list), QStringList({"3old", "3new", "0a", "0b"}));
}

TEST(BlockingList, TakingFromAnEmptyListAnswersNothing) {
    TaskList list;
    EXPECT_EQ(list.Shift(), nullptr);
    EXPECT_EQ(list.Pop(), nullptr);
    EXPECT_EQ(list.NextTask(), nullptr);
    EXPECT_EQ(list.Length(), 0);
}

TEST(BlockingList, EndsRemoveByIdentityAndCloneAndClear) {
    BlockingList<Object> list;
    auto a = test::NewProbe("a"), b = test::NewProbe("b"), c = test::NewProbe("c");
    list.Push(a);
    list.Append(b);
    list.Unshift(c); // c a b
    list.Push(a);    // c a b a
    EXPECT_EQ(list.Length(), 4);

    EXPECT_EQ(list.Remove(test::NewProbe("a")), nullptr); // an equal but other object
    EXPECT_EQ(list.Length(), 4);
    EXPECT_EQ(list.Remove(a), a); // the first occurrence only: c b a
    EXPECT_EQ(list.Items(), (std::vector<ObjectRef>{c, b, a}));

    auto clone = list.Clone();
    EXPECT_EQ(clone->Items(), list.Items());
    // Hands the content over to a new list and leaves this one empty, whereas Clone leaves its
    // source as it was.
    auto moved = list.CloneAndClear();
    EXPECT_EQ(moved->Items(), (std::vector<ObjectRef>{c, b, a}));
    EXPECT_EQ(list.Length(), 0);

    EXPECT_EQ(moved->Pop(), a);
    EXPECT_EQ(moved->Shift(), c);
    moved->Clear();
    EXPECT_EQ(moved->Length(), 0);
}

TEST(TaskList, KeepsItsOrderWhileManyThreadsAddAndTake) {
    TaskList list;
    constexpr int threads = 8, perThread = 300;
    std::atomic<int> taken{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&list, t] {
            for (int i = 0; i < perThread; ++i) {
                if (i % 3 == 0) {
                    list.AddTasks({WithPriority(QString::number(t), i % 7), WithPriority(QString::number(t), 2)});
                } else {
                    list.AddTask(WithPriority(QString::number(t), i % 5));
                }
            }
        });
    }
    for (int t = 0; t < 2; ++t) {
        workers.emplace_back([&list, &taken] {
            for (int i = 0; i < 200; ++i) {
                // A taker may find the list empty, so only the tasks it really got are counted.
                if (list.NextTask()) taken.fetch_add(1);
            }
        });
    }
    for (auto& w : workers) w.join();

    // What is left is in non-increasing priority.
    int last = 1000, left = 0;
    while (TaskRef task = list.NextTask()) {
        EXPECT_LE(task->TaskPriority(), last);
        last = task->TaskPriority();
        ++left;
    }
    // Per thread, 100 of the 300 rounds add two tasks and 200 add one, which makes 400, or 3200
    // for eight threads. perThread must stay divisible by 3, or the division no longer matches the
    // rounds with i % 3 == 0.
    const int added = threads * (perThread / 3 * 2 + (perThread - perThread / 3));
    EXPECT_EQ(left + taken.load(), added);
}

} // namespace
} // namespace kavio
