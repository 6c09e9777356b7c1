// Quit locks: counted exactly while lockers live, from any number of threads.
#include "tasks/AppQuitLocker.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace kavio {
namespace {

TEST(AppQuitLocker, CountsLiveLockersWhateverTheOrderTheyGoIn) {
    AppQuitLocker::Init();
    AppQuitLocker::Init();
    // The count is shared by the whole process, so other lockers may already be alive; the checks
    // compare against this starting value, not against zero.
    const int base = AppQuitLocker::Count();
    auto a = AppQuitLocker::Create();
    auto b = std::make_shared<AppQuitLocker>("thumbnail");
    EXPECT_EQ(b->Name(), QStringLiteral("thumbnail"));
    EXPECT_EQ(AppQuitLocker::Count(), base + 2);
    a.reset();
    EXPECT_EQ(AppQuitLocker::Count(), base + 1);
    b.reset();
    EXPECT_EQ(AppQuitLocker::Count(), base);
}

TEST(AppQuitLocker, ExactUnderManyThreads) {
    const int base = AppQuitLocker::Count();
    constexpr int threads = 16, rounds = 2000;
    // Sized before the threads start, so each thread writes only its own element and the vector
    // never reallocates; no lock is needed.
    std::vector<std::shared_ptr<AppQuitLocker>> held(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&held, t] {
            for (int i = 0; i < rounds; ++i) {
                // Released at the end of each round, so the 16 × 2000 short-lived lockers must
                // cancel out exactly; one lost update would shift the final count.
                auto locker = AppQuitLocker::Create();
                if (i % 7 == 0) std::this_thread::yield();
            }
            held[size_t(t)] = AppQuitLocker::Create(); // one stays alive per thread
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(AppQuitLocker::Count(), base + threads);
    held.clear();
    EXPECT_EQ(AppQuitLocker::Count(), base);
}

} // namespace
} // namespace kavio
