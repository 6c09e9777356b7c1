// The preview service under concurrent use: superseded and scrolled-past
// requests, delivery on the main thread, closed clients.
#include "model/previews/PreviewService.h"

#include "core/threads/MainThreadCallbackExecutor.h"
#include "model/KavioFolder.h"
#include "platform/desktop/ThumbnailService.h"
#include "runtime/Picture.h"
#include "support/CallGate.h"
#include "support/TestSupport.h"
#include "tasks/TaskMng.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace kavio {
namespace {

// A maker that holds each request until the test lets it go (the gate's
// WaitEntered, ReleaseOne and Open); it records the files it was asked for
// and whether it ran off the main thread.
class GatedMaker : public test::CallGate {
public:
    PreviewClient::Maker Fn() {
        return [this](const KavioFileRef& file, int edge) -> Picture {
            {
                std::lock_guard lock(mutex_);
                calls_.push_back(file->LastKnownItem().Name());
                offMain_ = offMain_ && !MainThreadCallbackExecutor::IsMainThread();
            }
            Enter();
            return PictureObject::CreateWithAlpha(edge, edge);
        };
    }
    std::vector<QString> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    bool OffMain() {
        std::lock_guard lock(mutex_);
        return offMain_;
    }

private:
    std::mutex mutex_;
    bool offMain_ = true;
    std::vector<QString> calls_;
};

class PreviewServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    void TearDown() override {
        maker_.Open();
        EXPECT_TRUE(test::WaitUntil([] { return PreviewService::Shared().IsIdle(); }));
    }
    KavioFileRef File(const QString& name) {
        EXPECT_TRUE(test::WriteAll(dir_.filePath(name)));
        return KavioFile::New(FolderItem(dir_.filePath(name)));
    }
    std::unique_ptr<PreviewClient> Client(int maxRunning) {
        return PreviewService::Shared().NewClient(
            [this](const PreviewDelivery& d) {
                onMain_ = onMain_ && MainThreadCallbackExecutor::IsMainThread();
                delivered_.push_back({d.key, d.file->LastKnownItem().Name()});
            },
            maker_.Fn(), maxRunning);
    }
    // Waits until the workers are idle and what they finished has arrived.
    void Settle() {
        ASSERT_TRUE(test::WaitUntil([] { return PreviewService::Shared().IsIdle(); }));
        MainThreadCallbackExecutor::ProcessPending();
    }
    using Delivered = std::pair<int, QString>;

    QTemporaryDir dir_;
    GatedMaker maker_;
    std::vector<Delivered> delivered_;
    bool onMain_ = true;
};

TEST_F(PreviewServiceTest, SupersededRequestsAreNeverDelivered) {
    auto client = Client(1);
    const KavioFileRef a = File("a"), b = File("b"), c = File("c");
    client->Request(0, a, 16);
    ASSERT_TRUE(maker_.WaitEntered(1)); // a is being made
    client->Request(0, b, 16);          // supersedes a while it runs
    client->Request(0, c, 16);          // supersedes b before it starts
    EXPECT_TRUE(client->IsPending(0));
    maker_.ReleaseOne();                // a finishes: its picture is dropped
    ASSERT_TRUE(maker_.WaitEntered(2)); // c is being made
    test::WaitUntil([] { return false; }, 50); // a's hand-off, had there been one, arrives
    EXPECT_TRUE(delivered_.empty());
    maker_.Open();
    Settle();
    EXPECT_EQ(delivered_, (std::vector<Delivered>{{0, "c"}}));
    EXPECT_EQ(maker_.Calls(), (std::vector<QString>{"a", "c"}));
    EXPECT_FALSE(client->IsPending(0));

    // Asking again for what is already asked is one request.
    const KavioFileRef d = File("d");
    maker_.Open();
    client->Request(1, d, 16);
    client->Request(1, d, 16);
    Settle();
    EXPECT_EQ(delivered_.back(), Delivered(1, "d"));
    const std::vector<QString> calls = maker_.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), QStringLiteral("d")), 1);
}

TEST_F(PreviewServiceTest, ARequestScrolledPastIsDroppedBeforeItStartsOrWhileItRuns) {
    auto client = Client(1);
    const int64_t droppedBefore = PreviewService::Shared().DroppedBeforeStartCount();
    std::vector<KavioFileRef> files;
    for (int i = 0; i < 8; ++i) files.push_back(File(QStringLiteral("f%1").arg(i)));
    client->SetVisibleRange(0, 7);
    for (int key = 0; key < 8; ++key) client->Request(key, files[size_t(key)], 16);
    ASSERT_TRUE(maker_.WaitEntered(1)); // f0 is being made, the others wait
    client->SetVisibleRange(2, 3);      // scrolled: f0 runs on, f1 and f4..f7 are dropped
    EXPECT_FALSE(client->IsPending(0));
    EXPECT_FALSE(client->IsPending(5));
    EXPECT_TRUE(client->IsPending(2));
    client->Request(6, files[6], 16); // out of sight: not asked at all
    EXPECT_FALSE(client->IsPending(6));
    maker_.Open();
    Settle();
    EXPECT_EQ(maker_.Calls(), (std::vector<QString>{"f0", "f2", "f3"}));
    EXPECT_EQ(delivered_, (std::vector<Delivered>{{2, "f2"}, {3, "f3"}}));
    EXPECT_GE(PreviewService::Shared().DroppedBeforeStartCount() - droppedBefore, 5);
}

TEST_F(PreviewServiceTest, ManyRequestsOnSeveralWorkersAreDeliveredOnceEachOnTheMainThread) {
    maker_.Open();
    auto client = Client(3);
    std::vector<KavioFileRef> files;
    for (int i = 0; i < 60; ++i) files.push_back(File(QStringLiteral("m%1").arg(i)));
    for (int key = 0; key < 60; ++key) client->Request(key, files[size_t(key)], 8);
    ASSERT_TRUE(test::WaitUntil([&] { return delivered_.size() == 60; }));
    Settle();
    std::map<int, int> perKey;
    for (const Delivered& d : delivered_) ++perKey[d.first];
    EXPECT_EQ(perKey.size(), 60u);
    for (const auto& [key, count] : perKey) EXPECT_EQ(count, 1) << key;
    EXPECT_TRUE(onMain_);
    EXPECT_TRUE(maker_.OffMain());
}

TEST_F(PreviewServiceTest, ShowItemsAsksOnlyForWhatIsMissingOrChanged) {
    maker_.Open();
    auto client = Client(2);
    std::vector<KavioFileRef> files;
    for (int i = 0; i < 4; ++i) files.push_back(File(QStringLiteral("s%1").arg(i)));
    const auto itemAt = [&](int key) { return key < 4 ? files[size_t(key)] : KavioFileRef(); };
    client->ShowItems(itemAt, 0, 5, 8);
    Settle();
    EXPECT_EQ(delivered_.size(), 4u);
    client->ShowItems(itemAt, 0, 5, 8);
    Settle();
    EXPECT_EQ(maker_.Calls().size(), 4u);
    client->ShowItems(itemAt, 0, 5, 12); // another edge
    Settle();
    EXPECT_EQ(maker_.Calls().size(), 8u);
    client->Reset(); // the view dropped its pictures
    client->ShowItems(itemAt, 1, 1, 12);
    Settle();
    EXPECT_EQ(maker_.Calls().size(), 9u);
}

TEST_F(PreviewServiceTest, AClosedClientIsHandedNothing) {
    auto client = Client(1);
    client->Request(0, File("x"), 16);
    ASSERT_TRUE(maker_.WaitEntered(1));
    client.reset(); // closes
    maker_.Open();
    Settle();
    EXPECT_TRUE(delivered_.empty());
}

TEST_F(PreviewServiceTest, TheDefaultMakerGivesTheFilesFittedPreview) {
    const QString path = dir_.filePath("pic.png");
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path));
    Picture made;
    auto client = PreviewService::Shared().NewClient([&](const PreviewDelivery& d) { made = d.picture; });
    client->Request(0, KavioFile::New(FolderItem(path)), 24);
    ASSERT_TRUE(test::WaitUntil([&] { return made != nullptr; }, 10000));
    EXPECT_EQ(made->Width(), 24);
    EXPECT_EQ(made->Height(), 24);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0; // kB
    return 0;
}

// Making thumbnails raises glibc's trim threshold so that one picture's
// decode buffers serve the next; what a burst of previews freed must still
// go back to the system once the service has nothing left to make (the
// program held twice the memory it used after a folder's thumbnails).
TEST_F(PreviewServiceTest, TheHeapABurstFreedIsGivenBackOnceTheServiceIsIdle) {
    const KavioFileRef file = File("a");
    const double before = ResidentMegabytes();
    constexpr size_t kBlock = 4u << 20;
    int made = 0;
    auto client = PreviewService::Shared().NewClient(
        [&](const PreviewDelivery&) { ++made; },
        [&](const KavioFileRef& f, int edge) -> Picture {
            MakeThumbnailImage(f->LastKnownItem(), edge); // no picture: only the thresholds raised
            std::vector<std::unique_ptr<char[]>> buffers;
            for (int i = 0; i < 16; ++i) {
                buffers.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
                std::memset(buffers.back().get(), i + 1, kBlock);
            }
            return PictureObject::CreateWithAlpha(edge, edge);
        },
        1);
    client->Request(0, file, 16);
    ASSERT_TRUE(test::WaitUntil([&] { return made == 1; }, 10000));
    Settle();
    EXPECT_LT(ResidentMegabytes() - before, 24.0) << "64 MB were freed";
}
#endif

// At program end the workers' queue is dropped: a pump that was queued never
// runs, and the service must still go (the program hung in its exit).
TEST(PreviewServiceEndTest, APumpDroppedAtProgramEndDoesNotHoldUpTheService) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(30); // a hang ends the child with a signal, not in time
            QTemporaryDir dir;
            test::WriteAll(dir.filePath("a"));
            test::WriteAll(dir.filePath("b"));
            std::atomic<bool> go{false};
            std::atomic<int> entered{0};
            {
                PreviewService service(1);
                auto client = service.NewClient([](const PreviewDelivery&) {},
                                                [&](const KavioFileRef&, int edge) -> Picture {
                                                    ++entered;
                                                    while (!go.load()) QThread::msleep(1);
                                                    return PictureObject::CreateWithAlpha(edge, edge);
                                                },
                                                2);
                client->Request(0, KavioFile::New(FolderItem(dir.filePath("a"))), 16);
                client->Request(1, KavioFile::New(FolderItem(dir.filePath("b"))), 16);
                while (entered.load() == 0) QThread::msleep(1);
                // One worker makes a; the second request's pump waits behind
                // it and is dropped by the stop, which joins the worker once
                // a is made.
                std::thread release([&] {
                    QThread::msleep(100);
                    go = true;
                });
                TaskMng::StopAllForExit();
                release.join();
                client.reset();
            }
            dir.remove(); // _Exit runs no destructor
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace kavio
