// The clipboard viewer's edits: groups posted on the window's own worker
// that take the picture from the clipboard (handed over to this thread),
// edit it and put the result back.
#include "picture/viewer/ClipboardFixture.h"

#include "picture/edit/TPicEditChangeColor.h"
#include "picture/edit/TPicEditFilter.h"
#include "picture/edit/TPicEditReflect.h"
#include "picture/edit/TPicEditResizer.h"
#include "picture/edit/TPicEditRotate.h"
#include "picture/edit/TPicEditTurn.h"
#include "support/Pixels.h"

#include <QtCore/QPointer>
#include <QtWidgets/QPlainTextEdit>
#include <functional>

namespace kavio::clip_test {
namespace {
using ClipboardEditGroupTest = ClipboardViewerFixture;

TEST_F(ClipboardEditGroupTest, ClosingAndReopeningGivesAFreshWindowShowingTheClipboardAtOnce) {
    Board()->setImage(test::Filled(10, 10, Qt::red));
    QPointer<WinClipboard> first = WinClipboard::Shared();
    EXPECT_EQ(WinClipboard::Shared(), first.data());
    first->PostImgTask(std::make_shared<TPicEditTurn>(nullptr, true));
    ASSERT_TRUE(first->TM());
    test::WaitUntil([&first] { return !first->TM()->IsRunning(); });
    Menus::Dispatch(menus.bar.Find(QStringLiteral("FileClose")));
    EXPECT_EQ(WinClipboard::Current(), nullptr);
    Settle();
    EXPECT_TRUE(first.isNull());

    Board()->setText(QStringLiteral("fresh"));
    WinClipboard* second = WinClipboard::Shared();
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->ContentType(), 1);
    EXPECT_EQ(second->EFTextView()->toPlainText(), QStringLiteral("fresh"));
    EXPECT_FALSE(second->TM());
}

// ---------------------------------------------------------------- edits

struct ClipGroupCase {
    const char* label;
    std::function<std::shared_ptr<PicEditTask>()> make;
    bool copyStep;
};

TEST_F(ClipboardEditGroupTest, PostImgTaskChainsClipboardReadCopyWhenNeededEditAndWriteBack) {
    const QString get = QStringLiteral("TGetImgFromClipBoard");
    const QString copy = QStringLiteral("TCopyPicture");
    const QString set = QStringLiteral("TSetImgToClipBoard");
    const ClipGroupCase cases[] = {
        {"reflect", [] { return std::make_shared<TPicEditReflect>(nullptr, true, false); }, false},
        {"turn", [] { return std::make_shared<TPicEditTurn>(nullptr, true); }, false},
        {"rotate", [] { return std::make_shared<TPicEditRotate>(); }, false},
        {"resize", [] { return std::make_shared<TPicEditResizer>(); }, false},
        {"colour", [] { return std::make_shared<TPicEditChangeColor>(); }, true},
        {"filter", [] { return std::make_shared<TPicEditFilter>(); }, true},
        {"plug-in", [] { return std::make_shared<ClipTestPluginEdit>(); }, true},
    };
    // Text only: every group runs through without touching it.
    Board()->setText(QStringLiteral("keep"));
    WinClipboard* w = WinClipboard::Shared();
    for (const ClipGroupCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::shared_ptr<PicEditTask> edit = c.make();
        const std::shared_ptr<Task> group = w->PostImgTask(edit);
        ASSERT_TRUE(group);
        // The first member waits for this thread, so nothing has ended yet.
        QStringList expected{get};
        if (c.copyStep) expected << copy;
        expected << edit->FullTypeName() << set;
        EXPECT_EQ(MemberNames(group), expected);
        EXPECT_TRUE(group->TaskName().isEmpty());
        RunToEnd(group);
        EXPECT_EQ(Board()->text(), QStringLiteral("keep"));
        EXPECT_TRUE(Board()->image().isNull());
    }
    ASSERT_TRUE(w->TM());
    EXPECT_EQ(w->TM()->ThreadCount(), 1);
    EXPECT_EQ(w->TM()->Priority(), 5);
    EXPECT_TRUE(w->TM()->ShouldShowTaskViewer());
}

TEST_F(ClipboardEditGroupTest, ATurnComesBackOnTheClipboard) {
    const QImage source = Numbered(3, 2);
    Board()->setImage(source);
    WinClipboard* w = WinClipboard::Shared();
    const std::shared_ptr<Task> group = w->PostImgTask(std::make_shared<TPicEditTurn>(nullptr, true));
    RunToEnd(group);
    EXPECT_FALSE(group->HasError());
    const QImage turned = Board()->image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(turned.size(), QSize(2, 3));
    // Clockwise: the new (x, y) is the old (y, h - 1 - x).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(turned.pixel(x, y), source.pixel(y, 1 - x)) << x << "," << y;
    // The window follows at its next tick.
    w->Timer1_Action();
    ASSERT_TRUE(w->ClipImg());
    EXPECT_EQ(w->ClipImg()->Width(), 2);
}

TEST_F(ClipboardEditGroupTest, TheEditWorksOnThePictureOnTheClipboardWhenTheGroupRuns) {
    Board()->setImage(test::Filled(6, 4, Qt::red));
    WinClipboard* w = WinClipboard::Shared();
    // Changed after the command, before the group's first member ran.
    const std::shared_ptr<Task> group = w->PostImgTask(std::make_shared<TPicEditTurn>(nullptr, false));
    Board()->setImage(test::Filled(10, 2, Qt::blue));
    RunToEnd(group);
    EXPECT_EQ(Board()->image().size(), QSize(2, 10));
}

TEST_F(ClipboardEditGroupTest, MenuEditsPostAndThePluginCommandWithoutAPictureChangesNothing) {
    Board()->setImage(Numbered(4, 3));
    WinClipboard* w = WinClipboard::Shared();
    // Reflect and turn answer "not handled" and post.
    EXPECT_FALSE(w->_MpicRefV_Action());
    EXPECT_FALSE(w->_MPicTurnL_Action());
    ASSERT_TRUE(test::WaitUntil([w] { return !w->TM()->IsRunning(); }));
    EXPECT_EQ(Board()->image().size(), QSize(3, 4));

    // The plug-in: none to be had is handled and posts nothing more.
    EXPECT_TRUE(w->_MPicPluginItem_Action(0));

    // With text only: the settings are asked (shown no picture), the group
    // is posted and the text stays.
    auto plugin = std::make_shared<ClipTestPluginEdit>();
    ViewerOFIOperations::Current().NewPluginTask = [plugin](int64_t) { return plugin; };
    Board()->setText(QStringLiteral("only text"));
    w->Timer1_Action();
    EXPECT_FALSE(w->_MPicPluginItem_Action(0));
    EXPECT_TRUE(plugin->asked);
    EXPECT_FALSE(plugin->shown);
    ASSERT_TRUE(test::WaitUntil([w] { return !w->TM()->IsRunning(); }));
    EXPECT_EQ(plugin->runs, 1);
    EXPECT_EQ(Board()->text(), QStringLiteral("only text"));
    EXPECT_TRUE(Board()->image().isNull());
}

} // namespace
} // namespace kavio::clip_test
