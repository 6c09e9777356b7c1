// Failures and cancels in the middle of copies and moves, injected through the
// engine's system calls: the sources stay byte-identical (copy) or each item is
// there once and whole (move), no temporary name is left, and the code says why.
#include "CopyFixture.h"
#include "support/FaultFileSys.h"
#include "runtime/files/CopyEngine.h"
#include "runtime/files/FileErrors.h"

#include <cerrno>

namespace kavio::test {
namespace {

// Must stay well above the fixed byte limits in kFaults, the highest of which is 8 MiB, so that
// those faults strike in the middle of big.bin.
constexpr int kBig = 20 << 20;  // three chunks of copy_file_range

struct Fault {
    const char* label;
    // Sets up the fault before the engine is made. totalBytes is the sum of the sizes in the tree,
    // so a limit can be placed near the end: total - 3 is reached only with the last bytes.
    std::function<void(FaultFileSys&, HookProgress&, int64_t totalBytes)> arm;
    int expected;
};

const Fault kFaults[] = {
    {"full disk mid-file", [](FaultFileSys& s, HookProgress&, int64_t) { s.failAfterBytes = 100 * 1024; }, ENOSPC},
    {"quota mid-file",
     [](FaultFileSys& s, HookProgress&, int64_t) {
         // Without bytesError the failure would be ENOSPC, as in the case above.
         s.failAfterBytes = 5 << 20;
         s.bytesError = EDQUOT;
     },
     EDQUOT},
    {"full disk mid-tree", [](FaultFileSys& s, HookProgress&, int64_t total) { s.failAfterBytes = total - 3; },
     ENOSPC},
    {"full disk on the read-write path",
     [](FaultFileSys& s, HookProgress&, int64_t) {
         s.refuseRange = true;
         s.failAfterBytes = 3 << 20;
     },
     ENOSPC},
    {"target immutable from the 6th item", [](FaultFileSys& s, HookProgress&, int64_t) { s.failCreatesAfter = 5; },
     EPERM},
    {"cancel after 4 items",
     [](FaultFileSys&, HookProgress& p, int64_t) {
         p.hook = [](HookProgress& q) {
             // The hook runs after every change of the progress, so the test is "at least 4" and
             // Cancel may be called more than once.
             if (q.ItemsDone() >= 4) q.Cancel();
         };
     },
     ECANCELED},
    {"cancel inside a large file",
     [](FaultFileSys& s, HookProgress& p, int64_t) {
         // A clone takes the whole file in one step, which would leave no moment inside it to
         // cancel.
         s.refuseClone = true;
         p.hook = [](HookProgress& q) {
             // BytesDone counts the whole tree, but the other files have only 6029 bytes together.
             // At 8 MiB at least 8382579 bytes of big.bin are through, with more than half of it
             // still to come.
             if (q.CurrentItem().Name() == QLatin1String("big.bin") && q.BytesDone() >= (8 << 20)) q.Cancel();
         };
     },
     ECANCELED},
    {"cancel inside a large file read and written",
     [](FaultFileSys& s, HookProgress& p, int64_t) {
         s.refuseClone = s.refuseRange = true;
         p.hook = [](HookProgress& q) {
             if (q.CurrentItem().Name() == QLatin1String("big.bin") && q.BytesDone() >= (2 << 20)) q.Cancel();
         };
     },
     ECANCELED},
};

using CopyFaultTest = CopyFixture;

TEST_F(CopyFaultTest, AFailedOrCancelledCopyOrMoveLeavesNothingHalfDone) {
    const FolderItem tree = MakeTree("tree", kBig);
    mkdir(Path("dest").PathBytes().constData(), 0755);
    const TreeSnapshot before = SnapshotTree(tree.PathBytes());
    int64_t total = 0;
    // Summed from the snapshot and not written out, so the limit near the end follows if MakeTree
    // changes.
    for (const auto& [rel, e] : before) total += e.size;
    for (const bool move : {false, true}) {
        for (const Fault& f : kFaults) {
            SCOPED_TRACE(std::string(move ? "move across: " : "copy: ") + f.label);
            FaultFileSys sys;
            sys.renameAcross = move;
            HookProgress progress;
            // Has to come before the engine starts, as the limits and the hook act from its first
            // call on.
            f.arm(sys, progress, total);
            const FolderItem target = Path("dest/tree");
            {
                CopyEngine engine(&progress, &sys);
                const int e = move ? engine.Move(tree, target) : engine.Copy(tree, target);
                EXPECT_EQ(e, f.expected);
                // The full disk, the quota and EPERM share AccessDenied; only the cancel maps to
                // Other. IsVolumeFull then separates the first two from EPERM.
                EXPECT_EQ(FileErrors::FromErrno(e), e == ECANCELED ? FileErrors::Other : FileErrors::AccessDenied);
                EXPECT_EQ(FileErrors::IsVolumeFull(e), e == ENOSPC || e == EDQUOT);
                // The failed item is the target as given to the engine, not the file inside it at
                // which the fault struck.
                EXPECT_EQ(engine.FailedItem(), target);
                EXPECT_GT(progress.ItemsDone() + progress.BytesDone(), 0) << "failed before it began";
                // Once cancelled, the batch takes nothing more.
                if (e == ECANCELED) {
                    EXPECT_EQ(engine.Copy(Path("tree/a.txt"), Path("dest/a.txt")), ECANCELED);
                }
                // Copy or Move has already returned the error, and nothing of the item is left to
                // flush or delete, so Finish has no failure of its own.
                EXPECT_EQ(engine.Finish(), 0);
            }
            EXPECT_FALSE(target.Exists());
            EXPECT_TRUE(TempNamesUnder(root.PathBytes()).isEmpty()) << TempNamesUnder(root.PathBytes()).join(' ').constData();
            // The tree is built once and serves every run, so it must come out of each failure
            // unchanged, for moves as well.
            EXPECT_EQ(SnapshotTree(tree.PathBytes()), before);
        }
    }
}

// A batch of moves across file systems stopped at its third item: the first
// two are moved (once, whole), the rest untouched.
TEST_F(CopyFaultTest, ABatchOfMovesStoppedMidwayLeavesEachItemMovedOrUntouched) {
    const FolderItem tree = MakeTree("tree", kBig);
    mkdir(Path("dest").PathBytes().constData(), 0755);
    const TreeSnapshot before = SnapshotTree(tree.PathBytes());
    // The order matters: the limits of both cases are counted so that a.txt and sub get through
    // and the third name fails.
    const QList<QByteArray> names = {"a.txt", "sub", "caf\xe9.jpg", ".hidden"};
    struct Case {
        const char* label;
        std::function<void(FaultFileSys&, HookProgress&)> arm;
        int expected;
    } cases[] = {
        {"cancel after two items",
         [](FaultFileSys&, HookProgress& p) {
             p.hook = [](HookProgress& q) {
                 if (q.ItemsDone() >= 5) q.Cancel();  // a.txt, then sub with its 4 items
             };
         },
         ECANCELED},
        {"target refusing the third item",
         [](FaultFileSys& s, HookProgress&) { s.failCreatesAfter = 5; },  // a.txt 1, sub 4 (its temp folder included)
         EPERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FaultFileSys sys;
        sys.renameAcross = true;
        sys.refuseClone = true;
        HookProgress progress;
        c.arm(sys, progress);
        QList<int> results;
        {
            CopyEngine engine(&progress, &sys);
            QList<FolderItem> sources;
            for (const QByteArray& n : names) sources << tree.ChildBytes(n);
            engine.Announce(sources);
            // The loop goes on after a failure, to show that the fourth item is refused as well
            // and stays where it is.
            for (const QByteArray& n : names) results << engine.Move(tree.ChildBytes(n), Path("dest").ChildBytes(n));
            // Finish still has work here: it deletes the sources of the two items that were
            // copied, whatever happened to the others.
            EXPECT_EQ(engine.Finish(), 0);
        }
        // The fourth item fails like the third: a cancelled batch takes nothing more, and the
        // target goes on refusing new entries.
        EXPECT_EQ(results, (QList<int>{0, 0, c.expected, c.expected}));
        for (int i = 0; i < names.size(); ++i) {
            const bool moved = results[i] == 0;
            const FolderItem there = Path("dest").ChildBytes(names[i]), here = tree.ChildBytes(names[i]);
            SCOPED_TRACE(names[i].constData());
            EXPECT_NE(there.Exists(), here.Exists()) << "an item must be in exactly one place";
            const TreeSnapshot now = SnapshotTree((moved ? there : here).PathBytes());
            TreeSnapshot expected;
            for (const auto& [rel, e] : before) {
                // Paths are made relative to the item, as in a snapshot of it alone: for "sub",
                // the entry "sub" becomes "" and "sub/deep/c.txt" becomes "deep/c.txt".
                if (rel == names[i]) expected[""] = e;
                else if (rel.startsWith(names[i] + '/')) expected[rel.mid(names[i].size() + 1)] = e;
            }
            EXPECT_EQ(now, expected);
        }
        EXPECT_TRUE(TempNamesUnder(root.PathBytes()).isEmpty());
        // Put the tree back together for the next case.
        for (const QByteArray& n : names)
            if (Path("dest").ChildBytes(n).Exists()) {
                // Moving back changes the time of the tree folder itself, but its entry "" matches
                // none of the names and is not compared, so before still serves the next case.
                ASSERT_EQ(Path("dest").ChildBytes(n).MoveTo(tree.ChildBytes(n)), 0);
            }
    }
}

} // namespace
} // namespace kavio::test
