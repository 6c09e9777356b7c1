// The run of a plan: messages by code, a stop in the middle, the main thread
// alive while a run works, a set-aside item that cannot be deleted, and the
// executor registered for the drops of the model.
#include "CopyMoveFixture.h"

#include "core/threads/MainThreadCallbackExecutor.h"
#include "fileops/FileMngError.h"
#include "fileops/FileOps.h"
#include "fileops/copymove/CopyMoveExecutorService.h"
#include "fileops/copymove/TCopyMoveRun.h"
#include "messages/MC.h"
#include "model/CopyMoveService.h"
#include "model/KavioFolder.h"
#include "model/KavioFolderMng.h"
#include "runtime/files/CopyProgress.h"
#include "support/FaultFileSys.h"
#include "support/MainThreadFsCalls.h"
#include "tasks/TaskMng.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <fcntl.h>
#include <thread>

namespace kavio::test {

namespace {

// Builds the plans for tests that drive an executor directly, instead of going through the request
// helper of the fixture.
class CopyMoveRunTest : public CopyMoveFixture {
protected:
    // Files a/0 .. a/<n-1> (the file a/i holds its number 1000 times), each
    // planned into the folder b.
    QList<CopyMoveActionRef> Files(int n, bool copy) {
        Dir("a");
        Dir("b");
        QList<CopyMoveActionRef> plan;
        for (int i = 0; i < n; ++i) {
            const QByteArray rel = "a/" + QByteArray::number(i);
            Write(rel.constData(), QByteArray::number(i).repeated(1000));
            // The destination given is the folder b, and each file lands in it under its own name:
            // a/3 becomes b/3. As b starts out empty, such a plan has no collisions and can be
            // executed without asking first.
            plan.append(std::make_shared<CopyMoveAction>(At(rel.constData()), At("b").NativePath(), copy));
        }
        return plan;
    }
};

// Calls the message function directly with made-up codes and items, so no copy or move takes
// place. Code 6 picks its text by the destination: a file gets the file wording, a folder the
// folder wording, and an empty item the folder wording with an empty name.
TEST_F(CopyMoveRunTest, MessagesByCode) {
    Dir("d/F");
    Write("d/locked.jpg", "x");
    Write("s.jpg", "s");
    struct Row {
        const char* label;
        int code;
        bool copy;
        FolderItem source, dest;
        QString headline, detail;  // detail empty: nothing shown
    };
    const QString copyFail = MC::FillMsg(MC::Msg_Fail(), MC::Copy());
    const QString moveFail = MC::FillMsg(MC::Msg_Fail(), MC::Move());
    const Row rows[] = {
        {"success", 0, true, At("s.jpg"), At("d/F"), {}, {}},
        {"same item", 7, true, At("s.jpg"), At("s.jpg"), {}, {}},
        {"cancelled", 999, false, At("s.jpg"), At("d/F"), {}, {}},
        {"locked file", 6, true, At("s.jpg"), At("d/locked.jpg"), copyFail,
         MC::FillMsg(MC::Msg_FileAction_CannotWriteFile(), "locked.jpg")},
        {"locked folder", 6, true, At("s.jpg"), At("d/F"), copyFail,
         MC::FillMsg(MC::Msg_FileAction_CannotWriteDir(), "F")},
        {"locked, no destination", 6, false, At("s.jpg"), FolderItem(), moveFail,
         MC::FillMsg(MC::Msg_FileAction_CannotWriteDir(), "")},
        {"inside the source: destination first", 8, false, At("d"), At("d/F"), moveFail,
         MC::FillMsg(MC::Msg_FileAction_CannotMoveInternal(), "F", "d")},
        {"folder onto a file", 10, true, At("d/F"), At("d/locked.jpg"), copyFail,
         MC::FillMsg(MC::Msg_FileAction_ReplaceErr(), "locked.jpg", "F")},
        {"not found", 1, true, At("gone"), At("d/F"), copyFail, MC::Msg_FileNotFound()},
        {"unexpected, no names", 1000, true, At("s.jpg"), At("d/F"), copyFail, MC::Error()},
        {"a source left beside its copy", 12, false, At("s.jpg"), At("d/F"), moveFail,
         MC::FillMsg(MC::Msg_FileAction_SourceLeft(), "s.jpg")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The prompter keeps the messages of all rows, so each row is judged by growth: a silent
        // code leaves the count as it was, any other adds exactly one.
        const size_t before = prompter->Messages().size();
        CopyMoveExecutor::ShowFileMngError(row.code, row.copy, row.source, row.dest);
        const auto messages = prompter->Messages();
        if (row.detail.isEmpty() && row.headline.isEmpty()) {
            EXPECT_EQ(messages.size(), before);
            continue;
        }
        ASSERT_EQ(messages.size(), before + 1);
        EXPECT_EQ(messages.back().message, row.headline);
        EXPECT_EQ(messages.back().explanation, row.detail);
        // These messages are plain notices: there is one button, and the cancel text stays empty.
        EXPECT_EQ(messages.back().action, MC::OK());
        EXPECT_TRUE(messages.back().cancel.isEmpty());
    }
}

// A folder dropped into its own subfolder: the refusal names both folders,
// as a drop makes the request (the destination is the place the folder
// would take inside the subfolder, which does not exist).
TEST_F(CopyMoveRunTest, TheRefusalToMoveAFolderIntoItselfNamesBothFolders) {
    Dir("d/F");
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "move");
        const size_t before = prompter->Messages().size();
        // The question is null because the refusal comes before any collision could be asked
        // about. A copy is refused with the same code and the same wording as a move.
        EXPECT_EQ(CopyMoveExecutor::CopyMove({At("d")}, At("d/F"), copy, false, true, nullptr),
                  FileMngError::InsideSource);
        const auto messages = prompter->Messages();
        ASSERT_EQ(messages.size(), before + 1);
        EXPECT_EQ(messages.back().explanation, MC::FillMsg(MC::Msg_FileAction_CannotMoveInternal(), "F", "d"));
    }
    EXPECT_TRUE(Has("d/F"));
}

// Cancels the run once `after` items are done, as the progress window's Stop.
class StopAfter : public CopyProgress {
public:
    explicit StopAfter(int after) : after_(after) {}

protected:
    void Changed() override {
        // Compares with >= so that a count already past the limit still stops the run; later
        // changes may simply ask for the cancel again.
        if (ItemsDone() >= after_) Cancel();
    }

private:
    int after_;
};

TEST_F(CopyMoveRunTest, MergedMoveAcrossFileSystemsDeletesSourcesOnlyAfterTheFlush) {
    Dir("a/F/S");
    Dir("b/F");
    Write("a/F/x.jpg", "new");
    Write("a/F/.dot", "dot");
    Write("a/F/S/y", "y");
    Write("b/F/x.jpg", "old");
    FaultFileSys across;
    // Makes the move behave as one between two disks although both folders lie under one root: the
    // items must be copied and their sources deleted, instead of being renamed into place.
    across.renameAcross = true;
    // The destination here is the place of the folder itself, b/F, which already exists and
    // therefore raises the collision answered with "merge".
    CopyMoveExecutor executor(std::make_shared<CopyMoveAction>(At("a/F"), At("b/F").NativePath(), false));
    executor.SetFileSys(&across);
    executor.SetQuestion(question);
    question->Answer(QStringLiteral("merge"));
    question->Answer(QStringLiteral("replace"));
    // The answers have to be in the plan before it is executed, so the test stops here if asking
    // fails.
    ASSERT_TRUE(executor.AskResolveCollision());
    EXPECT_EQ(executor.Execute(), 0);
    EXPECT_EQ(Bytes("b/F/x.jpg"), "new");
    EXPECT_EQ(Bytes("b/F/.dot"), "dot");
    EXPECT_EQ(Bytes("b/F/S/y"), "y");
    EXPECT_FALSE(Has("b/F/x_old.jpg"));
    EXPECT_FALSE(Has("a/F"));
    const QStringList calls = across.Calls();
    const auto firstSync = calls.indexOf(QRegularExpression("syncfs .*"));
    const QString sources = QRegularExpression::escape(At("a").NativePath());
    // The pattern is limited to paths under a, because deletions in b, such as that of the
    // replaced x.jpg, say nothing about the sources. The path is escaped since it may contain
    // characters special to regular expressions.
    const auto firstSourceGone = calls.indexOf(QRegularExpression("unlink " + sources + "/.*"));
    // A search without a match gives -1, and -1 is less than any index, so without this check a
    // run that never flushed would pass the comparison below. The order matters because data not
    // yet flushed can be lost in a crash, and the source would by then be gone.
    ASSERT_GE(firstSync, 0) << calls.join(QLatin1Char(10)).toStdString();
    ASSERT_GE(firstSourceGone, 0);
    EXPECT_LT(firstSync, firstSourceGone);
    EXPECT_TRUE(TempNamesUnder(root.PathBytes()).isEmpty());
}

// A file written into a folder moved to another disk, after its copy and
// before the flush: the folder stays with that file, the answer says so.
TEST_F(CopyMoveRunTest, AMoveAcrossFileSystemsKeepsWhatWasAddedAfterTheCopy) {
    Dir("a/F");
    Dir("b");
    Write("a/F/x.jpg", "x");
    struct LateWriter : FaultFileSys {
        QByteArray late;
        int SyncFileSystem(int fd) override {
            // The flush falls between the copy and the deletion of the sources, which makes it the
            // moment for a late change. The exchange empties the path as it is used, so a second
            // flush writes nothing.
            if (!late.isEmpty()) WriteBytes(std::exchange(late, QByteArray()), "written late");
            return FaultFileSys::SyncFileSystem(fd);
        }
    } sys;
    sys.renameAcross = true;
    sys.late = At("a/F").PathBytes() + "/late.txt";
    CopyMoveExecutor executor(std::make_shared<CopyMoveAction>(At("a/F"), At("b/F").NativePath(), false));
    executor.SetFileSys(&sys);
    executor.SetQuestion(question);
    ASSERT_TRUE(executor.AskResolveCollision());
    // Code 12 means the copy is complete but a source could not be removed entirely. The executor
    // names the folder a/F, not the late file, as what was left; x.jpg, which was copied, is still
    // deleted from it.
    EXPECT_EQ(executor.Execute(), 12);
    EXPECT_EQ(executor.SourcesLeft(), QList<FolderItem>{At("a/F")});
    EXPECT_EQ(Bytes("b/F/x.jpg"), "x");
    EXPECT_EQ(Bytes("a/F/late.txt"), "written late");
    EXPECT_FALSE(Has("a/F/x.jpg"));
}

TEST_F(CopyMoveRunTest, StopLeavesDoneItemsAndTheRestUntouched) {
    for (bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "copy" : "move");
        CopyMoveExecutor executor(Files(5, copy));
        // The cancel comes while the second item is being reported as done, so two of the five
        // items are finished and the run ends before a third.
        StopAfter stop(2);
        executor.SetProgress(&stop);
        EXPECT_EQ(executor.Execute(), 999);
        int done = 0;
        for (int i = 0; i < 5; ++i) {
            const QByteArray name = QByteArray::number(i), a = "a/" + name, b = "b/" + name;
            const bool there = Has(b.constData());
            done += there;
            EXPECT_EQ(Bytes(b.constData()), there ? name.repeated(1000) : QByteArray());
            // Each item is whole in one place, or in both for a copy.
            EXPECT_EQ(Has(a.constData()), copy || !there) << name.constData();
        }
        // The loop counts the finished items without assuming which ones they are, so the test
        // does not rest on the order of the run.
        EXPECT_EQ(done, 2);
        EXPECT_TRUE(TempNamesUnder(root.PathBytes()).isEmpty());
        // The second pass plans the same names again, so the files already in b would collide if
        // the tree were not built anew.
        TearDown();
        SetUp();
    }
}

TEST_F(CopyMoveRunTest, StopFromTheProgressWindowEndsTheTaskWith999) {
    const QList<CopyMoveActionRef> plan = Files(40, true);
    // Every new file takes a while, so the stop comes in the middle.
    struct Slow : FaultFileSys {
        // O_TMPFILE contains the bit of O_DIRECTORY on Linux, so the whole mask is compared;
        // testing for any common bit would also slow down the plain opening of folders.
        int OpenAt(int dirfd, const char* name, int flags, mode_t mode, int* fd) override {
            // A new file is made with a name or, where the file system can, without one.
            if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return FaultFileSys::OpenAt(dirfd, name, flags, mode, fd);
        }
    } slow;
    CopyMoveExecutor executor(plan);
    executor.SetFileSys(&slow);
    auto task = std::make_shared<TCopyMoveRun>(executor);
    EXPECT_EQ(task->TaskName(), MC::Copy());
    // The test needs the task running in the background so that it can cancel it from here, as the
    // progress window would.
    auto manager = TaskMng::Create(1, 5);
    manager->AddTask(task);
    // Waiting for b/3 makes sure the run is under way. With 40 files at 10 ms or more each, the
    // whole copy takes at least 400 ms, which leaves time for the cancel to arrive before the end.
    ASSERT_TRUE(WaitUntil([&] { return Has("b/3"); }));
    EXPECT_FALSE(task->GetStates().isEmpty());  // names the item at work
    task->ReqCancel();
    ASSERT_TRUE(WaitUntil([&] { return task->IsFinished(); }));
    EXPECT_EQ(task->Result(), 999);
    // This is the last file of the plan; its absence shows that the run was cut short and did not
    // just finish under another code.
    EXPECT_FALSE(Has("b/39"));
    EXPECT_TRUE(TempNamesUnder(root.PathBytes()).isEmpty());
}

TEST_F(CopyMoveRunTest, MainThreadTimersRunDuringALongCopy) {
    const QList<CopyMoveActionRef> plan = Files(20, false);
    struct Slow : FaultFileSys {
        // Within one file system a file is moved by renaming, so the delay sits here and not in
        // OpenAt. Twenty files at 15 ms each keep the run busy for at least 300 ms.
        int RenameAt(int fromDir, const char* from, int toDir, const char* to, unsigned flags) override {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            return FaultFileSys::RenameAt(fromDir, from, toDir, to, flags);
        }
    } slow;
    CopyMoveExecutor executor(plan);
    executor.SetFileSys(&slow);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    // The call returns only when the run is over, yet it must let the events of this thread
    // through meanwhile. If it simply blocked, ticks would still be 0 here. Some 30 ticks fit into
    // 300 ms, so asking for more than 3 leaves room for a slow machine.
    EXPECT_EQ(TCopyMoveRun::RunOnOwnManager(executor), 0);
    EXPECT_GT(ticks, 3);
    EXPECT_EQ(At("b").Count(), 20);
    EXPECT_EQ(At("a").Count(), 0);
}

TEST_F(CopyMoveRunTest, ASetAsideItemThatCannotBeDeletedStaysTheAnswer) {
    Dir("a/F");
    Dir("b/F/ro");
    Write("a/F/new", "n");
    Write("a/y.jpg", "y");
    Write("b/F/ro/stuck", "s");
    const QByteArray ro = At("b/F/ro").PathBytes();
    // The flag keeps entries from being removed from ro, while b/F around it can still be renamed.
    // Setting it takes privileges and a file system that supports it, hence the skip.
    if (!SetImmutable(ro, true)) GTEST_SKIP() << "no immutable flag here";
    struct Unlock {
        QByteArray path;
        // Clears the flag when the test body ends, before TearDown, as the temporary folder could
        // not be removed otherwise. The path is the one ro has after the run, when b/F has been
        // set aside as b/F_old.
        ~Unlock() { SetImmutable(path, false); }
    } unlock{At("b/F_old/ro").PathBytes()};
    question->Answer(QStringLiteral("replace"));
    // The folder's set-aside copy keeps what it could not delete; the file
    // after it is copied; the answer still says so.
    EXPECT_EQ(CopyMove({At("a/F"), At("a/y.jpg")}, "b", true, false, false), 6);
    // The new folder is complete although the old one could not be deleted; what remains of the
    // old one is kept under b/F_old and is not put back.
    EXPECT_EQ(Bytes("b/F/new"), "n");
    EXPECT_EQ(Bytes("b/y.jpg"), "y");
    EXPECT_EQ(Bytes("b/F_old/ro/stuck"), "s");
}

// A request plans, reads the collision question's facts and the names of
// its error message on a worker: the main thread asks the items' disk
// nothing, and asks the question itself.
TEST_F(CopyMoveRunTest, ARequestAsksTheItemsDiskNothingOnTheMainThread) {
    if (!FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    Dir("a/F");
    Dir("b");
    Write("a/x.jpg", "new");
    Write("b/x.jpg", "old");
    std::vector<bool> askedOnMain;
    class Recording : public ScriptedQuestion {
    public:
        explicit Recording(std::vector<bool>* on) : on_(on) {}
        // Records the thread of each question, then hands over to the scripted answers. The facts
        // must already hold both stats, so that nothing has to be read from the disk at this
        // point; length 3 is the size of "old".
        CollisionAnswer AskWith(const CollisionFacts& facts, bool isCopy) override {
            on_->push_back(MainThreadCallbackExecutor::IsMainThread());
            EXPECT_TRUE(facts.sourceStat.exists && facts.destinationStat.exists);
            EXPECT_EQ(facts.destinationStat.length, 3);
            return ScriptedQuestion::AskWith(facts, isCopy);
        }

    private:
        std::vector<bool>* on_;
    };
    const auto recording = std::make_shared<Recording>(&askedOnMain);
    recording->Answer(QStringLiteral("keepboth"));
    // The CopyMove helper passes on whatever the fixture's question holds, so replacing it here is
    // enough for both requests.
    question = recording;
    int copied = -1, refused = -1;
    const std::vector<FsCall> calls = MainThreadFsCalls([&] {
        copied = CopyMove({At("a/x.jpg")}, "b", true);
        // A folder into itself: refused, and told with both names.
        refused = CopyMove({At("a/F")}, "a/F", false);
    });
    // Calls outside the test root are left out: the rule concerns the disk of the items, not what
    // else the process reads.
    std::vector<FsCall> mine;
    for (const FsCall& call : calls)
        if (QString::fromStdString(call.path).startsWith(root.NativePath())) mine.push_back(call);
    EXPECT_TRUE(mine.empty()) << Describe(mine);
    EXPECT_EQ(copied, 0);
    // A single entry means one question for both requests, asked on the main thread; the refused
    // move asks none.
    EXPECT_EQ(askedOnMain, std::vector<bool>{true});
    EXPECT_EQ(Bytes("b/x.jpg"), "new");
    EXPECT_EQ(Bytes("b/x_old.jpg"), "old");
    EXPECT_EQ(refused, FileMngError::InsideSource);
    // The successful copy shows nothing, so the one message belongs to the refusal. Its names,
    // too, had to be read without the main thread touching the disk.
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_TRUE(prompter->Messages()[0].explanation.contains(QStringLiteral("F")));
}

TEST_F(CopyMoveRunTest, DropIntoAFolderMovesWithTheRegisteredExecutor) {
    FileOps::Init();
    // Checks that Init has registered this executor, since the drop below reaches it through the
    // service and not by a direct call.
    EXPECT_NE(std::dynamic_pointer_cast<CopyMoveExecutorService>(CopyMoveServices::Service()), nullptr);
    Dir("a");
    Dir("b");
    Write("a/x.jpg", "x");
    // The probe decides between copying and moving on a drop. Answering false makes this one a
    // move whatever keys are held down; it is reset to null afterwards so that later tests do not
    // inherit it.
    CopyMoveServices::SetCopyModifierProbe([] { return false; });
    const auto folder = KavioFolderMng::NewKavioFolder(At("b"));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->MoveFInto({At("a/x.jpg")}), 0);
    CopyMoveServices::SetCopyModifierProbe(nullptr);
    EXPECT_EQ(Bytes("b/x.jpg"), "x");
    EXPECT_FALSE(Has("a/x.jpg"));
}

} // namespace

} // namespace kavio::test
