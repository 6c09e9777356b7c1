/*
 * Checks the bridge that makes a blocking call out of a thumbnail library's callbacks.
 * KavioGCDFire gives the library a request with an id and waits until KavioGCPGlobalCallback
 * brings an image for that id or the time limit passes. ManualLibrary lets a test choose when, in
 * what order and from which thread the answers come. KavioGCDFire is therefore called on threads
 * of its own, while other threads answer. Several cases end by checking that the bridge's tables
 * and the quit lock are back to zero.
 */
#include "model/previews/KavioGCDMng.h"

#include "../ModelTestUtil.h"
#include "runtime/RuntimeException.h"
#include "tasks/AppQuitLocker.h"

#include <condition_variable>
#include <deque>
#include <thread>

using namespace kavio;

namespace {

// A library whose callbacks the test sends by hand, from any thread.
class ManualLibrary : public KavioGCDMng::ThumbnailLibrary {
public:
    // What a test needs to answer later: the id leads back to the waiting thread, and path, which
    // is only the item's name, often serves as the colour of the answer.
    struct Request {
        QString path;
        int width, height;
        int64_t id;
    };
    // Call back inside the request itself, before the bridge waits.
    bool answerAtOnce = false;

    // Either answers before returning, or queues the request and returns, which leaves the caller
    // waiting until a test calls back.
    void bgQLThumbnailImageCreateWithCb(const FolderItem& file, int width, int height, int64_t id) override {
        const QString path = file.Name(); // the colour to answer with
        // The flag is read without the lock, so a test sets it before starting a thread.
        if (answerAtOnce) {
            KavioGCDMng::KavioGCPGlobalCallback(id, test::Filled(width, height, QColor(path)));
            return;
        }
        std::lock_guard lock(mutex_);
        requests_.push_back({path, width, height, id});
        arrived_.notify_all();
    }
    // Waits until n requests are pending and takes them.
    std::vector<Request> Take(size_t n) {
        // There is no time limit, so waiting for more requests than come would hang the test. The
        // oldest are taken first: with three queued and n = 2, the third stays for the next call.
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return requests_.size() >= n; });
        std::vector<Request> out(requests_.begin(), requests_.begin() + std::ptrdiff_t(n));
        requests_.erase(requests_.begin(), requests_.begin() + std::ptrdiff_t(n));
        return out;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Request> requests_;
};

class GCDBridge : public test::ModelFixture {
protected:
    void SetUp() override {
        test::ModelFixture::SetUp();
        // A new library for each test, so that requests left over from an earlier one cannot be
        // taken.
        library_ = std::make_shared<ManualLibrary>();
        KavioGCDMng::SetLibrary(library_);
    }
    // The same object the bridge calls, kept so that tests can take its requests.
    std::shared_ptr<ManualLibrary> library_;
};

} // namespace

TEST_F(GCDBridge, RequestsAreNumberedInTurnWhicheverThreadAsks) {
    library_->answerAtOnce = true;
    // Earlier tests may have raised the count already, so only the steps from here are compared:
    // from 4 it must go to 5, 6 and 7.
    const int64_t first = KavioGCDMng::ReqCount();
    EXPECT_GE(first, 0);
    std::vector<int64_t> seen;
    for (int i = 0; i < 3; ++i) {
        // Each thread is joined before the count is read, so exactly one request lies between two
        // readings.
        std::thread([&] { KavioGCDMng::KavioGCDFire(FolderItem("red"), 4, 4); }).join();
        seen.push_back(KavioGCDMng::ReqCount());
    }
    EXPECT_EQ(seen, (std::vector<int64_t>{first + 1, first + 2, first + 3}));
}

TEST_F(GCDBridge, ACallbackBeforeTheWaitEndsItAtOnce) {
    library_->answerAtOnce = true;
    // A wait that missed its callback would take the whole minute.
    KavioGCDMng::SetWaitLimitMs(60000);
    QImage image;
    std::thread([&] { image = KavioGCDMng::KavioGCDFire(FolderItem("blue"), 8, 6); }).join();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(8, 6));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(GCDBridge, CallbacksInTheOppositeOrderReachTheirOwnThreads) {
    QImage a, b;
    std::thread ta([&] { a = KavioGCDMng::KavioGCDFire(FolderItem("red"), 4, 4); });
    std::thread tb([&] { b = KavioGCDMng::KavioGCDFire(FolderItem("green"), 4, 4); });
    // Taking both at once makes sure that both threads have asked before either is answered.
    std::vector<ManualLibrary::Request> pending = library_->Take(2);
    // Answer the later request first, from a third thread.
    std::sort(pending.begin(), pending.end(), [](auto& x, auto& y) { return x.id > y.id; });
    // Each image gets the colour named in its own request, so a mix-up of ids would show as
    // swapped colours, whichever thread asked first.
    std::thread answer([&] {
        for (const auto& r : pending) KavioGCDMng::KavioGCPGlobalCallback(r.id, test::Filled(4, 4, QColor(r.path)));
    });
    answer.join();
    ta.join();
    tb.join();
    EXPECT_EQ(a.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(b.pixelColor(0, 0), QColor("green"));
    EXPECT_EQ(KavioGCDMng::PendingThreadEntries(), 0u);
    EXPECT_EQ(KavioGCDMng::PendingResultEntries(), 0u);
}

TEST_F(GCDBridge, ANullImageIsANullResultAndLeavesNoEntries) {
    // Starts as a real image, so a null one at the end must have come from the call.
    QImage image = test::Filled(1, 1, Qt::red);
    std::thread t([&] { image = KavioGCDMng::KavioGCDFire(FolderItem("x"), 4, 4); });
    const auto r = library_->Take(1);
    // The request has been taken but not answered, so its thread still has an entry.
    EXPECT_EQ(KavioGCDMng::PendingThreadEntries(), 1u);
    EXPECT_GE(AppQuitLocker::Count(), 1) << "quitting waits for the request";
    KavioGCDMng::KavioGCPGlobalCallback(r[0].id, QImage());
    t.join();
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(KavioGCDMng::PendingThreadEntries(), 0u);
    EXPECT_EQ(KavioGCDMng::PendingResultEntries(), 0u);
    EXPECT_EQ(AppQuitLocker::Count(), 0);
}

TEST_F(GCDBridge, ALostCallbackEndsInTheTimeLimitAndALateOneIsDropped) {
    KavioGCDMng::SetWaitLimitMs(50);
    QImage image = test::Filled(1, 1, Qt::red);
    std::thread t([&] { image = KavioGCDMng::KavioGCDFire(FolderItem("x"), 4, 4); });
    const auto r = library_->Take(1);
    // Nobody has answered yet, so the thread can only end through the 50 ms limit.
    t.join();
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(AppQuitLocker::Count(), 0);
    // The waiting thread is gone, so a stored result would stay in the table with nobody to
    // collect it.
    KavioGCDMng::KavioGCPGlobalCallback(r[0].id, test::Filled(4, 4, Qt::red));
    KavioGCDMng::KavioGCPGlobalCallback(-5, test::Filled(4, 4, Qt::red)); // never asked
    EXPECT_EQ(KavioGCDMng::PendingThreadEntries(), 0u);
    EXPECT_EQ(KavioGCDMng::PendingResultEntries(), 0u);
}

TEST_F(GCDBridge, ManyRequestsFromManyThreadsLeaveTheTablesEmpty) {
    constexpr int kThreads = 8, kEach = 25;
    std::atomic<bool> done{false};
    // Answers whatever comes, newest first, from its own thread.
    std::thread answerer([&] {
        // Runs exactly 8 * 25 = 200 times, once for each request. If one did not arrive, Take
        // would wait for good.
        for (int answered = 0; answered < kThreads * kEach; ++answered) {
            const auto r = library_->Take(1);
            KavioGCDMng::KavioGCPGlobalCallback(r[0].id, test::Filled(r[0].width, r[0].height, QColor(r[0].path)));
        }
        done = true;
    });
    std::atomic<int> right{0};
    std::vector<std::thread> workers;
    const char* colours[] = {"red", "green", "blue", "yellow", "cyan", "magenta", "black", "white"};
    for (int w = 0; w < kThreads; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < kEach; ++i) {
                // The colour tells the workers apart and the width tells one worker's requests
                // apart: worker 2 at i = 3 must get a blue image of 5 by 3.
                const QImage image = KavioGCDMng::KavioGCDFire(FolderItem(colours[w]), 2 + i, 3);
                if (image.size() == QSize(2 + i, 3) && image.pixelColor(0, 0) == QColor(colours[w])) ++right;
            }
        });
    }
    for (auto& t : workers) t.join();
    answerer.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(right.load(), kThreads * kEach);
    EXPECT_EQ(KavioGCDMng::PendingThreadEntries(), 0u);
    EXPECT_EQ(KavioGCDMng::PendingResultEntries(), 0u);
}

TEST_F(GCDBridge, ErrorsOfTheLibraryReachTheCallerAndLeaveNoEntry) {
    // Throws inside the request, before any callback, so the bridge has to remove its entry and
    // release the quit lock while the exception passes through.
    class Failing : public KavioGCDMng::ThumbnailLibrary {
        void bgQLThumbnailImageCreateWithCb(const FolderItem&, int, int, int64_t) override {
            throw IOException("no library");
        }
    };
    KavioGCDMng::SetLibrary(std::make_shared<Failing>());
    bool raised = false;
    // Caught within the thread, because an exception that leaves a std::thread's function ends the
    // process.
    std::thread([&] {
        try {
            KavioGCDMng::KavioGCDFire(FolderItem("x"), 4, 4);
        } catch (const IOException&) {
            raised = true;
        }
    }).join();
    EXPECT_TRUE(raised);
    EXPECT_EQ(KavioGCDMng::PendingThreadEntries(), 0u);
    EXPECT_EQ(AppQuitLocker::Count(), 0);
}

TEST_F(GCDBridge, TheThumbnailServiceAnswersWithinTheBox) {
    // Without a library of the test's own, the request goes to the real thumbnail service, so real
    // files are needed.
    KavioGCDMng::SetLibrary(nullptr);
    const QString path = Path("wide.png");
    test::WriteImage(path, test::Filled(800, 200, Qt::blue));
    QImage image;
    std::thread([&] { image = KavioGCDMng::KavioGCDFire(FolderItem(path), 100, 100); }).join();
    ASSERT_FALSE(image.isNull());
    // 800 by 200 is scaled by 100 / 800 = 1/8 to fit the box, which keeps the proportions and
    // gives 100 by 25.
    EXPECT_EQ(image.size(), QSize(100, 25));
    QImage none = test::Filled(1, 1, Qt::red);
    std::thread([&] { none = KavioGCDMng::KavioGCDFire(FolderItem(Path("missing.png")), 100, 100); }).join();
    EXPECT_TRUE(none.isNull());
}
