#include "platform/desktop/MountWatch.h"

#include "support/CallGate.h"
#include "support/SmallDisk.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace kavio;
using desktop::MountEntry;
using desktop::MountWatch;

namespace {

MountEntry Entry(int id, const QByteArray& point) {
    MountEntry e;
    e.id = id;
    e.mountPoint = point;
    e.root = "/";
    e.fsType = "ext4";
    e.device = "8:" + QByteArray::number(id);
    e.source = "/dev/sd" + QByteArray::number(id);
    return e;
}

// A mount table a test changes as it goes, read by the watch on its thread.
struct ChangingTable {
    std::mutex mutex;
    QList<MountEntry> mounts;
    void Set(QList<MountEntry> next) {
        std::lock_guard lock(mutex);
        mounts = std::move(next);
    }
    QList<MountEntry> Get() {
        std::lock_guard lock(mutex);
        return mounts;
    }
};

FolderItem FakeTrashOf(const FolderItem& top) { return top.Child(QStringLiteral(".Trash-7")); }

QStringList TrashPaths(const QList<FolderItem>& items) {
    QStringList out;
    for (const FolderItem& f : items) out << f.NativePath();
    return out;
}

// Polls the watch's snapshot until `ready` holds it; false after 5 s.
template <class Ready>
bool WaitWatchKnows(const MountWatch& watch, Ready ready) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ready(*watch.Now())) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace

// A disk that does not answer (its trash lookup held by the gate) keeps no
// reader waiting: the table and every other volume's trash are known while
// it hangs, it is not asked a second time meanwhile, and its trash comes
// once it answers, in mount order.
TEST(MountWatch, AVolumeThatDoesNotAnswerHoldsOnlyItsOwnQuestion) {
    ChangingTable table;
    table.Set({Entry(1, "/"), Entry(2, "/mnt/hung"), Entry(3, "/mnt/usb")});
    test::CallGate gate;
    std::atomic<int> hungAsked{0};
    MountWatch::Sources sources;
    sources.table = [&table] { return table.Get(); };
    sources.trashAt = [&](const FolderItem& top) {
        if (top.NativePath() == "/mnt/hung") {
            ++hungAsked;
            gate.Enter();
        }
        return FakeTrashOf(top);
    };
    sources.watchTable = false;
    auto watch = std::make_shared<MountWatch>(sources);

    ASSERT_TRUE(gate.WaitEntered(1));
    ASSERT_TRUE(WaitWatchKnows(*watch, [](const MountWatch::Known& k) { return k.trashes.size() == 2; }));
    const auto hanging = watch->Now();
    EXPECT_EQ(hanging->mounts.size(), 3);
    EXPECT_EQ(TrashPaths(hanging->trashes), (QStringList{"/.Trash-7", "/mnt/usb/.Trash-7"}));
    EXPECT_EQ(hanging->asking, 1);
    EXPECT_FALSE(watch->WaitSettled(std::chrono::milliseconds(50)));

    // The table changes while the disk hangs: the new volume is learnt, the
    // hung one is not asked again until its first question answers.
    table.Set({Entry(1, "/"), Entry(2, "/mnt/hung"), Entry(3, "/mnt/usb"), Entry(4, "/mnt/card")});
    watch->Relearn();
    ASSERT_TRUE(WaitWatchKnows(*watch, [](const MountWatch::Known& k) { return k.trashes.size() == 3; }));
    EXPECT_EQ(hungAsked.load(), 1);

    gate.Open();
    ASSERT_TRUE(watch->WaitSettled(std::chrono::seconds(5)));
    EXPECT_EQ(TrashPaths(watch->Now()->trashes),
              (QStringList{"/.Trash-7", "/mnt/hung/.Trash-7", "/mnt/usb/.Trash-7", "/mnt/card/.Trash-7"}));
    EXPECT_EQ(watch->Now()->asking, 0);
    // Asked for anew while its question waited: asked once more after it.
    EXPECT_EQ(hungAsked.load(), 2);
}

// What the table says now is what is known: an unmounted volume's trash
// goes, a volume with no trash of the user's has none, and a trash the
// program has just made is the volume's at once.
TEST(MountWatch, FollowsTheTableAndWhatTheTrashMakes) {
    ChangingTable table;
    table.Set({Entry(1, "/"), Entry(2, "/mnt/a"), Entry(5, "/mnt/foreign")});
    MountWatch::Sources sources;
    sources.table = [&table] { return table.Get(); };
    sources.trashAt = [](const FolderItem& top) {
        return top.NativePath() == "/mnt/foreign" ? FolderItem() : FakeTrashOf(top);
    };
    sources.watchTable = false;
    MountWatch watch(sources);
    ASSERT_TRUE(watch.WaitSettled(std::chrono::seconds(5)));
    EXPECT_EQ(TrashPaths(watch.Now()->trashes), (QStringList{"/.Trash-7", "/mnt/a/.Trash-7"}));

    table.Set({Entry(1, "/"), Entry(3, "/mnt/b")});
    watch.Relearn();
    ASSERT_TRUE(watch.WaitSettled(std::chrono::seconds(5)));
    EXPECT_EQ(TrashPaths(watch.Now()->trashes), (QStringList{"/.Trash-7", "/mnt/b/.Trash-7"}));

    watch.Learnt(FolderItem("/mnt/b"), FolderItem("/mnt/b/.Trash/7"));
    EXPECT_EQ(TrashPaths(watch.Now()->trashes), (QStringList{"/.Trash-7", "/mnt/b/.Trash/7"}));
    // A top that is not in the table is no volume of the watch's.
    watch.Learnt(FolderItem("/mnt/a"), FolderItem("/mnt/a/.Trash/7"));
    EXPECT_EQ(watch.Now()->trashes.size(), 2);
}

// The quit never waits for a disk: the watch goes at once while a question
// hangs, and the question ends on its own once its disk answers.
TEST(MountWatch, GoesWhileAQuestionHangs) {
    auto gate = std::make_shared<test::CallGate>();
    MountWatch::Sources sources;
    sources.table = [] { return QList<MountEntry>{Entry(2, "/mnt/hung")}; };
    sources.trashAt = [gate](const FolderItem& top) {
        gate->Enter();
        return FakeTrashOf(top);
    };
    sources.watchTable = false;
    auto watch = std::make_unique<MountWatch>(sources);
    ASSERT_TRUE(gate->WaitEntered(1));
    const auto start = std::chrono::steady_clock::now();
    watch.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    gate->Open();
}

// A file system mounted while the program runs is seen without being told:
// the watch sleeps on the system's table and wakes when it changes.
TEST(MountWatch, SeesAMountComeAndGo) {
    MountWatch::Sources sources;
    sources.trashAt = [](const FolderItem& top) { return FakeTrashOf(top); }; // no disk is asked
    MountWatch watch(sources);
    ASSERT_TRUE(WaitWatchKnows(watch, [](const MountWatch::Known& k) { return !k.mounts.isEmpty(); }));
    const auto has = [](const QByteArray& point) {
        return [point](const MountWatch::Known& k) {
            for (const MountEntry& e : k.mounts)
                if (e.mountPoint == point) return true;
            return false;
        };
    };
    QByteArray point;
    {
        test::SmallDisk disk(64);
        if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
        point = QFile::encodeName(disk.Path());
        EXPECT_TRUE(WaitWatchKnows(watch, has(point)));
        EXPECT_TRUE(WaitWatchKnows(watch, [&](const MountWatch::Known& k) {
            return TrashPaths(k.trashes).contains(QFile::decodeName(point) + "/.Trash-7");
        }));
    }
    EXPECT_TRUE(WaitWatchKnows(watch, [&](const MountWatch::Known& k) { return !has(point)(k); }));
}
