// The same failures for real where this machine allows them: a full disk on a
// small private tmpfs (root, a mount namespace of this thread's own), a target
// folder made immutable while a batch runs (root, a file system with flags);
// and the progress counts read from another thread while a copy runs.
#include "CopyFixture.h"
#include "runtime/files/CopyEngine.h"
#include "runtime/files/FileErrors.h"
#include "support/TestSupport.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <thread>

namespace kavio::test {
namespace {

// A tmpfs of `size` at `folder`, seen by this thread alone (its own mount
// namespace, so nothing outlives the test process). False where not allowed.
bool MountPrivateDisk(const QByteArray& folder, const char* size = "size=1m") {
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0) return false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return mount("tmpfs", folder.constData(), "tmpfs", 0, size) == 0;
}

using CopyRealFaultTest = CopyFixture;

TEST_F(CopyRealFaultTest, AFullDiskMidFileAndMidTreeLeavesNothing) {
    const QByteArray small = Path("small").PathBytes();
    mkdir(small.constData(), 0755);
    if (!MountPrivateDisk(small)) GTEST_SKIP() << "no private tmpfs here (needs root)";
    const FolderItem tree = MakeTree("tree", 2 << 20);
    for (int i = 0; i < 5; ++i) WriteBytes(Path("tree/sub/deep").PathBytes() + "/part" + QByteArray::number(i), Pattern(300 * 1024, i));
    const TreeSnapshot before = SnapshotTree(tree.PathBytes());
    struct Case {
        const char* label;
        FolderItem source;
        bool move;
    } cases[] = {
        {"copy of a file larger than the disk", Path("tree/sub/big.bin"), false},
        {"copy of a tree whose files fill the disk", Path("tree/sub/deep"), false},
        {"move across file systems", Path("tree/sub"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CopyProgress progress;
        CopyEngine engine(&progress);
        const FolderItem target = FolderItem::FromNativeBytes(small + "/item");
        const int e = c.move ? engine.Move(c.source, target) : engine.Copy(c.source, target);
        EXPECT_EQ(e, ENOSPC);
        EXPECT_TRUE(FileErrors::IsVolumeFull(e));
        EXPECT_GT(progress.BytesDone(), 0);
        EXPECT_EQ(engine.Finish(), 0);
        EXPECT_TRUE(FolderItem::FromNativeBytes(small).Children().isEmpty()) << "something was left";
        EXPECT_EQ(SnapshotTree(tree.PathBytes()), before);
    }
    umount2(small.constData(), MNT_DETACH);
}

// Moves onto another file system in one batch; between the copies and the
// flush a file is added to one moved folder, one edited in another and one
// replaced by a folder in a third. Nothing of that is lost.
TEST_F(CopyRealFaultTest, AMoveToAnotherDiskKeepsWhatChangedAfterItsCopy) {
    const QByteArray other = Path("other").PathBytes();
    mkdir(other.constData(), 0755);
    if (!MountPrivateDisk(other, "size=64m")) GTEST_SKIP() << "no private tmpfs here (needs root)";
    for (const char* name : {"added", "edited", "replaced"}) MakeTree(name);
    const TreeSnapshot before = SnapshotTree(Path("added").PathBytes(), true, false);
    CopyEngine engine;
    for (const char* name : {"added", "edited", "replaced"})
        ASSERT_EQ(engine.Move(Path(name), FolderItem::FromNativeBytes(other + '/' + name)), 0) << name;
    WriteBytes(Path("added/sub/deep").PathBytes() + "/late.txt", "written after the copy");
    WriteBytes(Path("edited/sub/deep/c.txt").PathBytes(), "edited after the copy");
    const QByteArray replaced = Path("replaced/a.txt").PathBytes();
    unlink(replaced.constData());
    mkdir(replaced.constData(), 0755);
    WriteBytes(replaced + "/inside", "a folder now");

    EXPECT_EQ(engine.Finish(), ENOTEMPTY);
    EXPECT_EQ(engine.SourcesLeft(), (QList<FolderItem>{Path("added"), Path("edited"), Path("replaced")}));
    for (const char* name : {"added", "edited", "replaced"}) {
        SCOPED_TRACE(name);
        const FolderItem copy = FolderItem::FromNativeBytes(other + '/' + name);
        EXPECT_EQ(SnapshotTree(copy.PathBytes(), true, false), before);
        EXPECT_FALSE(Path(name).ChildBytes("empty").Exists()) << "what did not change went";
    }
    // Each source holds the changed item alone, in its folders.
    EXPECT_EQ(SnapshotTree(Path("added").PathBytes(), false, false).size(), 4u);
    EXPECT_EQ(ReadAll(Path("added/sub/deep/late.txt").NativePath()), "written after the copy");
    EXPECT_EQ(SnapshotTree(Path("edited").PathBytes(), false, false).size(), 4u);
    EXPECT_EQ(ReadAll(Path("edited/sub/deep/c.txt").NativePath()), "edited after the copy");
    EXPECT_EQ(SnapshotTree(Path("replaced").PathBytes(), false, false).size(), 3u);
    EXPECT_EQ(ReadAll(Path("replaced/a.txt/inside").NativePath()), "a folder now");
    EXPECT_TRUE(TempNamesUnder(root.PathBytes()).isEmpty());
    for (const char* name : {"added", "edited", "replaced"}) RemoveTree(other + '/' + name);
    umount2(other.constData(), MNT_DETACH);
}

TEST_F(CopyRealFaultTest, ATargetMadeImmutableMidBatchStopsAtTheNextItem) {
    const FolderItem tree = MakeTree();
    const QByteArray dest = Path("dest").PathBytes();
    mkdir(dest.constData(), 0755);
    if (!SetImmutable(dest, true) || !SetImmutable(dest, false)) GTEST_SKIP() << "no immutable flag here";
    struct Unlock {
        QByteArray path;
        ~Unlock() { SetImmutable(path, false); }
    } unlock{dest};
    const QList<QByteArray> names = {"a.txt", "empty", "caf\xe9.jpg", ".hidden"};
    HookProgress progress;
    // At the start of the third item, before it creates anything: an item
    // half renamed into an immutable folder could not be cleaned up by anyone.
    progress.hook = [&](HookProgress& p) {
        if (p.CurrentItem().NameBytes() == names[2]) SetImmutable(dest, true);
    };
    QList<int> results;
    {
        CopyEngine engine(&progress);
        for (const QByteArray& n : names) results << engine.Copy(tree.ChildBytes(n), Path("dest").ChildBytes(n));
        EXPECT_EQ(engine.Finish(), 0);
    }
    SetImmutable(dest, false);
    EXPECT_EQ(results, (QList<int>{0, 0, EPERM, EPERM}));
    EXPECT_EQ(FileErrors::FromErrno(EPERM), FileErrors::AccessDenied);
    for (int i = 0; i < names.size(); ++i) {
        const FolderItem copy = Path("dest").ChildBytes(names[i]);
        EXPECT_EQ(copy.Exists(), results[i] == 0) << names[i].constData();
        if (copy.Exists()) {
            EXPECT_EQ(SnapshotTree(copy.PathBytes()), SnapshotTree(tree.ChildBytes(names[i]).PathBytes()));
        }
    }
    EXPECT_TRUE(TempNamesUnder(root.PathBytes()).isEmpty());
}

TEST_F(CopyRealFaultTest, ProgressRisesToTheTotalsSeenFromAnotherThread) {
    const FolderItem tree = MakeTree("tree", 4 << 20);
    for (int i = 0; i < 200; ++i) WriteBytes(Path("tree/sub/deep").PathBytes() + "/f" + QByteArray::number(i), Pattern(4096, i));
    CopyProgress progress;
    std::atomic<bool> done{false};
    int64_t lastItems = 0, lastBytes = 0, looks = 0;
    bool fell = false, over = false;
    std::thread reader([&] {
        while (!done.load()) {
            const int64_t items = progress.ItemsDone(), bytes = progress.BytesDone();
            fell = fell || items < lastItems || bytes < lastBytes;
            over = over || (progress.ItemsTotal() > 0 && items > progress.ItemsTotal());
            lastItems = items;
            lastBytes = bytes;
            (void)progress.CurrentItem();
            ++looks;
        }
    });
    int e = 0;
    std::thread copier([&] {
        CopyEngine engine(&progress);
        engine.Announce({tree});
        e = engine.Copy(tree, Path("copy"));
        if (!e) e = engine.Finish();
        done.store(true);
    });
    copier.join();
    reader.join();
    EXPECT_EQ(e, 0);
    EXPECT_FALSE(fell);
    EXPECT_FALSE(over);
    EXPECT_GT(looks, 0);
    EXPECT_EQ(progress.ItemsDone(), progress.ItemsTotal());
    EXPECT_EQ(progress.BytesDone(), progress.BytesTotal());
    EXPECT_EQ(progress.ItemsTotal(), int64_t(SnapshotTree(tree.PathBytes()).size()));
}

} // namespace
} // namespace kavio::test
