// Planning of copy and move steps: redirection, refusals (on canonical paths,
// byte for byte), collisions and their automatic methods, the log line and
// the expansion of a merged folder.
#include "CopyMoveFixture.h"

#include "fileops/copymove/CopyMoveAction.h"

#include <algorithm>

namespace kavio::test {

namespace {

// Builds one small tree for all the tests: sources in a, names already taken in c, a file named
// like a folder in d, and links that lead back into a. Planning happens in the constructor of the
// action, so Make gives either a planned step or an exception.
class CopyMoveActionTest : public CopyMoveFixture {
protected:
    void SetUp() override {
        CopyMoveFixture::SetUp();
        Dir("a/F/G");
        // Begins with the same letters as the folder F beside it, so a test for "inside F" that
        // compared only the beginning of the path would wrongly refuse it.
        Dir("a/FG");
        Dir("b");
        Dir("c/F");
        Dir("d");
        Write("a/x.jpg", "new");
        Write("a/.hid", "h");
        Write("c/x.jpg", "old");
        Write("c/.hid", "h");
        Write("c/.x.jpg", "dot");
        Write("d/F", "file");
        // The links give the source a second path. A comparison of the paths as written would miss
        // that la/x.jpg is a/x.jpg, and that lg/F lies inside a/F.
        Link("la", At("a").PathBytes());
        Link("lg", At("a/F/G").PathBytes());
    }
    CopyMoveActionRef Make(const char* source, const char* dest, bool copy = true) {
        // A null destination becomes an empty path, for the case in which no item can be named.
        return std::make_shared<CopyMoveAction>(At(source), dest ? At(dest).NativePath() : QString(), copy);
    }
    QString Path(const char* rel) const { return At(rel).NativePath(); }
};

TEST_F(CopyMoveActionTest, PlansRefusesAndSettlesCollisions) {
    struct Row {
        const char* label;
        const char* source;
        const char* dest;     // null: a path that names nothing
        int code;             // 0: planned
        const char* planned;  // the destination planned
        bool collides;
        const char* method;
    };
    // Two rows side by side show the rule for folders: a/F to a/F/G/F is refused with 8, as the
    // target lies within the source, while a/F to a/FG/F is planned.
    const Row rows[] = {
        {"file into a folder goes inside it", "a/x.jpg", "b", 0, "b/x.jpg", false, ""},
        {"inside it, a collision is judged there", "a/x.jpg", "c", 0, "c/x.jpg", true, ""},
        {"folder onto a file", "a/F", "d/F", 10, nullptr, false, ""},
        {"folder onto a folder collides", "a/F", "c/F", 0, "c/F", true, ""},
        {"onto itself", "a/x.jpg", "a/x.jpg", 7, nullptr, false, ""},
        {"onto its own folder", "a/x.jpg", "a", 7, nullptr, false, ""},
        {"folder into its own inside", "a/F", "a/F/G/F", 8, nullptr, false, ""},
        {"a name that merely begins alike", "a/F", "a/FG/F", 0, "a/FG/F", false, ""},
        {"letter case makes another folder", "a/F", "a/f", 0, "a/f", false, ""},
        {"a link leads onto the source", "a/x.jpg", "la/x.jpg", 7, nullptr, false, ""},
        {"a link leads into the source", "a/F", "lg/F", 8, nullptr, false, ""},
        {"invisible source is skipped", "a/.hid", "c/.hid", 0, "c/.hid", true, "skip"},
        {"invisible item in the way is replaced", "a/x.jpg", "c/.x.jpg", 0, "c/.x.jpg", true, "replace"},
        {"an unusable path plans nothing to collide with", "a/x.jpg", nullptr, 0, "", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        try {
            const CopyMoveActionRef action = Make(row.source, row.dest);
            // Reached only when the constructor did not throw, so a row that expects a refusal
            // fails here.
            EXPECT_EQ(row.code, 0);
            EXPECT_EQ(action->GetDestPath(), *row.planned ? Path(row.planned) : QString());
            EXPECT_EQ(action->HasCollision(), row.collides);
            // The method is set in advance only for invisible items: skip when the source is
            // invisible, replace when the item in the way is. Other collisions leave it empty, to
            // be decided later.
            EXPECT_EQ(action->CollisionSolvingMethod, QString::fromLatin1(row.method));
            EXPECT_EQ(action->GetSource(), At(row.source));
        } catch (const FileActionException& e) {
            // A row that should have been planned has code 0 and fails here, as the exception
            // carries another code.
            EXPECT_EQ(e.ErrorCode, row.code);
            EXPECT_EQ(e.Source, At(row.source));
            EXPECT_TRUE(e.Message().isEmpty());
            if (row.code == 10) {
                EXPECT_EQ(e.Dest, At(row.dest));
            }
        }
    }
}

TEST_F(CopyMoveActionTest, LogLinesAreExact) {
    const CopyMoveActionRef replace = Make("a/x.jpg", "c/x.jpg", true);
    replace->CollisionSolvingMethod = QStringLiteral("replace");
    // The last part of the line names the method of a collision. It is empty without a collision,
    // and reads "collision:" with nothing after it while the method is still open.
    EXPECT_EQ(replace->ToString(), "Copy : " + Path("a/x.jpg") + " -> " + Path("c/x.jpg") + " : collision:replace");
    EXPECT_EQ(Make("a/x.jpg", "b/x.jpg", false)->ToString(), "Move : " + Path("a/x.jpg") + " -> " + Path("b/x.jpg") + " : ");
    // The destination is the folder c, so the step is first redirected to c/x.jpg; the collision
    // in the log line is the one found there.
    const CopyMoveActionRef undecided = Make("a/x.jpg", "c", false);
    EXPECT_EQ(undecided->ToString(), "Move : " + Path("a/x.jpg") + " -> " + Path("c/x.jpg") + " : collision:");
}

TEST_F(CopyMoveActionTest, ExpandingAnEmptyCollidingFolderLeavesAMakeFolderStep) {
    Dir("e/F");
    Dir("f/F");
    const CopyMoveActionRef action = Make("e/F", "f/F");
    ASSERT_TRUE(action->HasCollision());
    const auto list = action->ResolveFolderActionToFilesAction(true);
    ASSERT_EQ(list.size(), 1);
    // The list holds the very same object, not a new step: the expansion turns the action itself
    // into the one that makes the folder. A caller who keeps the action sees it changed.
    EXPECT_EQ(list[0], action);
    EXPECT_TRUE(action->IsMkDirOnly());
    EXPECT_FALSE(action->HasCollision());  // though the folder exists
    EXPECT_EQ(action->ToString(), "MkDir : " + Path("e/F") + " -> " + Path("f/F") + " : ");
}

TEST_F(CopyMoveActionTest, ExpansionGoesDownOnlyThroughCollidingFolders) {
    Dir("s/F/S/T");
    Dir("s/F/U");
    Write("s/F/x.jpg", "1");
    Write("s/F/S/y.jpg", "2");
    // Only F and S exist at the destination, so the expansion opens these two. U and T have
    // nothing in their way and stay single steps with all they contain.
    Dir("t/F/S");
    const CopyMoveActionRef top = Make("s/F", "t/F", false);
    const auto list = top->ResolveFolderActionToFilesAction(true);
    QStringList lines;
    // Keeps the kind and the two paths and drops the part about the collision, which this test
    // does not judge.
    for (const auto& a : list) lines << a->ToString().section(QStringLiteral(" : "), 0, 1);
    // Gives -1 for a line that is missing, so the checks for a position above 0 also prove that
    // the line is there.
    const auto index = [&](const QString& line) { return lines.indexOf(line); };
    const QString mkF = "MkDir : " + Path("s/F") + " -> " + Path("t/F");
    const QString mkS = "MkDir : " + Path("s/F/S") + " -> " + Path("t/F/S");
    const QString x = "Move : " + Path("s/F/x.jpg") + " -> " + Path("t/F/x.jpg");
    const QString u = "Move : " + Path("s/F/U") + " -> " + Path("t/F/U");
    const QString y = "Move : " + Path("s/F/S/y.jpg") + " -> " + Path("t/F/S/y.jpg");
    const QString t = "Move : " + Path("s/F/S/T") + " -> " + Path("t/F/S/T");
    // Two steps make the folders F and S; the other four move x.jpg, U, y.jpg and T.
    ASSERT_EQ(lines.size(), 6) << lines.join('\n').toStdString();
    EXPECT_EQ(index(mkF), 0);
    // The order among the items of one folder is left open, as it depends on the listing. Only the
    // step for F has a fixed place, the first.
    for (const QString& line : {mkS, x, u, y, t}) EXPECT_GT(index(line), 0) << line.toStdString();
    // A folder's make step comes before its items; U and T go whole.
    EXPECT_LT(index(mkS), index(y));
    EXPECT_LT(index(mkS), index(t));
    // Depth first: S's items follow its make step at once.
    EXPECT_LE(index(y), index(mkS) + 2);
    EXPECT_LE(index(t), index(mkS) + 2);
}

TEST_F(CopyMoveActionTest, RefusalInsideTheExpansionReachesTheCaller) {
    Dir("s/F/sub");
    Dir("t/F");
    // A file where the source has a folder: the step for sub is refused while F is being expanded,
    // although F over F alone is a permitted collision.
    Write("t/F/sub", "a file");
    const CopyMoveActionRef top = Make("s/F", "t/F");
    try {
        top->ResolveFolderActionToFilesAction(true);
        FAIL() << "no refusal";
    } catch (const FileActionException& e) {
        EXPECT_EQ(e.ErrorCode, 10);
        EXPECT_EQ(e.Dest, At("t/F/sub"));
    }
    // The top step has already been turned into a make-folder step when the refusal comes, and it
    // is not turned back. After such an exception the action is no longer the one that was
    // planned.
    EXPECT_TRUE(top->IsMkDirOnly());
}

TEST_F(CopyMoveActionTest, ExecutorTakesOnlyPlansOfOneDirection) {
    // An empty plan has no direction to take over, so it is refused just like a plan that mixes
    // copying and moving.
    EXPECT_THROW(CopyMoveExecutor(QList<CopyMoveActionRef>{}), InvalidParamException);
    EXPECT_THROW(CopyMoveExecutor({Make("a/x.jpg", "b", true), Make("a/.hid", "b", false)}), InvalidParamException);
    CopyMoveExecutor one(Make("a/x.jpg", "b", false));
    // The direction comes from the single action given, here a move.
    EXPECT_FALSE(one.GetIsCopy());
    EXPECT_EQ(one.GetActions().size(), 1);
    // Nothing has been run yet, so there is no last action to report.
    EXPECT_EQ(one.GetLastAction(), nullptr);
}

} // namespace

} // namespace kavio::test
