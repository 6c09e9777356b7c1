// The editable picture of a picture tab: its undo steps, the edit lock and
// whether the tab holds edits its file lacks.
#include "picture/viewer/document/EditablePicture.h"

#include "support/Pixels.h"
#include "support/SyslogCapture.h"
#include "support/TestSupport.h"

#include <QtGui/QColor>
#include <gtest/gtest.h>

namespace kavio {
namespace {

using Owner = EditablePicture::LockOwner;

// Each step is one colour, so a picture tells which step it is.
Picture Step(Qt::GlobalColor c) { return test::SolidPicture(8, 6, QColor(c)); }

// Without a picture this gives an invalid QColor, which equals none of the named colours, so a
// missing step fails a comparison instead of crashing. One pixel is enough, as each step is a
// single colour.
QColor ColourOf(const Picture& p) { return p ? p->Image().pixelColor(0, 0) : QColor(); }
QColor Shown(EditablePicture& e) { return ColourOf(e.Picture(false)); }

// One edit as the tab's editor ends it: a new step, then the result in it.
void Edit(EditablePicture& e, Qt::GlobalColor c, const Owner& owner = nullptr) {
    // The order matters: Stack opens the new step and ChangePicture writes into the current one.
    // The other way round, the result would overwrite the step meant for undoing.
    e.Stack(owner);
    e.ChangePicture(Step(c), owner);
}

// The empty FolderItem means there is no file behind the picture.
std::shared_ptr<EditablePicture> Opened(int64_t depth, Qt::GlobalColor c = Qt::red) {
    return std::make_shared<EditablePicture>(depth, Step(c), FolderItem());
}

class EditablePictureTest : public ::testing::Test {
protected:
    test::ScopedXdgHome xdg_;
};

TEST_F(EditablePictureTest, DepthThreeKeepsTheLastFourStepsAndUndoesDownToTheOldest) {
    auto e = Opened(3);
    // Red and four edits make five steps for four slots, so red is pushed out. Green, blue, cyan
    // and magenta hold indices 0 to 3.
    for (Qt::GlobalColor c : {Qt::green, Qt::blue, Qt::cyan, Qt::magenta}) Edit(*e, c);
    EXPECT_EQ(e->SlotCount(), 4);
    EXPECT_EQ(e->CrIndex(), 3);
    EXPECT_EQ(Shown(*e), QColor(Qt::magenta));
    EXPECT_TRUE(e->EnableUndo());
    EXPECT_FALSE(e->EnableRedo());

    for (QColor expected : {QColor(Qt::cyan), QColor(Qt::blue), QColor(Qt::green)}) {
        e->Undo();
        EXPECT_EQ(Shown(*e), expected);
    }
    EXPECT_FALSE(e->EnableUndo()) << "the opened picture was pushed out";
    // Undo at the oldest step does nothing; it neither wraps round nor leaves the picture empty.
    e->Undo();
    EXPECT_EQ(Shown(*e), QColor(Qt::green));

    for (int i = 0; i < 3; ++i) e->Redo();
    EXPECT_EQ(Shown(*e), QColor(Qt::magenta));
    EXPECT_FALSE(e->EnableRedo());
}

TEST_F(EditablePictureTest, DepthZeroReplacesItsOneStep) {
    auto e = Opened(0);
    Edit(*e, Qt::green);
    Edit(*e, Qt::blue);
    // The slots are the depth plus one for the current step, so depth 0 leaves a single slot that
    // each edit overwrites.
    EXPECT_EQ(e->SlotCount(), 1);
    EXPECT_EQ(e->StepCount(), 1);
    EXPECT_EQ(Shown(*e), QColor(Qt::blue));
    EXPECT_FALSE(e->EnableUndo());
    EXPECT_FALSE(e->EnableRedo());
}

TEST_F(EditablePictureTest, TheDepthIsHeldToAHundred) {
    struct Row {
        int64_t depth;
        int64_t slots;
    };
    // The depth is held between 0 and 100 before the extra slot is added: -5 counts as 0 and gives
    // 1, while a billion counts as 100 and gives 101.
    for (const Row& r : {Row{-5, 1}, Row{0, 1}, Row{3, 4}, Row{100, 101}, Row{1000000000, 101}}) {
        EXPECT_EQ(Opened(r.depth)->SlotCount(), r.slots) << r.depth;
    }
}

TEST_F(EditablePictureTest, AnEditAfterUndoingDropsTheRedoSteps) {
    auto e = Opened(3);
    Edit(*e, Qt::green);
    Edit(*e, Qt::blue);
    e->Undo();
    e->Undo();
    EXPECT_TRUE(e->EnableRedo());
    // Two undos led back to red at index 0. Yellow goes to index 1 and blue at index 2 is dropped,
    // which leaves two steps and makes the Redo below do nothing.
    Edit(*e, Qt::yellow);
    EXPECT_FALSE(e->EnableRedo());
    EXPECT_EQ(e->StepCount(), 2);
    e->Redo();
    EXPECT_EQ(Shown(*e), QColor(Qt::yellow));
    e->Undo();
    EXPECT_EQ(Shown(*e), QColor(Qt::red));
}

TEST_F(EditablePictureTest, OnlyTheOwnerChangesALockedPicture) {
    test::SyslogCapture log;
    auto e = Opened(3);
    // The lock goes by the object's identity, so a shared pointer to anything can be an owner; the
    // numbers have no meaning.
    auto owner = std::make_shared<int>(1);
    auto other = std::make_shared<int>(2);

    EXPECT_FALSE(e->Lock(nullptr));
    ASSERT_TRUE(e->Lock(owner));
    // The lock does not nest: a repeated Lock fails even for its holder, so one UnLock is enough
    // to free it.
    EXPECT_FALSE(e->Lock(owner)) << "a second Lock by the owner";
    EXPECT_FALSE(e->Lock(other));
    EXPECT_TRUE(e->IsOwner(owner));
    EXPECT_TRUE(e->IsOwner(std::shared_ptr<const void>(owner))) << "the same object, typed otherwise";
    EXPECT_FALSE(e->IsOwner(other));
    EXPECT_FALSE(e->IsOwner(nullptr));

    Edit(*e, Qt::green, owner);
    EXPECT_EQ(Shown(*e), QColor(Qt::green));
    // Undo and Redo without an owner are refused, and so are both calls inside the Edit by
    // `other`. These four refusals make the four log lines counted below, two under each sender
    // name.
    e->Undo();
    e->Redo();
    Edit(*e, Qt::blue, other);
    EXPECT_EQ(Shown(*e), QColor(Qt::green));
    EXPECT_EQ(e->CrIndex(), 1);
    EXPECT_EQ(log.CountOf(QStringLiteral("[err] sender=StackablePicture,msg=このリソースは現在ロックされています")), 2);
    EXPECT_EQ(log.CountOf(QStringLiteral("[err] sender=EditablePicture,msg=このリソースは現在ロックされています")), 2);

    // An UnLock by anyone but the owner is ignored.
    e->UnLock(other);
    EXPECT_TRUE(e->IsLocked());
    e->Undo(owner);
    EXPECT_EQ(Shown(*e), QColor(Qt::red));

    // This was the last reference to the owner. The lock does not keep its owner alive, so an
    // owner that goes away without unlocking cannot leave the picture locked.
    owner.reset();
    EXPECT_FALSE(e->IsLocked()) << "the lock ends with its owner";
    EXPECT_TRUE(e->Lock(other));
    e->UnLock(other);
    EXPECT_FALSE(e->IsLocked());
}

TEST_F(EditablePictureTest, TheNewStepStartsWithThePictureOnShowAndKeepsTheOldPixels) {
    auto e = Opened(3);
    const Picture opened = e->Picture(false);
    e->Stack(nullptr);
    EXPECT_EQ(e->Picture(false), opened) << "no copy of the pixels for the new step";
    // The new step shares this picture object, so the fill changes what is on show. The step
    // before must have its own copy by the time Stack returns, or Undo would bring back black.
    opened->Image().fill(QColor(Qt::black));
    e->Undo();
    EXPECT_EQ(Shown(*e), QColor(Qt::red)) << "the step left behind was written away before the change";
}

TEST_F(EditablePictureTest, ConstructionLogsOnlyWithoutPictureAndFile) {
    const QString line = QStringLiteral("sender=EditablePicture,msg=Inital error: P,Fが共に未指定です");
    test::SyslogCapture log;
    EditablePicture pictureOnly(3, Step(Qt::red), FolderItem());
    // Naming a file is enough to avoid the log line, even though the test never creates this one.
    EditablePicture fileOnly(3, nullptr, FolderItem(xdg_.Root() + QStringLiteral("/a.png")));
    EXPECT_EQ(log.CountOf(line), 0);
    EditablePicture neither(3, nullptr, FolderItem());
    EXPECT_EQ(log.CountOf(line), 1);
    // The object remains usable after the error: it has its slots, a null picture and a width of
    // 0.
    EXPECT_EQ(neither.SlotCount(), 4);
    EXPECT_FALSE(neither.Picture(false));
    EXPECT_EQ(neither.Width(), 0);
}

} // namespace
} // namespace kavio
