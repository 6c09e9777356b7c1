// Where moved items went: the place of an item after a move of it or of a
// folder holding it, and the copy engine telling each move it made, a move
// across file systems only once its source is gone.
#include "CopyFixture.h"
#include "runtime/files/CopyEngine.h"
#include "runtime/files/ItemMoves.h"
#include "support/FaultFileSys.h"
#include "support/ItemMovesRecorder.h"

#include <cerrno>

namespace kavio::test {
namespace {

TEST(ItemMoves, AnItemFollowsAMoveOfItselfOrOfAFolderHoldingIt) {
    struct Case {
        const char* label;
        const char* item;
        const char* from;
        const char* to;
        // A case with nullptr expects a null FolderItem, not the item's old place.
        const char* expected; // nullptr: not moved
    } cases[] = {
        {"the item itself", "/d/a.jpg", "/d/a.jpg", "/d/b.jpg", "/d/b.jpg"},
        {"inside the moved folder", "/d/sub/x/a.jpg", "/d/sub", "/e/moved", "/e/moved/x/a.jpg"},
        {"a sibling whose name starts alike", "/d/sub2/a.jpg", "/d/sub", "/e/moved", nullptr},
        {"the folder above the moved one", "/d", "/d/sub", "/e/moved", nullptr},
        {"another item", "/d/c.jpg", "/d/a.jpg", "/d/b.jpg", nullptr},
        {"a name that is no UTF-8", "/d/caf\xe9/a.jpg", "/d/caf\xe9", "/d/cafe", "/d/cafe/a.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The part below the moved folder is carried over: /d/sub/x/a.jpg with /d/sub moved to
        // /e/moved keeps /x/a.jpg and gives /e/moved/x/a.jpg. The match must end at a slash:
        // /d/sub2/a.jpg begins with the text /d/sub, yet lies outside that folder. Native bytes
        // are used so that the name with \xe9 is compared without decoding.
        const FolderItem moved = ItemMoves::Followed(FolderItem::FromNativeBytes(c.item),
                                                     FolderItem::FromNativeBytes(c.from),
                                                     FolderItem::FromNativeBytes(c.to));
        EXPECT_EQ(moved, c.expected ? FolderItem::FromNativeBytes(c.expected) : FolderItem());
    }
    // With no item there is nothing to follow, whatever the move was.
    EXPECT_TRUE(ItemMoves::Followed(FolderItem(), FolderItem("/d"), FolderItem("/e")).IsNull());
}

using ItemMovesEngineTest = CopyFixture;

TEST_F(ItemMovesEngineTest, EveryMoveThatHappenedIsToldAndNoOther) {
    MakeTree();
    mkdir(Path("dest").PathBytes().constData(), 0755);
    // Starts recording only once the tree and the target folder are made. It listens until the end
    // of the test, so the last check covers every step.
    const ItemMovesRecorder moves(root);

    // Rename takes a bare name and stays in the folder; the b.txt made here is what stands in the
    // way of the next move.
    ASSERT_EQ(Path("tree/a.txt").Rename("b.txt"), 0);
    EXPECT_EQ(Path("tree/empty").MoveTo(Path("tree/b.txt")), EEXIST) << "taken: nothing moved";
    EXPECT_EQ(Path("tree/gone").MoveTo(Path("dest/gone")), ENOENT);
    {
        CopyEngine engine;
        ASSERT_EQ(engine.Copy(Path("tree/ro"), Path("dest/ro")), 0) << "a copy moves nothing";
        ASSERT_EQ(engine.Move(Path("tree/sub"), Path("dest/sub")), 0);
        EXPECT_EQ(engine.Finish(), 0);
    }
    // Comparing the whole list also checks the order, and that the two refused moves and the copy
    // left no entry.
    EXPECT_EQ(moves.Told(), QStringList({"tree/a.txt -> tree/b.txt", "tree/sub -> dest/sub"}));
}

TEST_F(ItemMovesEngineTest, AMoveAcrossFileSystemsIsToldOnceItsSourceIsGone) {
    MakeTree();
    mkdir(Path("dest").PathBytes().constData(), 0755);
    const ItemMovesRecorder moves(root);
    {
        FaultFileSys sys;
        // Makes a rename behave as if the target were on another file system, so the engine has to
        // copy and then remove the source.
        sys.renameAcross = true;
        // The file system is declared before the engine, so it is destroyed after it and the
        // pointer stays valid throughout.
        CopyEngine engine(nullptr, &sys);
        ASSERT_EQ(engine.Move(Path("tree/sub"), Path("dest/sub")), 0);
        EXPECT_TRUE(moves.Told().isEmpty()) << "copied, the source still there";
        // The source goes in Finish, and the move is told then; Move alone had only made the copy.
        EXPECT_EQ(engine.Finish(), 0);
        EXPECT_EQ(moves.Told(), QStringList({"tree/sub -> dest/sub"}));
    }
    // A flush that fails keeps the source where it was: nothing moved.
    {
        FaultFileSys sys;
        sys.renameAcross = true;
        sys.syncError = EIO;
        CopyEngine engine(nullptr, &sys);
        // Move still answers 0, as the failing flush comes later; a caller learns of EIO only from
        // Finish and so must check both answers.
        ASSERT_EQ(engine.Move(Path("tree/ro"), Path("dest/ro")), 0);
        EXPECT_EQ(engine.Finish(), EIO);
        EXPECT_TRUE(Path("tree/ro").Exists());
    }
    // The one entry is from the first block; the failed move added none.
    EXPECT_EQ(moves.Told(), QStringList({"tree/sub -> dest/sub"}));
}

} // namespace
} // namespace kavio::test
