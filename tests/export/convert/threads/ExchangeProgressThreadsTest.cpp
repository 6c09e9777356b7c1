// The batch conversion's progress as another thread reads it while the
// task's workers run: trunc(i / n x 100) after each file, never falling,
// 100 at the end.
#include "../ConvertFixture.h"

#include "export/convert/ImgFormatExchanger.h"
#include "export/convert/TExchangeImgFormat.h"
#include "runtime/files/FileSys.h"

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace kavio::convert_test {
namespace {

// Records the task's progress each time a copy takes its name.
class ProgressAtRename : public FileSys {
public:
    const Task* task = nullptr;
    int RenameAt(int fromDir, const char* from, int toDir, const char* to, unsigned flags) override {
        {
            std::lock_guard lock(mutex);
            seen.push_back(task->GetProgress());
        }
        return FileSys::RenameAt(fromDir, from, toDir, to, flags);
    }
    std::mutex mutex;
    std::vector<int> seen;
};

TEST(ExchangeProgressThreads, RisesByFileInListOrder) {
    ConvertFolder dir;
    ImgFormatExchanger job;
    for (int i = 0; i < 3; ++i) job.AddFile(FolderItem(dir.Picture(QStringLiteral("p/%1.png").arg(i), 400, 300)));
    job.SetLocation(FolderItem(dir.Folder(QStringLiteral("out"))));
    FList files;
    for (int i = 0; i < job.Count(); ++i) files.AddFile(job.GetFileAtIndex(i));
    auto task = std::make_shared<TExchangeImgFormat>(&files, job.Writer(), job.GetLocation(), job.GetExtension());
    ProgressAtRename sys;
    sys.task = task.get();
    task->SetFileSys(&sys);
    task->SetWorkerCount(3);

    std::atomic<bool> done{false};
    std::vector<int> polled;
    std::thread reader([&] {
        while (!done.load()) {
            const int p = task->GetProgress();
            if (polled.empty() || polled.back() != p) polled.push_back(p);
            std::this_thread::yield();
        }
    });
    std::thread runner([&] {
        task->Run();
        done.store(true);
    });
    runner.join();
    reader.join();

    // Before each name: the progress of the files before it (0 before the
    // first and after the first, 33 after the second).
    EXPECT_EQ(sys.seen, (std::vector<int>{0, 0, 33}));
    EXPECT_EQ(task->GetProgress(), 100);
    const std::set<int> allowed{0, 33, 66, 100};
    for (size_t i = 0; i < polled.size(); ++i) {
        EXPECT_TRUE(allowed.count(polled[i])) << polled[i];
        if (i > 0) {
            EXPECT_GT(polled[i], polled[i - 1]) << "never falls";
        }
    }
    EXPECT_EQ(dir.Names(QStringLiteral("out")).size(), 3);
}

} // namespace
} // namespace kavio::convert_test
