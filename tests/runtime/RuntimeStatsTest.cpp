// The runtime's statistics: counted classes on many threads, the main
// thread's QObjects by class, the memory in use, and the one window per
// class that ImplicitInstance keeps.
#include "runtime/CountedObject.h"
#include "runtime/ImplicitInstance.h"
#include "runtime/RuntimeStats.h"

#include <QtCore/QThread>
#include <QtCore/QTimeLine>
#include <QtWidgets/QWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace kavio {
namespace {

// Counted through its private base alone: making, copying and destroying objects move the number
// with no code here. The tests look the class up as "StatsCounted", without its namespace, so a
// rename must change those strings too.
struct StatsCounted : private CountedObject<StatsCounted> {
    int payload = 0;
};
struct StatsCountedOther : private CountedObject<StatsCountedOther> {};

// A class missing from the list reads as 0, so a check for 0 holds whether the class is listed
// with none or not listed. A misspelt name also reads as 0.
int64_t CountOf(const std::vector<RuntimeStats::ClassCount>& classes, const QString& name) {
    for (const auto& c : classes)
        if (c.name == name) return c.count;
    return 0;
}

TEST(RuntimeStats, CountedClassesGoUpAndDownByTheirOwnName) {
    const int64_t before = RuntimeStats::ObjectCount();
    {
        std::vector<StatsCounted> made(1000);
        auto other = std::make_unique<StatsCountedOther>();
        const auto classes = RuntimeStats::CountedClasses();
        EXPECT_EQ(CountOf(classes, "StatsCounted"), 1000);
        EXPECT_EQ(CountOf(classes, "StatsCountedOther"), 1);
        // Compared as a difference, since other counted objects may already exist: 1000 in the
        // vector and 1 behind the pointer.
        EXPECT_EQ(RuntimeStats::ObjectCount() - before, 1001);
        std::vector<StatsCounted> copies = made; // copies count too
        EXPECT_EQ(CountOf(RuntimeStats::CountedClasses(), "StatsCounted"), 2000);
    }
    // The inner braces have ended, so the vector, its copies and the single object are all
    // destroyed before this reading.
    EXPECT_EQ(CountOf(RuntimeStats::CountedClasses(), "StatsCounted"), 0);
    EXPECT_EQ(RuntimeStats::ObjectCount(), before);
}

TEST(RuntimeStats, CountsComeBackAfterThreadsMakeAndDropObjectsWhileRead) {
    constexpr int kThreads = 8;
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    // Objects made on the workers and dropped here, and the reverse.
    std::vector<std::vector<std::unique_ptr<StatsCounted>>> handedOver(kThreads);
    auto madeHere = std::make_shared<std::vector<std::unique_ptr<StatsCounted>>>();
    for (int i = 0; i < 800; ++i) madeHere->push_back(std::make_unique<StatsCounted>());
    for (int t = 0; t < kThreads; ++t) {
        std::vector<std::unique_ptr<StatsCounted>> mine;
        // Each worker takes its own hundred: worker 0 gets elements 0 to 99, worker 7 gets 700 to
        // 799. The moves leave null pointers in madeHere, so it keeps none of the objects alive.
        for (int i = 0; i < 100; ++i) mine.push_back(std::move((*madeHere)[size_t(t * 100 + i)]));
        // Workers share handedOver without a lock because it has its full size before they start
        // and each touches only element t.
        threads.emplace_back([&handedOver, t, mine = std::move(mine)]() mutable {
            for (int round = 0; round < 50; ++round) {
                std::vector<StatsCounted> burst(200);
                burst.clear();
            }
            mine.clear(); // made on the main thread, dropped here
            for (int i = 0; i < 300; ++i) handedOver[size_t(t)].push_back(std::make_unique<StatsCounted>());
        });
    }
    int64_t highest = 0;
    std::thread reader([&] {
        while (!done.load()) highest = std::max(highest, CountOf(RuntimeStats::CountedClasses(), "StatsCounted"));
    });
    // The workers are joined before done is set, so the reader runs as long as they do. The plain
    // variable highest is read here only after the reader is joined.
    for (std::thread& t : threads) t.join();
    done = true;
    reader.join();
    // The limit is 4800: the 800 made first, plus 200 in a burst and 300 handed over for each of 8
    // workers. Missing drops while adding up would push a reading past it.
    EXPECT_LE(highest, 800 + kThreads * 500);
    // Each worker's bursts and its hundred received objects are gone; its 300 handed over live on,
    // 2400 in all. They must still count although the threads that made them have ended.
    EXPECT_EQ(CountOf(RuntimeStats::CountedClasses(), "StatsCounted"), kThreads * 300) << "the ended threads' share";
    handedOver.clear();
    EXPECT_EQ(CountOf(RuntimeStats::CountedClasses(), "StatsCounted"), 0);
}

TEST(RuntimeStats, TheMainThreadsObjectsCountByClassFromTheHooksOn) {
    ASSERT_TRUE(RuntimeStats::InstallObjectHooks());
    auto a = std::make_unique<QTimeLine>();
    auto b = std::make_unique<QTimeLine>();
    EXPECT_EQ(CountOf(RuntimeStats::LiveClasses(), "QTimeLine"), 2);
    // Made on another thread: that thread's, not counted.
    std::unique_ptr<QTimeLine> elsewhere;
    // Joined at once, so the object outlives its thread and still belongs to that thread when the
    // next count is taken.
    std::thread([&] { elsewhere = std::make_unique<QTimeLine>(); }).join();
    EXPECT_EQ(CountOf(RuntimeStats::LiveClasses(), "QTimeLine"), 2);
    const int64_t total = RuntimeStats::ObjectCount();
    b.reset();
    EXPECT_EQ(CountOf(RuntimeStats::LiveClasses(), "QTimeLine"), 1);
    EXPECT_EQ(RuntimeStats::ObjectCount(), total - 1);
    elsewhere.reset();
}

TEST(RuntimeStats, MemoryInUseFollowsAllocations) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    EXPECT_EQ(RuntimeStats::MemoryInUse(), 0u) << "not the allocator it counts";
#else
    const uint64_t before = RuntimeStats::MemoryInUse();
    // 16 MiB, left uninitialised. The check below asks for a rise of only 15 MiB, so small blocks
    // freed meanwhile do not fail it.
    auto block = std::make_unique_for_overwrite<char[]>(16u << 20);
    block[0] = 1;
    EXPECT_GE(RuntimeStats::MemoryInUse(), before + (15u << 20));
#endif
    // Replaces both sources, memory and class counts, with fixed answers. The object count is then
    // the sum over the listed classes, 2 + 3 = 5.
    RuntimeStats::ScopedSource fake{{[] { return uint64_t(42); }, [] {
                                         return std::vector<RuntimeStats::ClassCount>{{"A", 2}, {"B", 3}};
                                     }}};
    EXPECT_EQ(RuntimeStats::MemoryInUse(), 42u);
    EXPECT_EQ(RuntimeStats::ObjectCount(), 5);
}

// A type of its own gives the template an instance that no real window class shares.
struct StatsWindow : QWidget {};

TEST(ImplicitInstance, OneWindowUntilClosedThenAFreshOne) {
    EXPECT_EQ(ImplicitInstance<StatsWindow>::Open(), nullptr);
    StatsWindow* first = ImplicitInstance<StatsWindow>::Get();
    EXPECT_EQ(ImplicitInstance<StatsWindow>::Get(), first);
    EXPECT_TRUE(first->testAttribute(Qt::WA_DeleteOnClose));
    first->show();
    // With WA_DeleteOnClose, Qt only schedules the deletion, and no event loop runs here to carry
    // it out. The first window therefore still occupies its address, so the second cannot get the
    // same pointer by chance.
    first->close();
    EXPECT_EQ(ImplicitInstance<StatsWindow>::Open(), nullptr) << "closed counts as gone before Qt deletes it";
    StatsWindow* second = ImplicitInstance<StatsWindow>::Get();
    EXPECT_NE(second, first);
    // Deleted without being closed: the kept pointer must be cleared on this path as well.
    delete second;
    EXPECT_EQ(ImplicitInstance<StatsWindow>::Open(), nullptr);
}

} // namespace
} // namespace kavio
