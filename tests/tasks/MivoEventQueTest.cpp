// Named one-shot events: order, one run per registration, registering again
// inside a listener, removal by identity, raising listeners, many threads.
#include "tasks/MivoEventQue.h"

#include <gtest/gtest.h>
#include <thread>

namespace kavio {
namespace {

TEST(MivoEventQue, FiringRunsEachRegistrationOnceInOrderAndForgetsThem) {
    MivoEventQue que;
    QStringList ran;
    auto a = MivoEventQue::NewListener([&ran] { ran << "a"; });
    auto b = MivoEventQue::NewListener([&ran] { ran << "b"; });
    que.Fire("Nobody");
    EXPECT_EQ(que.ListenerCount("Nobody"), 0);

    que.AddEventListener(a, "ContentsChanged");
    que.AddEventListener(b, "ContentsChanged");
    que.AddEventListener(a, "ContentsChanged"); // twice: runs twice
    que.AddEventListener(a, "Other");
    // An empty listener must be ignored: the firing below expects just the three real entries, in
    // the order they were added.
    que.AddEventListener(EventListenerRef(), "ContentsChanged");
    que.Fire("contentschanged"); // names ignore letter case
    EXPECT_EQ(ran, QStringList({"a", "b", "a"}));
    que.Fire("ContentsChanged");
    EXPECT_EQ(ran.size(), 3); // one-shot
    EXPECT_EQ(que.ListenerCount("Other"), 1); // other names keep theirs
}

TEST(MivoEventQue, AListenerRegisteringAgainRunsAtTheNextFiringOnly) {
    MivoEventQue que;
    int runs = 0;
    // Declared before it is assigned because the lambda captures it by reference to register
    // itself again; that capture also holds no ownership, so the listener does not keep itself
    // alive.
    EventListenerRef self;
    self = MivoEventQue::NewListener([&] {
        ++runs;
        // Added while "E" is being fired: it must wait for the next firing, so runs goes to 1 and
        // then 2, where running it in the same pass would loop without end.
        que.AddEventListener(self, "E");
        que.Fire("Unrelated"); // firing from inside a listener does not deadlock
    });
    que.AddEventListener(self, "E");
    que.Fire("E");
    EXPECT_EQ(runs, 1);
    que.Fire("E");
    EXPECT_EQ(runs, 2);
    self.reset();
}

TEST(MivoEventQue, RemovesByIdentityTheFirstRegistrationOnly) {
    MivoEventQue que;
    int runs = 0;
    auto a = MivoEventQue::NewListener([&runs] { ++runs; });
    // Same body as a but a separate object, so removing it must find nothing even though a is
    // registered under that name.
    auto lookalike = MivoEventQue::NewListener([&runs] { ++runs; });
    EXPECT_EQ(que.RemoveEventListener(a, "E"), nullptr);
    que.AddEventListener(a, "E");
    que.AddEventListener(a, "E");
    EXPECT_EQ(que.RemoveEventListener(lookalike, "E"), nullptr);
    EXPECT_EQ(que.RemoveEventListener(a, "E"), a);
    // Two registrations less the one removed leave one, which the firing then runs.
    EXPECT_EQ(que.ListenerCount("E"), 1);
    que.Fire("E");
    EXPECT_EQ(runs, 1);
}

TEST(MivoEventQue, ARaisingListenerDoesNotStopTheOthers) {
    MivoEventQue que;
    QStringList ran;
    que.AddEventListener(MivoEventQue::NewListener([&ran] { ran << "first"; }), "E");
    que.AddEventListener(MivoEventQue::NewListener([] { throw std::runtime_error("listener fails"); }), "E");
    que.AddEventListener(MivoEventQue::NewListener([&ran] { ran << "last"; }), "E");
    // Fire has to swallow the exception itself, so the caller sees nothing and the listener after
    // the throwing one still runs.
    EXPECT_NO_THROW(que.Fire("E"));
    EXPECT_EQ(ran, QStringList({"first", "last"}));
}

TEST(MivoEventQue, EveryRegistrationFromManyThreadsRunsExactlyOnce) {
    MivoEventQue que;
    std::atomic<int> runs{0};
    std::atomic<bool> done{false};
    constexpr int threads = 6, perThread = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                // Both spellings feed one list, since names ignore letter case, while the other
                // thread keeps emptying that list.
                que.AddEventListener(MivoEventQue::NewListener([&runs] { runs.fetch_add(1); }),
                                     i % 2 ? "Loaded" : "loaded");
            }
        });
    }
    std::thread firer([&] {
        while (!done.load()) que.Fire("LOADED");
    });
    for (auto& w : workers) w.join();
    // Set only after the workers are joined, and before joining the firing thread, whose loop
    // would otherwise never end.
    done = true;
    firer.join();
    // Picks up registrations added after the firing thread's last pass; the total must then be 6 ×
    // 500 = 3000, less if one was lost and more if one ran twice.
    que.Fire("Loaded");
    EXPECT_EQ(runs.load(), threads * perThread);
}

} // namespace
} // namespace kavio
