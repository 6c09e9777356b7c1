// The clipboard viewer on the offscreen platform's clipboard: its pages and
// drawing, following the clipboard, writing edited text back and its menus;
// the clipboard tasks run on this thread.
#include "picture/viewer/ClipboardFixture.h"

#include "folderview/tabs/DragableCanvas.h"
#include "picture/viewer/TGetImgFromClipBoard.h"
#include "picture/viewer/TSetImgToClipBoard.h"
#include "support/Pixels.h"

#include <QtGui/QResizeEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStackedWidget>

namespace kavio::clip_test {
namespace {
using ClipboardViewerTest = ClipboardViewerFixture;

// ---------------------------------------------------------------- pages and drawing

struct ClipDrawCase {
    const char* label;
    int w, h;
    // The rectangle is in canvas pixels and includes the one-pixel frame. QRect counts its edges
    // inclusively, so the first row's corners lie at x 104 and 403, y 91 and 290.
    QRect drawn;
    const char* title;
};

// Both rows can be worked out from the 509-pixel canvas width. A 300-pixel picture is centred at
// (509 - 300) / 2 = 104.5, drawn from 104. A 2000-pixel one is scaled by 509 / 2000 = 0.2545, so
// its 1000 lines become 254.5, drawn as 255, and the title's percentage drops the fraction to 25.
// A picture that already fits is not enlarged.
TEST_F(ClipboardViewerTest, PictureIsShrunkToFitCentredAndFramedWithItsSizeInTheTitle) {
    const ClipDrawCase cases[] = {
        {"smaller than the canvas: 100 %", 300, 200, QRect(104, 91, 300, 200),
         "クリップボード(300px*200px) @ 100%"},
        {"wider: shrunk to the width", 2000, 1000, QRect(0, 64, 509, 255), "クリップボード(2000px*1000px) @ 25%"},
    };
    for (const ClipDrawCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A text beside the picture: the picture wins.
        auto* data = new QMimeData();
        data->setImageData(test::Filled(c.w, c.h, Qt::red));
        data->setText(QStringLiteral("also text"));
        // The clipboard takes ownership of the mime data, so nothing here deletes it and each row
        // builds a new object.
        Board()->setMimeData(data);
        WinClipboard* w = WinClipboard::Shared();
        // Refreshed by hand instead of waiting for a tick, so that the grab below shows this row's
        // picture and not the one before.
        w->UpdateContents();
        // The content kinds as these tests see them: 0 is a picture, 1 a text, 2 neither.
        EXPECT_EQ(w->ContentType(), 0);
        // The expected rectangles are absolute pixels, so with another canvas size every probe
        // below would look in the wrong place; hence an assertion that stops the test.
        ASSERT_EQ(w->CanImg()->size(), QSize(WinClipboard::kContentWidth, WinClipboard::kContentHeight));
        const QImage shot = w->CanImg()->grab().toImage();
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
        const QRect r = c.drawn;
        const QColor grey(0x80, 0x80, 0x80);
        // Tolerance 0 on all four corners: a frame one pixel off in position or size misses at
        // least one of them.
        for (const QPoint corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            EXPECT_TRUE(test::Near(shot.pixelColor(corner), grey, 0)) << corner.x() << "," << corner.y();
        EXPECT_TRUE(test::Near(shot.pixelColor(r.center()), Qt::red, 2));
        // One step diagonally inside the corner is already picture, which holds the frame to a
        // thickness of one pixel.
        EXPECT_TRUE(test::Near(shot.pixelColor(r.left() + 1, r.top() + 1), Qt::red, 2));
        // Nothing drawn outside the rectangle.
        const QPoint outside[] = {{r.left(), r.top() - 1}, {r.left(), r.bottom() + 1}, {r.right() + 1, r.top()}};
        for (const QPoint p : outside) {
            // The wide row spans the whole canvas, so its point right of the rectangle, x = 509,
            // is outside the shot and is left out.
            if (!shot.rect().contains(p)) continue;
            // The tolerance of 8 makes this check stricter, as a colour merely close to the
            // frame's grey fails too.
            EXPECT_FALSE(test::Near(shot.pixelColor(p), grey, 8)) << p.x() << "," << p.y();
        }
    }
}

TEST_F(ClipboardViewerTest, TextPageCountsCharactersInTheTitle) {
    Board()->setText(QStringLiteral("クリップボードのテキスト"));
    WinClipboard* w = WinClipboard::Shared();
    EXPECT_EQ(w->ContentType(), 1);
    EXPECT_EQ(w->EFTextView()->toPlainText(), QStringLiteral("クリップボードのテキスト"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("クリップボード(12文字)"));
    // Characters, not UTF-16 halves.
    Board()->setText(QStringLiteral("a\U0001F600b"));
    // The emoji is a surrogate pair: the string has four UTF-16 units but three characters, and
    // the title must say 3. The tick's work is called directly, so the test depends on no timer.
    w->Timer1_Action();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("クリップボード(3文字)"));
}

TEST_F(ClipboardViewerTest, EmptyClipboardShowsTheMessageAndEnablesNothingOfThePicture) {
    WinClipboard* w = WinClipboard::Shared();
    EXPECT_EQ(w->ContentType(), 2);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("クリップボード"));
    EXPECT_EQ(w->StaticText1()->text(), QStringLiteral("クリップボードには画像・テキストがありません"));
    // The item states are worked out in this pass; without it the checks below would read whatever
    // an earlier pass left.
    Menus::RunEnablingPass();
    for (const char* name : {"FileSaveSeve", "MPicRefH", "MPicRefV", "MPicTurnR", "MPicTurnL", "MPicRotateWithAngle",
                             "MPicResize", "MPicColorHSV", "EditSelectAll", "EditCopy", "EditPaste"})
        EXPECT_FALSE(menus.Enabled(name)) << name;
    EXPECT_TRUE(menus.Enabled("FileClose"));
    // The plug-in items stay the bar's: served, so enabled without a picture.
    EXPECT_TRUE(menus.Enabled("MPicPluginItem"));
    // Nothing posted by the picture commands' menu state: no task manager.
    EXPECT_FALSE(w->TM());
}

// The same window goes from picture to text, so the second pass must also switch off what the
// first one switched on. The pass has to follow the tick, since the window takes up the new
// content there and not when the clipboard changes.
TEST_F(ClipboardViewerTest, MenusFollowTheContent) {
    Board()->setImage(test::Filled(20, 10, Qt::blue));
    WinClipboard* w = WinClipboard::Shared();
    Menus::RunEnablingPass();
    for (const char* name : {"FileSaveSeve", "MPicRefH", "MPicRefV", "MPicTurnR", "MPicTurnL", "MPicRotateWithAngle",
                             "MPicResize", "MPicColorHSV", "MPicFilterEdit", "FileClose"})
        EXPECT_TRUE(menus.Enabled(name)) << name;
    EXPECT_FALSE(menus.Enabled("EditSelectAll"));
    EXPECT_FALSE(menus.Enabled("EditCopy"));

    Board()->setText(QStringLiteral("words"));
    w->Timer1_Action();
    Menus::RunEnablingPass();
    EXPECT_TRUE(menus.Enabled("EditSelectAll"));
    EXPECT_FALSE(menus.Enabled("MPicRefH"));
    EXPECT_FALSE(menus.Enabled("FileSaveSeve"));
}

TEST_F(ClipboardViewerTest, CopyAndPasteDoNothingAndSelectAllSelectsTheWholeText) {
    Board()->setText(QStringLiteral("select me"));
    WinClipboard* w = WinClipboard::Shared();
    int appRuns = 0;
    // The application's handlers serve as a probe: they count a run if the dispatch gets past the
    // window. A dispatch that answers true with the count still at 0 means that the window took
    // the command itself and did nothing with it.
    Menus::ApplicationHandlers().Add(QStringLiteral("EditCopy"), [&appRuns] { return ++appRuns > 0; });
    Menus::ApplicationHandlers().Add(QStringLiteral("EditPaste"), [&appRuns] { return ++appRuns > 0; });
    for (const char* name : {"EditCopy", "EditPaste"})
        EXPECT_TRUE(Menus::Dispatch(menus.bar.Find(QString::fromLatin1(name)))) << name;
    EXPECT_EQ(appRuns, 0);
    EXPECT_EQ(Board()->text(), QStringLiteral("select me"));
    EXPECT_EQ(w->EFTextView()->toPlainText(), QStringLiteral("select me"));

    Menus::Dispatch(menus.bar.Find(QStringLiteral("EditSelectAll")));
    const QTextCursor cursor = w->EFTextView()->textCursor();
    EXPECT_EQ(cursor.selectionStart(), 0);
    // The text has nine characters, and the end of a selection is the position after its last one.
    EXPECT_EQ(cursor.selectionEnd(), 9);
}

// ---------------------------------------------------------------- following the clipboard

TEST_F(ClipboardViewerTest, TypingWritesTheTextBackAndKeysThatChangeNothingWriteNothing) {
    Board()->setText(QStringLiteral("abc"));
    WinClipboard* w = WinClipboard::Shared();
    QPlainTextEdit* view = w->EFTextView();
    view->setFocus();
    // Typed letters go in at the caret, so it has to stand behind "abc" for the result to be
    // "abcde".
    view->moveCursor(QTextCursor::End);
    QTest::keyClicks(view, QStringLiteral("de"));
    // The clipboard has the text as soon as the keys are handled, with no tick in between; only
    // the title waits for one.
    EXPECT_EQ(Board()->text(), QStringLiteral("abcde"));
    // The count follows at the next tick.
    w->Timer1_Action();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("クリップボード(5文字)"));

    // Another program's picture arrives; keys and typing leave it there.
    Board()->setImage(test::Filled(8, 8, Qt::green));
    // These keys move the caret without editing. If a bare key press wrote the view's text back,
    // the picture would be lost here.
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home}) QTest::keyClick(view, key);
    QTest::keyClicks(view, QStringLiteral("xy"));
    // The letters did change the view's text, but a write would have replaced the picture. Both
    // sides are checked: the image is still there and no text has joined it.
    EXPECT_FALSE(Board()->image().isNull());
    EXPECT_TRUE(Board()->text().isEmpty());
    w->Timer1_Action();
    EXPECT_EQ(w->ContentType(), 0);
}

// No tick runs between the two texts, so the view still holds "mine" when the key arrives. The
// edit is thus made on outdated text and must not reach the clipboard; the next tick then drops it
// in favour of "theirs".
TEST_F(ClipboardViewerTest, AnotherProgramsNewerTextIsNotOverwrittenAndShowsNext) {
    Board()->setText(QStringLiteral("mine"));
    WinClipboard* w = WinClipboard::Shared();
    Board()->setText(QStringLiteral("theirs"));
    QTest::keyClicks(w->EFTextView(), QStringLiteral("!"));
    EXPECT_EQ(Board()->text(), QStringLiteral("theirs"));
    w->Timer1_Action();
    EXPECT_EQ(w->EFTextView()->toPlainText(), QStringLiteral("theirs"));
}

// The comparison of the view's text with the clipboard's has to respect case. If it did not, the
// tick would keep "hello", and the next key would write "hello!" over the other program's text.
TEST_F(ClipboardViewerTest, ACaseOnlyChangeFromOutsideReplacesTheViewsText) {
    Board()->setText(QStringLiteral("hello"));
    WinClipboard* w = WinClipboard::Shared();
    Board()->setText(QStringLiteral("HELLO"));
    w->Timer1_Action();
    EXPECT_EQ(w->EFTextView()->toPlainText(), QStringLiteral("HELLO"));
    // A later edit builds on the new case.
    w->EFTextView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->EFTextView(), QStringLiteral("!"));
    EXPECT_EQ(Board()->text(), QStringLiteral("HELLO!"));
}

TEST_F(ClipboardViewerTest, AnEqualTextKeepsCaretAndSelection) {
    Board()->setText(QStringLiteral("steady text"));
    WinClipboard* w = WinClipboard::Shared();
    QTextCursor cursor = w->EFTextView()->textCursor();
    cursor.setPosition(2);
    // The anchor stays at 2 while the position moves to 6, which selects four characters.
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    w->EFTextView()->setTextCursor(cursor);
    // The clipboard is set anew with the same words. Filling the view again would put the caret
    // back to the start and lose the selection, so an equal text must leave the view alone.
    Board()->setText(QStringLiteral("steady text"));
    w->Timer1_Action();
    EXPECT_EQ(w->EFTextView()->textCursor().selectionStart(), 2);
    EXPECT_EQ(w->EFTextView()->textCursor().selectionEnd(), 6);
}

TEST_F(ClipboardViewerTest, TheTickReadsThePictureAgainOnlyAfterTheClipboardChanged) {
    Board()->setImage(test::Filled(30, 20, Qt::red));
    WinClipboard* w = WinClipboard::Shared();
    const Picture first = w->ClipImg();
    ASSERT_TRUE(first);
    w->Timer1_Action();
    // The handles are compared, not the pixels: a second read of the same clipboard would give an
    // equal picture in another object.
    EXPECT_EQ(w->ClipImg(), first);
    Board()->setImage(test::Filled(40, 20, Qt::red));
    w->Timer1_Action();
    ASSERT_TRUE(w->ClipImg());
    EXPECT_EQ(w->ClipImg()->Width(), 40);
}

TEST_F(ClipboardViewerTest, NoRefreshWhileResizingOrDraggingAndOneAfterAResize) {
    Board()->setText(QStringLiteral("before"));
    WinClipboard* w = WinClipboard::Shared();
    ASSERT_TRUE(w->Timer1()->isActive());
    // One step of a live resize, as the window system delivers it: no tick
    // until the resize has settled.
    QResizeEvent step(w->size() + QSize(40, 30), w->size());
    // sendEvent returns after the window has handled the event, so the state can be checked at
    // once without running the event loop.
    QCoreApplication::sendEvent(w, &step);
    EXPECT_TRUE(w->IsResizeSettling());
    EXPECT_FALSE(w->Timer1()->isActive());
    Board()->setText(QStringLiteral("after"));
    EXPECT_EQ(w->EFTextView()->toPlainText(), QStringLiteral("before"));
    // Ends the settling by hand. It has to refresh before ticking resumes, which is why "after" is
    // in the view although no tick was run.
    w->FinishResize();
    EXPECT_EQ(w->EFTextView()->toPlainText(), QStringLiteral("after"));
    EXPECT_TRUE(w->Timer1()->isActive());

    // Dragging by the picture.
    Board()->setImage(test::Filled(30, 20, Qt::red));
    // The drag starts on the picture's canvas, so the window must first have turned to its picture
    // page.
    w->Timer1_Action();
    ASSERT_EQ(w->ContentType(), 0);
    // The press alone stops the ticks, before any movement; the release at the same point starts
    // them again.
    QTest::mousePress(w->CanImg(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(w->Timer1()->isActive());
    EXPECT_EQ(w->CanImg()->cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseRelease(w->CanImg(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(w->Timer1()->isActive());
    EXPECT_EQ(w->CanImg()->cursor().shape(), Qt::OpenHandCursor);
}

// ---------------------------------------------------------------- the tasks alone

TEST(ClipboardTasksTest, NamesVisibilityAndWhatTheyDoWithoutAPicture) {
    TGetImgFromClipBoard get;
    TSetImgToClipBoard set;
    EXPECT_EQ(get.TaskName(), QStringLiteral("GetClipBoardImg"));
    EXPECT_FALSE(get.Visible());
    EXPECT_EQ(set.TaskName(), QStringLiteral("SetImgtoClipBoard"));
    EXPECT_TRUE(set.Visible());

    Board()->setText(QStringLiteral("text only"));
    EXPECT_TRUE(get.Run().IsNil());
    // Not a picture: the clipboard stays, the answer is nil.
    EXPECT_TRUE(set.Run(Variant(QStringLiteral("no picture"))).IsNil());
    EXPECT_TRUE(set.Run().IsNil());
    EXPECT_EQ(Board()->text(), QStringLiteral("text only"));
    EXPECT_FALSE(get.HasError());
    EXPECT_FALSE(set.HasError());

    // A picture goes on as a copy of its own.
    const Picture picture = test::SolidPicture(5, 3, Qt::green);
    TSetImgToClipBoard put;
    EXPECT_TRUE(put.Run(Variant(picture)).IsNil());
    // Painted over after the copy was made: if the clipboard shared its pixels with this picture,
    // the read below would come back red.
    picture->Image().fill(Qt::red);
    TGetImgFromClipBoard read;
    const Picture back = read.Run().ObjectAs<PictureObject>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Image().size(), QSize(5, 3));
    EXPECT_TRUE(test::Near(back->Image().pixelColor(2, 1), Qt::green, 0));
    // This test has no fixture to tidy up after it, so it takes its own picture off the clipboard.
    ClearBoard();
}

} // namespace
} // namespace kavio::clip_test
