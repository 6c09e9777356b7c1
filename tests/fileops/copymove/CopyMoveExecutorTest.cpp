// Copy and move requests with scripted answers, and the disk after each.
#include "CopyMoveFixture.h"

#include "messages/MC.h"
#include "platform/desktop/Trash.h"

#include <map>

namespace kavio::test {

namespace {

using CopyMoveExecutorTest = CopyMoveFixture;

// Each item's destination here is the item itself, so the request ends with code 7 before anything
// is asked or shown. Comparing tree snapshots taken before and after catches any stray change
// under the root, including a set-aside name or a leftover, which checks on the two files alone
// would miss.
TEST_F(CopyMoveExecutorTest, DroppingOntoTheOwnFolderEndsSilently) {
    Dir("a");
    Write("a/x.jpg", "x");
    Write("a/y.jpg", "y");
    const TreeSnapshot before = SnapshotTree(root.PathBytes());
    EXPECT_EQ(CopyMove({At("a/x.jpg"), At("a/y.jpg")}, "a", false), 7);
    EXPECT_EQ(SnapshotTree(root.PathBytes()), before);
    EXPECT_TRUE(prompter->Messages().empty());
    EXPECT_TRUE(question->asked.empty());
}

// The fourth argument turns on renaming, so a taken name leads to a numbered one instead of a
// question. The first request finds x.jpg taken and writes x_2.jpg; the second finds both taken
// and writes x_3.jpg.
TEST_F(CopyMoveExecutorTest, DuplicatingInPlaceFindsFreeNames) {
    Dir("a");
    Write("a/x.jpg", "x");
    EXPECT_EQ(CopyMove({At("a/x.jpg")}, "a", true, true), 0);
    EXPECT_EQ(CopyMove({At("a/x.jpg")}, "a", true, true), 0);
    EXPECT_EQ(Bytes("a/x_2.jpg"), "x");
    EXPECT_EQ(Bytes("a/x_3.jpg"), "x");
    EXPECT_TRUE(question->asked.empty());
}

TEST_F(CopyMoveExecutorTest, EachAnswerLeavesItsDisk) {
    struct Row {
        const char* label;
        const char* method;
        // An empty xOld stands for a missing file, so the loop checks Has as well as Bytes: the
        // bytes alone could not tell an absent x_old.jpg from an empty one.
        QByteArray x, xOld;  // bytes of b/x.jpg and b/x_old.jpg ("" missing)
    };
    const Row rows[] = {
        {"keepboth sets the old one aside", "keepboth", "new", "old"},
        {"replace deletes the old one for good", "replace", "new", ""},
        {"skip changes nothing", "skip", "old", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Dir("a");
        Dir("b");
        Write("a/x.jpg", "new");
        Write("b/x.jpg", "old");
        question->Answer(QString::fromLatin1(row.method));
        EXPECT_EQ(CopyMove({At("a/x.jpg")}, "b", true), 0);
        ASSERT_EQ(question->asked.size(), 1u);
        EXPECT_EQ(question->asked[0].source, At("a/x.jpg").PathBytes());
        EXPECT_EQ(question->asked[0].destination, At("b/x.jpg").PathBytes());
        EXPECT_EQ(Bytes("a/x.jpg"), "new");
        EXPECT_EQ(Bytes("b/x.jpg"), row.x);
        EXPECT_EQ(Has("b/x_old.jpg"), !row.xOld.isEmpty());
        EXPECT_EQ(Bytes("b/x_old.jpg"), row.xOld);
        EXPECT_TRUE(TempNamesUnder(root.PathBytes()).isEmpty());
        question->asked.clear();
        // Each row needs a fresh tree and a fresh question: the x_old.jpg left by the keepboth row
        // would make the replace row fail, since that row expects no such file. The SetUp of the
        // last row is matched by the TearDown that gtest runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(CopyMoveExecutorTest, CancellingAQuestionRunsNothing) {
    Dir("a");
    Dir("b");
    Write("a/free.jpg", "f");
    Write("a/x.jpg", "new");
    Write("b/x.jpg", "old");
    // The cancelled question concerns x.jpg, yet free.jpg, which collides with nothing and comes
    // first in the list, must stay as well. The unchanged snapshot therefore shows that the
    // questions are settled before the first item is moved.
    question->Cancel();
    const TreeSnapshot before = SnapshotTree(root.PathBytes());
    EXPECT_EQ(CopyMove({At("a/free.jpg"), At("a/x.jpg")}, "b", false), 999);
    EXPECT_EQ(SnapshotTree(root.PathBytes()), before);
    EXPECT_TRUE(prompter->Messages().empty());
}

TEST_F(CopyMoveExecutorTest, FolderAnswerForAllDoesNotAnswerFiles) {
    Dir("a/F1");
    Dir("a/F2");
    Dir("b/F1");
    Dir("b/F2");
    Write("a/F1/1", "1");
    Write("a/F2/2", "2");
    Write("a/x.jpg", "new");
    Write("b/x.jpg", "old");
    // The applyAll answer given for F1 also settles F2, so the second queued answer is still there
    // when x.jpg comes up. Had the folder answer covered files too, x.jpg would have been set
    // aside without a second question, and b/x.jpg would hold "new".
    question->Answer(QStringLiteral("keepboth"), true);
    question->Answer(QStringLiteral("skip"));
    EXPECT_EQ(CopyMove({At("a/F1"), At("a/F2"), At("a/x.jpg")}, "b", true), 0);
    ASSERT_EQ(question->asked.size(), 2u);
    EXPECT_EQ(question->asked[0].source, At("a/F1").PathBytes());
    EXPECT_EQ(question->asked[1].source, At("a/x.jpg").PathBytes());
    EXPECT_TRUE(Has("b/F1_old") && Has("b/F2_old") && Has("b/F1/1") && Has("b/F2/2"));
    EXPECT_EQ(Bytes("b/x.jpg"), "old");
}

TEST_F(CopyMoveExecutorTest, MergeAsksForCollidingFilesOnlyAndMergesSubFoldersSilently) {
    Dir("a/F/S");
    Dir("b/F/S");
    Write("a/F/x.jpg", "new x");
    Write("a/F/y.jpg", "new y");
    Write("a/F/S/z.jpg", "new z");
    Write("b/F/x.jpg", "old x");
    Write("b/F/S/z.jpg", "old z");
    Write("b/F/keep.jpg", "keep");
    question->Answer(QStringLiteral("merge"));
    // Answers by name are looked up before the queue, so the test does not depend on the order in
    // which the merge meets x.jpg and S/z.jpg. The queued "merge" goes to F, which has no answer
    // by name. S exists on both sides as well, but it is merged without a question of its own.
    question->AnswerFor("x.jpg", QStringLiteral("replace"));
    question->AnswerFor("z.jpg", QStringLiteral("keepboth"));
    EXPECT_EQ(CopyMove({At("a/F")}, "b", true), 0);
    ASSERT_EQ(question->asked.size(), 3u);  // F, then x.jpg and S/z.jpg
    EXPECT_EQ(question->asked[0].source, At("a/F").PathBytes());
    EXPECT_EQ(Bytes("b/F/x.jpg"), "new x");
    EXPECT_FALSE(Has("b/F/x_old.jpg"));
    EXPECT_EQ(Bytes("b/F/y.jpg"), "new y");
    EXPECT_EQ(Bytes("b/F/keep.jpg"), "keep");
    EXPECT_EQ(Bytes("b/F/S/z.jpg"), "new z");
    EXPECT_EQ(Bytes("b/F/S/z_old.jpg"), "old z");
    EXPECT_EQ(Bytes("a/F/x.jpg"), "new x");  // a copy keeps its sources
}

// Nothing in b bears the name when the request starts; the clash arises between the two sources.
// The first copy is made and stays, the second ends the run with code 4. No answer is queued, so a
// question here would have counted as cancelled and given 999 instead.
TEST_F(CopyMoveExecutorTest, TwoSourcesOfOneNameStopAtTheSecond) {
    Dir("a");
    Dir("c");
    Dir("b");
    Write("a/x.jpg", "a");
    Write("c/x.jpg", "c");
    EXPECT_EQ(CopyMove({At("a/x.jpg"), At("c/x.jpg")}, "b", true), 4);
    EXPECT_EQ(Bytes("b/x.jpg"), "a");
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].explanation, MC::FillMsg(MC::Msg_FileAction_ReplaceErr(), "x.jpg", "x.jpg"));
}

// The skip counts as success. With no answer queued, a question would have been cancelled and the
// result would be 999, not 0.
TEST_F(CopyMoveExecutorTest, InvisibleCollidingSourceIsSkippedWithoutAQuestion) {
    Dir("a");
    Dir("b");
    Write("a/.dot", "new");
    Write("b/.dot", "old");
    EXPECT_EQ(CopyMove({At("a/.dot")}, "b", true), 0);
    EXPECT_TRUE(question->asked.empty());
    EXPECT_EQ(Bytes("b/.dot"), "old");
}

// With no item to name, the message falls back to the general error text under the usual "copy
// failed" headline.
TEST_F(CopyMoveExecutorTest, EmptyListIsAnUnexpectedFailure) {
    EXPECT_EQ(CopyMove({}, "", true), 1000);
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].message, MC::FillMsg(MC::Msg_Fail(), MC::Copy()));
    EXPECT_EQ(prompter->Messages()[0].explanation, MC::Error());
}

TEST_F(CopyMoveExecutorTest, NoFreeOldNameLeavesEverything) {
    Dir("a");
    Dir("b");
    Write("a/x.jpg", "new");
    Write("b/x.jpg", "old");
    Write("b/x_old.jpg", "o");
    // Together with x_old.jpg this takes 999 names: the plain one and x_old2.jpg to x_old999.jpg.
    // The search for a free name then gives up with code 6, and neither the source nor the file it
    // collides with has been touched.
    for (int n = 2; n <= 999; ++n) Write(("b/x_old" + QByteArray::number(n) + ".jpg").constData(), "o");
    question->Answer(QStringLiteral("keepboth"));
    EXPECT_EQ(CopyMove({At("a/x.jpg")}, "b", false), 6);
    EXPECT_EQ(Bytes("a/x.jpg"), "new");
    EXPECT_EQ(Bytes("b/x.jpg"), "old");
}

TEST_F(CopyMoveExecutorTest, MergedMoveTakesDotFilesAndRemovesTheEmptiedSource) {
    Dir("a/F/S");
    Dir("b/F");
    Write("a/F/.config", "dot");
    Write("a/F/x.jpg", "new");
    Write("a/F/S/.hidden", "dot2");
    Write("b/F/x.jpg", "old");
    // The answers are used in the order of asking: F itself first, then x.jpg, the one file inside
    // with a namesake. The dot file .config has none in b/F, so it moves over without being
    // skipped, and S arrives together with its hidden file.
    question->Answer(QStringLiteral("merge"));
    question->Answer(QStringLiteral("replace"));
    EXPECT_EQ(CopyMove({At("a/F")}, "b", false), 0);
    EXPECT_EQ(Bytes("b/F/.config"), "dot");
    EXPECT_EQ(Bytes("b/F/x.jpg"), "new");
    EXPECT_EQ(Bytes("b/F/S/.hidden"), "dot2");
    // The source folder can go only once it is empty, so this also shows that no dot file was left
    // behind in it.
    EXPECT_FALSE(Has("a/F"));
    EXPECT_TRUE(Has("a"));
}

TEST_F(CopyMoveExecutorTest, MergedMoveKeepsASourceFolderThatStillHoldsASkippedDotFile) {
    Dir("a/F");
    Dir("b/F");
    Write("a/F/.dot", "mine");
    Write("a/F/x.jpg", "x");
    Write("b/F/.dot", "theirs");
    // One answer is enough: the colliding .dot is skipped without a question, and x.jpg has no
    // namesake. Since .dot remains in a/F, the folder must remain too, and the move still returns
    // 0.
    question->Answer(QStringLiteral("merge"));
    EXPECT_EQ(CopyMove({At("a/F")}, "b", false), 0);
    EXPECT_EQ(Bytes("a/F/.dot"), "mine");  // skipped, never deleted
    EXPECT_EQ(Bytes("b/F/.dot"), "theirs");
    EXPECT_EQ(Bytes("b/F/x.jpg"), "x");
    EXPECT_FALSE(Has("a/F/x.jpg"));
}

TEST_F(CopyMoveExecutorTest, ReplacingAFolderSparesWhatALinkInsideLeadsTo) {
    Dir("outside");
    Write("outside/keep.txt", "keep");
    Dir("a/F");
    Dir("b/F");
    Write("a/F/new.txt", "new");
    // The link points out of the folder being replaced but stays inside the test root, so damage
    // to its target would be seen. Deleting the old folder has to remove the link itself and not
    // descend through it into "outside".
    Link("b/F/out", At("outside").PathBytes());
    question->Answer(QStringLiteral("replace"));
    EXPECT_EQ(CopyMove({At("a/F")}, "b", true), 0);
    EXPECT_EQ(Bytes("outside/keep.txt"), "keep");
    EXPECT_EQ(Bytes("b/F/new.txt"), "new");
    EXPECT_FALSE(Has("b/F/out"));
    EXPECT_FALSE(Has("b/F_old"));
}

// Items taken out of the trash take their trash entries with them, however
// they go (a plain move, a folder merged into its namesake); a copy, or an
// item skipped, stays in the trash with its entry.
TEST_F(CopyMoveExecutorTest, AnItemMovedOutOfTheTrashTakesItsTrashEntry) {
    ScopedXdgHome xdg;
    Dir("a/F");
    Dir("b/F");
    Write("b/skip.jpg", "theirs");
    Write("a/copy.jpg", "c");
    Write("a/move.jpg", "m");
    Write("a/skip.jpg", "s");
    Write("a/F/in.jpg", "in");
    std::map<QByteArray, desktop::TrashResult> trashed;
    for (const char* name : {"copy.jpg", "move.jpg", "skip.jpg", "F"}) {
        trashed[name] = desktop::MoveToTrash(At("a").ChildBytes(name));
        // An assertion, because the requests below work on the trashed items and would mean
        // nothing if one had not reached the trash.
        ASSERT_EQ(trashed[name].error, 0) << name;
    }
    const auto out = [&](const char* name) { return QList<FolderItem>{trashed[name].trashedItem}; };

    // Neither copy.jpg nor move.jpg has a namesake in b, so these two requests use up no answers.
    // The answers to skip.jpg and F are queued right before their own requests.
    EXPECT_EQ(CopyMove(out("copy.jpg"), "b", true), 0);
    EXPECT_EQ(CopyMove(out("move.jpg"), "b", false), 0);
    question->Answer(QStringLiteral("skip"));
    EXPECT_EQ(CopyMove(out("skip.jpg"), "b", false), 0);
    question->Answer(QStringLiteral("merge"));
    EXPECT_EQ(CopyMove(out("F"), "b", false), 0);

    EXPECT_EQ(Bytes("b/copy.jpg"), "c");
    EXPECT_EQ(Bytes("b/move.jpg"), "m");
    EXPECT_EQ(Bytes("b/skip.jpg"), "theirs");
    EXPECT_EQ(Bytes("b/F/in.jpg"), "in");
    for (const auto& [name, result] : trashed) {
        // The trashed item and its info file must share one fate: both stay for the copied and the
        // skipped item, both go for the moved file and the merged folder. An info file left alone
        // would describe an item that is no longer in the trash.
        const bool stays = name == "copy.jpg" || name == "skip.jpg";
        EXPECT_EQ(result.trashedItem.Exists(), stays) << name.constData();
        EXPECT_EQ(result.infoFile.Exists(), stays) << name.constData();
    }
}

} // namespace

} // namespace kavio::test
