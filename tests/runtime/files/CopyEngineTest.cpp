// The copy and move engine on a tree with links, dot files, attributes, times
// and a name that is not UTF-8: copies equal to their sources, moves within
// and across file systems, flushes once per batch and before any source goes.
#include "CopyFixture.h"
#include "support/FaultFileSys.h"
#include "runtime/files/CopyEngine.h"
#include "runtime/files/FileErrors.h"
#include "runtime/files/Leftovers.h"
#include "runtime/files/NewFileBeside.h"
#include "support/TestSupport.h"

#include <QtCore/QRegularExpression>
#include <cerrno>
#include <functional>
#include <optional>

namespace kavio::test {
namespace {

using CopyEngineTest = CopyFixture;

TEST_F(CopyEngineTest, CopiesATreeWithEverythingThatTravels) {
    const FolderItem tree = MakeTree();
    const TreeSnapshot before = SnapshotTree(tree.PathBytes());
    // The comparison below only means something if the tree holds these two: an absolute link that
    // leads out of the tree, and a name whose byte E9 is not UTF-8 and has to be on disk
    // unchanged.
    ASSERT_EQ(before.at("link-out").linkTarget, root.PathBytes() + "/outside");
    ASSERT_EQ(before.count("caf\xe9.jpg"), 1u);

    CopyProgress progress;
    CopyEngine engine(&progress);
    const FolderItem copy = Path("copy");
    // Nothing was announced beforehand, so Copy has to count the tree itself for the totals
    // checked below.
    ASSERT_EQ(engine.Copy(tree, copy), 0);
    EXPECT_EQ(engine.Finish(), 0);

    EXPECT_EQ(SnapshotTree(copy.PathBytes()), before);
    EXPECT_EQ(SnapshotTree(tree.PathBytes()), before);
    // The link was copied, not followed: the outside folder was not entered.
    EXPECT_FALSE(Path("copy/link-out").IsFolder());
    EXPECT_TRUE(TempNamesUnder(root.PathBytes()).isEmpty());
    // The snapshot has an entry "" for the tree itself, so 15 items are expected: 5 folders, 8
    // files and 2 links.
    EXPECT_EQ(progress.ItemsTotal(), int64_t(before.size()));
    EXPECT_EQ(progress.ItemsDone(), progress.ItemsTotal());
    EXPECT_EQ(progress.BytesDone(), progress.BytesTotal());
    // Sizes in the order MakeTree writes the files: a.txt, sub/big.bin, sub/deep/c.txt, .hidden,
    // .dotdir/x, the .jpg and ro/kept.txt, 313229 bytes together. The empty file and the two links
    // add nothing.
    EXPECT_EQ(progress.BytesTotal(), 5 + 300 * 1024 + 5000 + 8 + 1 + 999 + 16);
}

TEST_F(CopyEngineTest, SingleFilesAndLinksAndRefusals) {
    const FolderItem tree = MakeTree();
    CopyEngine engine;
    EXPECT_EQ(engine.Copy(Path("tree/a.txt"), Path("a2.txt")), 0);
    // What the link names does not exist, so a copy that followed it would end in ENOENT; 0 means
    // the link itself was copied.
    EXPECT_EQ(engine.Copy(Path("tree/dangling"), Path("d2")), 0);
    EXPECT_EQ(SnapshotTree(Path("a2.txt").PathBytes()), SnapshotTree(Path("tree/a.txt").PathBytes()));
    EXPECT_EQ(SnapshotTree(Path("d2").PathBytes()), SnapshotTree(Path("tree/dangling").PathBytes()));

    // Taken before the refusals, so that the case with an existing target can show that a2.txt was
    // neither replaced nor changed.
    const TreeSnapshot a2 = SnapshotTree(Path("a2.txt").PathBytes());
    struct Case {
        const char* label;
        FolderItem source, target;
        int expected;
    } cases[] = {
        {"target exists", Path("tree/empty"), Path("a2.txt"), EEXIST},
        {"source missing", Path("tree/none"), Path("n2"), ENOENT},
        {"target folder missing", Path("tree/a.txt"), Path("nowhere/a.txt"), ENOENT},
        {"into itself", tree, Path("tree/sub/again"), EINVAL},
        {"into itself through a link", tree, Path("alias/inside"), EINVAL},
        {"nil", FolderItem(), Path("x"), EINVAL},
    };
    // alias leads to tree/sub, so alias/inside lies within the tree although its path does not
    // begin with the tree's. Comparing the paths as text would miss this, and the copy would be
    // writing into its own source.
    symlink(Path("tree/sub").PathBytes().constData(), Path("alias").PathBytes().constData());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // All the refusals go through one engine: a refused item must not spoil the batch, and
        // Finish still returns 0 afterwards.
        EXPECT_EQ(engine.Copy(c.source, c.target), c.expected);
    }
    EXPECT_EQ(SnapshotTree(Path("a2.txt").PathBytes()), a2);
    EXPECT_FALSE(Path("tree/sub/again").Exists());
    EXPECT_TRUE(TempNamesUnder(root.PathBytes()).isEmpty());
    EXPECT_EQ(engine.Finish(), 0);
    // EINVAL comes from the state of the engine here: the same source was copied without trouble
    // at the start, but after Finish no further item is taken.
    EXPECT_EQ(engine.Copy(Path("tree/a.txt"), Path("late")), EINVAL);
}

TEST_F(CopyEngineTest, MovesWithinAFileSystemByRenaming) {
    const FolderItem tree = MakeTree();
    const TreeSnapshot before = SnapshotTree(tree.PathBytes());
    FaultFileSys sys;
    CopyProgress progress;
    // No fault is set on sys; it is passed in for its list of calls, which has to show no syncfs
    // at the end.
    CopyEngine engine(&progress, &sys);
    engine.Announce({tree});
    // Announce alone fills in the totals, before anything has moved.
    EXPECT_EQ(progress.ItemsTotal(), int64_t(before.size()));
    ASSERT_EQ(engine.Move(tree, Path("moved")), 0);
    EXPECT_EQ(engine.Finish(), 0);
    EXPECT_FALSE(tree.Exists());
    EXPECT_EQ(SnapshotTree(Path("moved").PathBytes()), before);
    // The move renames the tree instead of copying its entries, yet the counts have to reach all
    // 15 items and all their bytes, or a progress display would stop short.
    EXPECT_EQ(progress.ItemsDone(), progress.ItemsTotal());
    EXPECT_EQ(progress.BytesDone(), progress.BytesTotal());
    // A rename writes no data: nothing to flush.
    EXPECT_TRUE(sys.Calls().filter(QStringLiteral("syncfs")).isEmpty());

    // Never onto an existing item.
    WriteBytes(Path("other").PathBytes(), "other");
    // Finish ends an engine for good and a second call gets EINVAL, so the moves below need an
    // engine of their own.
    EXPECT_EQ(engine.Finish(), EINVAL);
    CopyEngine second;
    // A plain rename of a file onto a folder would give EISDIR; the engine has to answer EEXIST
    // for a target that is there, whatever its kind.
    EXPECT_EQ(second.Move(Path("other"), Path("moved")), EEXIST);
    // The folder moved/sub exists, so EINVAL stands for a folder going into itself and not for a
    // missing parent.
    EXPECT_EQ(second.Move(Path("moved"), Path("moved/sub/x")), EINVAL);
    EXPECT_TRUE(Path("other").Exists());
}

TEST_F(CopyEngineTest, MovesAcrossFileSystemsCopyFlushThenDelete) {
    const FolderItem tree = MakeTree();
    MakeTree("tree2");
    const TreeSnapshot before = SnapshotTree(tree.PathBytes());
    mkdir(Path("dest").PathBytes().constData(), 0755);
    FaultFileSys sys;
    // Sends the moves down the path for another file system, although dest lies in the same
    // temporary folder as the sources. Move then copies and leaves the deletion to Finish.
    sys.renameAcross = true;
    CopyProgress progress;
    {
        CopyEngine engine(&progress, &sys);
        // The totals cover both sources, 15 items of the tree and 1 file. Deleting the sources
        // later adds nothing to them, so done and total are equal at the end.
        engine.Announce({tree, Path("tree2/a.txt")});
        ASSERT_EQ(engine.Move(tree, Path("dest/tree")), 0);
        ASSERT_EQ(engine.Move(Path("tree2/a.txt"), Path("dest/a.txt")), 0);
        // Copied into place; the sources wait for the flush.
        EXPECT_TRUE(tree.Exists());
        EXPECT_EQ(SnapshotTree(Path("dest/tree").PathBytes()), before);
        // Finish flushes first and deletes second. The other way round, a power cut in between
        // could lose the source while its copy was not yet on the disk.
        EXPECT_EQ(engine.Finish(), 0);
        EXPECT_TRUE(engine.SourcesLeft().isEmpty());
    }
    EXPECT_FALSE(tree.Exists());
    EXPECT_FALSE(Path("tree2/a.txt").Exists());
    EXPECT_EQ(SnapshotTree(Path("dest/tree").PathBytes()), before);
    EXPECT_TRUE(TempNamesUnder(root.PathBytes()).isEmpty());
    EXPECT_EQ(progress.ItemsDone(), progress.ItemsTotal());

    // One flush of the target file system, before the first deletion.
    const QStringList calls = sys.Calls();
    EXPECT_EQ(calls.filter(QStringLiteral("syncfs")).size(), 1);
    // indexOf matches the expression against a whole entry, hence the .* at the end. A result of
    // -1 would mean that no deletion was recorded, and the order could not be judged.
    const int firstSourceDeletion = calls.indexOf(QRegularExpression(QStringLiteral("unlink .*/tree/.*")));
    ASSERT_GE(firstSourceDeletion, 0);
    // A flush that never came would give -1 and pass this comparison, so the count of exactly one
    // above is needed as well.
    EXPECT_LT(calls.indexOf(QRegularExpression(QStringLiteral("syncfs.*"))), firstSourceDeletion);
}

// What changes in a source between its copy and the flush stays where it is:
// only the entries copied and still unchanged are deleted.
TEST_F(CopyEngineTest, AMoveAcrossFileSystemsDeletesOnlyWhatItCopiedUnchanged) {
    // Each case moves the tree or one file in it, runs change while the source still waits for
    // Finish, and lists what must survive. A folder stays when something in it stays, hence "" and
    // "sub" beside "sub/late.txt".
    struct Case {
        const char* label;
        QByteArray moved;  // inside the tree ("" the tree itself)
        std::function<void(const QByteArray& tree)> change;
        QList<QByteArray> staying;  // what is left of it, inside the tree
    } cases[] = {
        {"a file added to the moved folder", "",
         [](const QByteArray& tree) { WriteBytes(tree + "/sub/late.txt", "late"); }, {"", "sub", "sub/late.txt"}},
        {"a file edited", "",
         [](const QByteArray& tree) { WriteBytes(tree + "/sub/deep/c.txt", "edited after its copy"); },
         {"", "sub", "sub/deep", "sub/deep/c.txt"}},
        {"a file edited in place, its size kept", "",
         [](const QByteArray& tree) {
             // "ALPHA" has 5 bytes like "alpha", so the size does not give the edit away. The time
             // does: MakeTree set 1600000001.123456796 seconds, and the next line sets 1700000000.
             WriteBytes(tree + "/a.txt", "ALPHA");
             SetMTime(tree + "/a.txt", 1700000000LL * 1000000000LL);
         },
         {"", "a.txt"}},
        {"a file replaced by a folder", "",
         [](const QByteArray& tree) {
             // The name stays and the kind changes. Finish must not clear the path just because a
             // file of that name was copied: "inside" exists nowhere else.
             unlink((tree + "/sub/big.bin").constData());
             mkdir((tree + "/sub/big.bin").constData(), 0755);
             WriteBytes(tree + "/sub/big.bin/inside", "inside");
         },
         {"", "sub", "sub/big.bin", "sub/big.bin/inside"}},
        {"the moved file itself edited", "a.txt",
         [](const QByteArray& tree) { WriteBytes(tree + "/a.txt", "a longer text"); }, {"a.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const FolderItem tree = MakeTree();
        mkdir(Path("dest").PathBytes().constData(), 0755);
        const FolderItem source = c.moved.isEmpty() ? tree : tree.ChildBytes(c.moved);
        // With moved "" the tree itself goes to dest/tree; with "a.txt" the file tree/a.txt goes
        // to dest/a.txt.
        const FolderItem target = Path("dest").ChildBytes(source.NameBytes());
        const TreeSnapshot before = SnapshotTree(source.PathBytes());
        FaultFileSys sys;
        sys.renameAcross = true;
        CopyEngine engine(nullptr, &sys);
        ASSERT_EQ(engine.Move(source, target), 0);
        c.change(tree.PathBytes());
        // Taken after the change and before Finish deletes anything, so it holds every entry that
        // could still be there at the end, in its changed state.
        const TreeSnapshot changed = SnapshotTree(tree.PathBytes(), false);

        // ENOTEMPTY is the answer for a source kept because it changed, even where that source is
        // a single file, as in the last case.
        EXPECT_EQ(engine.Finish(), ENOTEMPTY);
        // The list names the item that was given to Move, not the changed entries inside it.
        EXPECT_EQ(engine.SourcesLeft(), QList<FolderItem>{source});
        // The target keeps the state at the time of the copy; a later change to the source does
        // not reach it.
        EXPECT_EQ(SnapshotTree(target.PathBytes()), before);
        // Of what was moved, exactly the changed entries and the folders
        // holding them stay, as they were changed; the rest of the tree was
        // never part of the move.
        TreeSnapshot expected;
        for (const auto& [rel, entry] : changed) {
            // With moved "" every entry counts as moved, so only those in staying are expected.
            // With "a.txt" an entry such as "sub" was not moved and is expected even though
            // staying does not list it.
            const bool moved = c.moved.isEmpty() || rel == c.moved || rel.startsWith(c.moved + '/');
            if (!moved || c.staying.contains(rel)) expected.emplace(rel, entry);
        }
        EXPECT_EQ(SnapshotTree(tree.PathBytes(), false), expected);
        EXPECT_TRUE(TempNamesUnder(root.PathBytes()).isEmpty());
        // The next case uses the same names again: a dest/tree left over would make its Move fail
        // with EEXIST, and entries kept from this case would show up in its tree.
        for (const FolderItem& child : root.Children()) RemoveTree(child.PathBytes());
    }
}

TEST_F(CopyEngineTest, MovesAcrossFileSystemsForRealWhereThereIsAnother) {
    QTemporaryDir shm(QStringLiteral("/dev/shm/kavio-test-XXXXXX"));
    if (!shm.isValid() || DeviceOf(shm.path().toUtf8()) == DeviceOf(root.PathBytes()))
        GTEST_SKIP() << "/dev/shm is not another file system here";
    const FolderItem tree = MakeTree();
    // Tags and comments are compared only if the other file system takes them; otherwise all the
    // snapshots here leave them out, or the copy could never equal its source.
    const bool attrs = TakesUserAttributes(shm.path().toUtf8());
    const TreeSnapshot before = SnapshotTree(tree.PathBytes(), true, attrs);
    const FolderItem target = FolderItem(shm.path()).Child(QStringLiteral("tree"));
    ASSERT_EQ(tree.MoveTo(target), 0);
    EXPECT_FALSE(tree.Exists());
    EXPECT_EQ(SnapshotTree(target.PathBytes(), true, attrs), before);
    // With false, MoveTo reports EXDEV instead of falling back to a copy, and the item stays where
    // it is for the move back on the next line.
    EXPECT_EQ(target.MoveTo(tree, false), EXDEV);
    ASSERT_EQ(target.MoveTo(tree), 0);
    EXPECT_EQ(SnapshotTree(tree.PathBytes(), true, attrs), before);
    EXPECT_TRUE(TempNamesUnder(shm.path().toUtf8()).isEmpty());
    RemoveTree(target.PathBytes());
}

TEST_F(CopyEngineTest, FlushesEachTargetFileSystemOncePerBatch) {
    MakeTree();
    FaultFileSys sys;
    CopyEngine engine(nullptr, &sys);
    for (const char* name : {"c1", "c2", "c3"}) ASSERT_EQ(engine.Copy(Path("tree/sub"), Path(name)), 0);
    // Three trees are in place and nothing is flushed yet; an engine that flushed per item would
    // have three calls here.
    EXPECT_TRUE(sys.Calls().filter(QStringLiteral("syncfs")).isEmpty());
    EXPECT_EQ(engine.Flush(), 0);
    EXPECT_EQ(sys.Calls().filter(QStringLiteral("syncfs")).size(), 1);
    EXPECT_EQ(engine.Finish(), 0);
    // Still one: nothing was written since Flush, so Finish has nothing left to flush.
    EXPECT_EQ(sys.Calls().filter(QStringLiteral("syncfs")).size(), 1);
}

TEST_F(CopyEngineTest, EveryDataPathGivesTheSameBytes) {
    MakeTree("tree", 20 << 20);  // three copy_file_range chunks
    const TreeSnapshot before = SnapshotTree(Path("tree/sub").PathBytes());
    // Refusing the clone leaves copy_file_range, and refusing that too leaves plain reads and
    // writes. With neither refused the path depends on the file system, so the first case may run
    // like the second.
    struct Case {
        const char* label;
        bool refuseClone, refuseRange;
    } cases[] = {{"clone where offered", false, false}, {"copy_file_range", true, false}, {"read and write", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FaultFileSys sys;
        sys.refuseClone = c.refuseClone;
        sys.refuseRange = c.refuseRange;
        CopyEngine engine(nullptr, &sys);
        // The label doubles as the name of the target, so labels must differ from each other and
        // contain no slash.
        const FolderItem target = Path(c.label);
        ASSERT_EQ(engine.Copy(Path("tree/sub"), target), 0);
        EXPECT_EQ(SnapshotTree(target.PathBytes()), before);
    }
}

// A file is copied without a name where the file system can: while its
// bytes go, nothing of it shows in the target folder (a killed run leaves
// nothing); elsewhere it is copied under a temporary name of ours. Either
// way it takes its name once whole, and never the name of a file that
// appeared there meanwhile.
TEST_F(CopyEngineTest, AFileBeingCopiedHasNoNameWhereTheFileSystemAllows) {
    MakeTree();
    const TreeSnapshot before = SnapshotTree(Path("tree/sub/big.bin").PathBytes());
    // Looks at the target folder as the first bytes go, and may put a file
    // of another program's under the target's name then.
    struct Watching : FaultFileSys {
        QByteArray folder, takenBy;
        // Without a value, nobody has looked yet; an empty list means the folder was looked at and
        // held nothing. The check for the nameless way depends on that difference.
        std::optional<QList<QByteArray>> seen;
        int CopyRange(int in, int out, size_t length, size_t* copied) override {
            if (!seen) {
                seen = NamesUnder(folder);
                // The name was free when the copy began, so only a last step that refuses to
                // replace an existing file can still end in EEXIST.
                if (!takenBy.isEmpty()) WriteBytes(folder + "/big.bin", takenBy);
            }
            return FaultFileSys::CopyRange(in, out, length, copied);
        }
    };
    int n = 0;
    for (const bool named : {false, true}) {
        // While this object lives, new files get a temporary name even where the file system could
        // do without; it has to outlast both runs of the inner loop.
        std::optional<files::ScopedNamedNewFiles> names;
        if (named) names.emplace();
        for (const bool taken : {false, true}) {
            SCOPED_TRACE(std::string(named ? "under a name" : "without a name") + (taken ? ", name taken meanwhile" : ""));
            const FolderItem folder = Path(("dest" + std::to_string(n++)).c_str());
            ASSERT_EQ(mkdir(folder.PathBytes().constData(), 0755), 0);
            Watching sys;
            // A clone would bring the bytes over without CopyRange, and seen would stay without a
            // value.
            sys.refuseClone = true;
            sys.folder = folder.PathBytes();
            if (taken) sys.takenBy = "theirs";
            CopyEngine engine(nullptr, &sys);
            const FolderItem target = folder.Child(QStringLiteral("big.bin"));
            EXPECT_EQ(engine.Copy(Path("tree/sub/big.bin"), target), taken ? EEXIST : 0);
            // Copy has already reported the EEXIST; Finish does not report it again.
            EXPECT_EQ(engine.Finish(), 0);
            ASSERT_TRUE(sys.seen.has_value());
            if (named) {
                ASSERT_EQ(sys.seen->size(), 1);
                EXPECT_TRUE(sys.seen->first().startsWith(".kavio-copy-" + files::Leftovers::Tag() + '-'));
            } else {
                EXPECT_TRUE(sys.seen->isEmpty()) << sys.seen->join(' ').constData();
            }
            if (taken) EXPECT_EQ(ReadAll(QFile::decodeName(target.PathBytes())), "theirs");
            else EXPECT_EQ(SnapshotTree(target.PathBytes()), before);
            // This holds in the taken case too: the other program's file is alone there, and the
            // engine's temporary name is gone.
            EXPECT_EQ(NamesUnder(folder.PathBytes()), QList<QByteArray>{"big.bin"});
        }
    }
}

TEST_F(CopyEngineTest, AFlushThatFailsKeepsTheSources) {
    MakeTree();
    mkdir(Path("dest").PathBytes().constData(), 0755);
    FaultFileSys sys;
    sys.renameAcross = true;
    sys.syncError = EIO;
    CopyEngine engine(nullptr, &sys);
    // The copy itself works, so Move returns 0; the failed flush first shows in Finish, which then
    // must not delete the source.
    ASSERT_EQ(engine.Move(Path("tree/sub"), Path("dest/sub")), 0);
    EXPECT_EQ(engine.Finish(), EIO);
    EXPECT_EQ(engine.SourcesLeft(), QList<FolderItem>{Path("tree/sub")});
    EXPECT_EQ(SnapshotTree(Path("tree/sub").PathBytes()), SnapshotTree(Path("dest/sub").PathBytes()));
}

TEST_F(CopyEngineTest, ASourceThatCannotBeDeletedStaysAndTheCodeSaysSo) {
    MakeTree();
    mkdir(Path("dest").PathBytes().constData(), 0755);
    const TreeSnapshot before = SnapshotTree(Path("tree/sub").PathBytes());
    FaultFileSys sys;
    sys.renameAcross = true;
    // Only deletions under sub/deep are refused. sub then cannot go either, as it is not empty, so
    // the whole item counts as left.
    sys.refuseDeleteUnder = Path("tree/sub/deep").PathBytes();
    CopyEngine engine(nullptr, &sys);
    ASSERT_EQ(engine.Move(Path("tree/sub"), Path("dest/sub")), 0);
    const int e = engine.Finish();
    // The refusal itself is reported, and not ENOTEMPTY, which would say that the source had
    // changed after its copy.
    EXPECT_EQ(e, EACCES);
    EXPECT_EQ(FileErrors::FromErrno(e), FileErrors::AccessDenied);
    EXPECT_EQ(engine.SourcesLeft(), QList<FolderItem>{Path("tree/sub")});
    EXPECT_EQ(SnapshotTree(Path("dest/sub").PathBytes()), before);
    // What could not go is still there, whole.
    EXPECT_EQ(SnapshotTree(Path("tree/sub/deep").PathBytes()), SnapshotTree(Path("dest/sub/deep").PathBytes()));
}

TEST(FileErrors, ErrnoToTheRuntimesCodes) {
    // Several errors share a code: 102 covers a full disk as well as denied access, and 106 takes
    // errors as different as EIO and ECANCELED.
    struct Case {
        int err, code;
    } cases[] = {
        {0, 0},        {ENOENT, 101}, {EACCES, 102},  {EPERM, 102},        {EROFS, 102},  {ENOSPC, 102},
        {EDQUOT, 102}, {ENOMEM, 103}, {EBUSY, 104},   {ETXTBSY, 104},      {ENAMETOOLONG, 105},
        {EINVAL, 105}, {EIO, 106},    {EEXIST, 106},  {ECANCELED, 106},    {ENETUNREACH, 106},
    };
    for (const Case& c : cases) EXPECT_EQ(FileErrors::FromErrno(c.err), c.code) << c.err;
    // FromErrno gives 102 for these two and for EACCES alike, so a full disk has to be told apart
    // by the errno, before it is turned into a code.
    EXPECT_TRUE(FileErrors::IsVolumeFull(ENOSPC));
    EXPECT_TRUE(FileErrors::IsVolumeFull(EDQUOT));
    EXPECT_FALSE(FileErrors::IsVolumeFull(EACCES));
}

} // namespace
} // namespace kavio::test
