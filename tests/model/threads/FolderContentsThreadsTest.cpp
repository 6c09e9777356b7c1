// Preview workers reading a folder's items while the main thread replaces,
// sorts and reloads them, as folder windows do.
#include "model/KavioFolder.h"

#include "model/KFList.h"
#include "model/ModelBackground.h"
#include "support/TestSupport.h"
#include "model/folder/FolderFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utime.h>

using namespace kavio;

namespace {

class FolderThreads : public test::FolderFixture {
protected:
    void Write(const QString& name) { Files({name}); }
};

// What a preview worker does with a folder: walks the numbers it read,
// asks for items (which may have gone meanwhile), reads and changes flags.
void ReadLikeAPreviewWorker(KavioFolder& folder, int seed, std::atomic<int>& reads) {
    // The count may be out of date at once, as the main thread can shorten the list during the
    // walk. The loop also asks for one number past the end, so a missing item has to come back as
    // null.
    const int count = folder.Count();
    for (int n = 1; n <= count + 1; ++n) {
        if (const KavioFileRef f = folder.GetContentsAtNum(n)) {
            f->DisplayName();
            // About one item in seven has its selection changed: with seed 0, item 7 is deselected
            // and item 14 selected.
            if ((n + seed) % 7 == 0) folder.SetSelect(n, (n + seed) % 2 == 0);
            if (n % 50 == 0) folder.GetItemNum(f);
            reads.fetch_add(1, std::memory_order_relaxed);
        }
    }
    // Kept in a local for the whole walk, so the loop stays on one list while the main thread puts
    // another in its place.
    const KavioFolder::ContentsRef items = folder.Items();
    for (const KavioFileRef& f : *items) f->IsSelected();
    folder.Selection();
    folder.SelectionIndex();
    folder.GetFocusedNum();
    // The range moves with the seed and stays near the start of the list: seed 7 releases 2 to 5.
    folder.ReleaseView(seed % 5, seed % 5 + 3);
}

// Workers reading the folder like preview workers until `stop` is set.
std::vector<std::thread> StartPreviewWorkers(KavioFolder& folder, int count, const std::atomic<bool>& stop,
                                             std::atomic<int>& reads) {
    // The threads hold references to folder, stop and reads, so these must outlive them. The
    // caller has to set stop and join before the vector is destroyed, since destroying a running
    // std::thread ends the process.
    std::vector<std::thread> workers;
    for (int w = 0; w < count; ++w) {
        workers.emplace_back([&folder, &stop, &reads, w] {
            // Each worker starts from its own number and counts up, so the workers touch different
            // items in each pass.
            int seed = w;
            while (!stop.load()) ReadLikeAPreviewWorker(folder, seed++, reads);
        });
    }
    return workers;
}

TEST_F(FolderThreads, WorkersReadWhileTheMainThreadReplacesAndSorts) {
    constexpr int kFiles = 200, kWorkers = 6;
    // Numbers are padded to three digits, f000 to f199, so that order by name is also order by
    // number.
    for (int i = 0; i < kFiles; ++i) Write(QStringLiteral("f%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
    auto folder = KavioFolder::New(Root());
    ASSERT_EQ(folder->Count(), kFiles); // the window lists first

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::vector<std::thread> workers = StartPreviewWorkers(*folder, kWorkers, stop, reads);

    // The main thread replaces the list whole, in every way a window does.
    using Key = KavioFolderMng::KavioFolderSortKey;
    using Order = KavioFolderMng::KavioFolderSortOrder;
    // Each round ends with the 200 items it began with: the full copy is set again, one item is
    // removed and one added. That is why the final count can be exact.
    for (int round = 0; round < 30; ++round) {
        const KavioFolder::Contents all = folder->GetContentsCopy();
        // Odd rounds cut the list to 100 items, so workers hold numbers such as 150 that no longer
        // exist.
        KavioFolder::Contents half(all.begin(), all.begin() + long(all.size() / 2));
        folder->SetContents(round % 2 ? half : all, false);
        folder->Sort(round % 3 ? Key::Name : Key::Rnd, round % 2 ? Order::Asc : Order::Desc);
        folder->SetContents(all, true);
        folder->RemoveItem(1);
        auto extra = std::make_shared<KFList>(all.front());
        folder->AddItem(extra);
        folder->SelectNone();
    }
    // The workers loop until they see this, so it has to come before the joins.
    stop.store(true);
    for (std::thread& t : workers) t.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(folder->Count(), kFiles);
}

TEST_F(FolderThreads, OneFirstListingWhenManyAskAtOnce) {
    constexpr int kFiles = 300, kWorkers = 8;
    for (int i = 0; i < kFiles; ++i) Write(QStringLiteral("g%1.png").arg(i));
    // The count is not asked for here, so the first listing is left to the workers.
    auto folder = KavioFolder::New(Root());
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    // -1 is no possible count or number, so a slot left unwritten would show.
    std::vector<int> seen(kWorkers, -1), found(kWorkers, -1);
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            // Each worker reports in and then spins until all eight have, so that their first
            // calls fall close together.
            ready.fetch_add(1);
            while (ready.load() < kWorkers) std::this_thread::yield();
            // Each waits for the one listing and sees all of it.
            seen[size_t(w)] = folder->Count();
            const KavioFileRef f = folder->GetContentsAtNum(kFiles);
            // The item is looked up by its pointer. Had a second listing replaced the objects, the
            // number found would not be 300.
            found[size_t(w)] = f ? folder->GetItemNum(f.get()) : 0;
        });
    }
    for (std::thread& t : workers) t.join();
    EXPECT_EQ(seen, std::vector<int>(kWorkers, kFiles));
    EXPECT_EQ(found, std::vector<int>(kWorkers, kFiles)) << "the same items for everyone";
}

TEST_F(FolderThreads, AReloadHandsItsListOverWhileWorkersRead) {
    // Enough files for the listing, the reload and the sort to work on
    // several threads of their own.
    constexpr int kFiles = 2500, kWorkers = 4;
    for (int i = 0; i < kFiles; ++i) Write(QStringLiteral("h%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    // Set after the files are written, as each new file renews the folder's time. The later
    // addition then gives a clearly different time, even where time stamps are coarse.
    struct utimbuf old = {1000000, 1000000};
    ASSERT_EQ(utime(QFile::encodeName(dir_.path()).constData(), &old), 0);
    auto folder = KavioFolder::New(Root());
    ASSERT_EQ(folder->Count(), kFiles);
    // Held so that the object itself, not just its name, can be compared after the reload.
    const KavioFileRef first = folder->GetContentsAtNum(1);

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::vector<std::thread> workers = StartPreviewWorkers(*folder, kWorkers, stop, reads);
    std::atomic<int> handed{0};
    // The listener is added before the reload starts, so its event cannot be missed.
    folder->AddEventListener(MivoEventQue::NewListener([&] { handed.fetch_add(1); }), KavioFolder::kContentsChanged);
    Write(QStringLiteral("added.jpg"));
    ASSERT_TRUE(folder->Update());
    // The result is kept and checked only after the joins: a failing ASSERT here would return with
    // the workers still running.
    const bool arrived = test::WaitUntil([&] { return handed.load() > 0; }, 20000);
    stop.store(true);
    for (std::thread& t : workers) t.join();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(folder->Count(), kFiles + 1);
    // "added" sorts before "h", so the new file comes first and the former first item moves to
    // number 2.
    EXPECT_EQ(folder->GetContentsAtNum(1)->DisplayName(), QStringLiteral("added.jpg"));
    EXPECT_EQ(folder->GetContentsAtNum(2), first); // reused, not remade
    folder->Sort(KavioFolderMng::KavioFolderSortKey::Size, KavioFolderMng::KavioFolderSortOrder::Desc);
    EXPECT_EQ(folder->Count(), kFiles + 1);
    folder->Sort(KavioFolderMng::KavioFolderSortKey::Name, KavioFolderMng::KavioFolderSortOrder::Desc);
    ASSERT_EQ(folder->Count(), kFiles + 1);
    // Descending order turns this round: added.jpg goes to the last place, 2501, and h2499.jpg
    // leads.
    EXPECT_EQ(folder->GetContentsAtNum(kFiles + 1)->DisplayName(), QStringLiteral("added.jpg"));
    EXPECT_EQ(folder->GetContentsAtNum(1)->DisplayName(), QStringLiteral("h2499.jpg"));
}

} // namespace
