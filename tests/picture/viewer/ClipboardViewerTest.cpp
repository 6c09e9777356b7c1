// The clipboard viewer on the offscreen platform's clipboard: its pages and
// drawing, following the clipboard, writing edited text back, its menus and
// the edit groups that take the picture from the clipboard and put it back.
#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "folderview/tabs/DragableCanvas.h"
#include "picture/edit/PicEditTask.h"
#include "picture/edit/PictureFilterMenu.h"
#include "picture/edit/TPicEditChangeColor.h"
#include "picture/edit/TPicEditFilter.h"
#include "picture/edit/TPicEditReflect.h"
#include "picture/edit/TPicEditResizer.h"
#include "picture/edit/TPicEditRotate.h"
#include "picture/edit/TPicEditTurn.h"
#include "picture/viewer/TGetImgFromClipBoard.h"
#include "picture/viewer/TSetImgToClipBoard.h"
#include "picture/viewer/WinClipboard.h"
#include "runtime/menus/MenuBar.h"
#include "runtime/menus/MenuItem.h"
#include "runtime/menus/Menus.h"
#include "support/Pixels.h"
#include "support/ScopedLanguage.h"
#include "support/TestSupport.h"
#include "tasks/TaskGroup.h"
#include "tasks/TaskMng.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStackedWidget>
#include <gtest/gtest.h>

#include <functional>

namespace kavio {
namespace {

QClipboard* Board() { return QGuiApplication::clipboard(); }

void ClearBoard() { Board()->setMimeData(new QMimeData()); }

// Pixels that tell a turn from a reflection: every pixel its own colour.
QImage Numbered(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(40 * x, 40 * y, 200));
    return image;
}

// An edit standing for a graphics plug-in: asks for settings (answering
// yes), remembers the picture it was shown, and gives back its input.
class ClipTestPluginEdit : public PicEditTask {
public:
    QString FullTypeName() const override { return QStringLiteral("ClipTestPluginEdit"); }
    bool asked = false;
    Picture shown;
    int runs = 0;

protected:
    bool SettingRequested(const Picture& picture) override {
        asked = true;
        shown = picture;
        return true;
    }
    Picture RunPictureTask(const Picture& picture) override {
        ++runs;
        return picture;
    }
};

MenuItem* ClipAddItem(MenuItem* parent, const char* name, bool autoEnable = false, int64_t index = 0,
                      MenuItem* item = nullptr) {
    if (!item) item = new MenuItem(QString::fromLatin1(name), QString::fromLatin1(name));
    item->SetName(QString::fromLatin1(name));
    item->AutoEnable = autoEnable;
    item->Index = index;
    parent->Append(item);
    return item;
}

// The items of the application's bar the window serves or enables.
struct ClipMenuBar {
    ClipMenuBar() {
        Menus::ResetForTesting();
        auto* file = new MenuItem(QStringLiteral("UntitledMenu23"), QStringLiteral("File"));
        bar.Append(file);
        ClipAddItem(file, "FileClose", true);
        MenuItem* exportMenu = ClipAddItem(file, "FileExport");
        ClipAddItem(exportMenu, "FileSaveSeve");
        auto* edit = new MenuItem(QStringLiteral("UntitledMenu20"), QStringLiteral("Edit"));
        bar.Append(edit);
        for (const char* name : {"EditCopy", "EditPaste", "EditSelectAll"}) ClipAddItem(edit, name);
        auto* pic = new MenuItem(QStringLiteral("PicMenu"), QStringLiteral("Picture"));
        bar.Append(pic);
        for (const char* name :
             {"MPicRefH", "MPicRefV", "MPicTurnR", "MPicTurnL", "MPicRotateWithAngle", "MPicResize", "MPicColorHSV"})
            ClipAddItem(pic, name);
        MenuItem* filters = ClipAddItem(pic, "MPicFilter");
        ClipAddItem(filters, "MPicFilterItem", false, 0, new PictureFilterMenu());
        ClipAddItem(filters, "UntitledFilterSep")->SetCaption(QStringLiteral("-"));
        ClipAddItem(filters, "MPicFilterEdit", true);
        MenuItem* plugins = ClipAddItem(pic, "MPicPlugin");
        ClipAddItem(plugins, "MPicPluginItem", true);
        Menus::SetMenuBar(&bar);
    }
    ~ClipMenuBar() { Menus::ResetForTesting(); }

    bool Enabled(const char* name) const { return bar.Find(QString::fromLatin1(name))->isEnabled(); }

    MenuBar bar;
};

class ClipboardViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearBoard();
        Menus::SetFrontWindowSource([] { return static_cast<QWidget*>(WinClipboard::Current()); });
    }
    void TearDown() override {
        if (WinClipboard* w = WinClipboard::Current()) {
            // Posted groups end before the next test's clipboard.
            if (const auto tm = w->TM()) test::WaitUntil([&tm] { return !tm->IsRunning(); });
            w->close();
        }
        Settle();
        ViewerOFIOperations::Reset();
        ClearBoard();
    }

    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // Runs the posted group to its end (its members hand their clipboard
    // work to this thread).
    static void RunToEnd(const std::shared_ptr<Task>& group) {
        ASSERT_TRUE(group);
        ASSERT_TRUE(test::WaitUntil([&group] { return group->IsFinished(); }));
    }
    static QStringList MemberNames(const std::shared_ptr<Task>& group) {
        QStringList names;
        for (const TaskRef& member : std::static_pointer_cast<TaskGroup>(group)->Members())
            names << member->FullTypeName();
        return names;
    }

    ClipMenuBar menus;
    test::ScopedXdgHome xdg;
    test::ScopedLanguage japanese;
};

// ---------------------------------------------------------------- pages and drawing

struct ClipDrawCase {
    const char* label;
    int w, h;
    QRect drawn;
    const char* title;
};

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
        Board()->setMimeData(data);
        WinClipboard* w = WinClipboard::Shared();
        w->UpdateContents();
        EXPECT_EQ(w->ContentType(), 0);
        ASSERT_EQ(w->CanImg()->size(), QSize(WinClipboard::kContentWidth, WinClipboard::kContentHeight));
        const QImage shot = w->CanImg()->grab().toImage();
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
        const QRect r = c.drawn;
        const QColor grey(0x80, 0x80, 0x80);
        for (const QPoint corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            EXPECT_TRUE(test::Near(shot.pixelColor(corner), grey, 0)) << corner.x() << "," << corner.y();
        EXPECT_TRUE(test::Near(shot.pixelColor(r.center()), Qt::red, 2));
        EXPECT_TRUE(test::Near(shot.pixelColor(r.left() + 1, r.top() + 1), Qt::red, 2));
        // Nothing drawn outside the rectangle.
        const QPoint outside[] = {{r.left(), r.top() - 1}, {r.left(), r.bottom() + 1}, {r.right() + 1, r.top()}};
        for (const QPoint p : outside) {
            if (!shot.rect().contains(p)) continue;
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
    w->Timer1_Action();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("クリップボード(3文字)"));
}

TEST_F(ClipboardViewerTest, EmptyClipboardShowsTheMessageAndEnablesNothingOfThePicture) {
    WinClipboard* w = WinClipboard::Shared();
    EXPECT_EQ(w->ContentType(), 2);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("クリップボード"));
    EXPECT_EQ(w->StaticText1()->text(), QStringLiteral("クリップボードには画像・テキストがありません"));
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
    EXPECT_EQ(cursor.selectionEnd(), 9);
}

// ---------------------------------------------------------------- following the clipboard

TEST_F(ClipboardViewerTest, TypingWritesTheTextBackAndKeysThatChangeNothingWriteNothing) {
    Board()->setText(QStringLiteral("abc"));
    WinClipboard* w = WinClipboard::Shared();
    QPlainTextEdit* view = w->EFTextView();
    view->setFocus();
    view->moveCursor(QTextCursor::End);
    QTest::keyClicks(view, QStringLiteral("de"));
    EXPECT_EQ(Board()->text(), QStringLiteral("abcde"));
    // The count follows at the next tick.
    w->Timer1_Action();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("クリップボード(5文字)"));

    // Another program's picture arrives; keys and typing leave it there.
    Board()->setImage(test::Filled(8, 8, Qt::green));
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home}) QTest::keyClick(view, key);
    QTest::keyClicks(view, QStringLiteral("xy"));
    EXPECT_FALSE(Board()->image().isNull());
    EXPECT_TRUE(Board()->text().isEmpty());
    w->Timer1_Action();
    EXPECT_EQ(w->ContentType(), 0);
}

TEST_F(ClipboardViewerTest, AnotherProgramsNewerTextIsNotOverwrittenAndShowsNext) {
    Board()->setText(QStringLiteral("mine"));
    WinClipboard* w = WinClipboard::Shared();
    Board()->setText(QStringLiteral("theirs"));
    QTest::keyClicks(w->EFTextView(), QStringLiteral("!"));
    EXPECT_EQ(Board()->text(), QStringLiteral("theirs"));
    w->Timer1_Action();
    EXPECT_EQ(w->EFTextView()->toPlainText(), QStringLiteral("theirs"));
}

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
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    w->EFTextView()->setTextCursor(cursor);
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
    w->resize(w->width() + 40, w->height() + 30);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->IsResizeSettling());
    EXPECT_FALSE(w->Timer1()->isActive());
    Board()->setText(QStringLiteral("after"));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->EFTextView()->toPlainText(), QStringLiteral("before"));
    w->FinishResize();
    EXPECT_EQ(w->EFTextView()->toPlainText(), QStringLiteral("after"));
    EXPECT_TRUE(w->Timer1()->isActive());

    // Dragging by the picture.
    Board()->setImage(test::Filled(30, 20, Qt::red));
    w->Timer1_Action();
    ASSERT_EQ(w->ContentType(), 0);
    QTest::mousePress(w->CanImg(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(w->Timer1()->isActive());
    EXPECT_EQ(w->CanImg()->cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseRelease(w->CanImg(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(w->Timer1()->isActive());
    EXPECT_EQ(w->CanImg()->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(ClipboardViewerTest, ClosingAndReopeningGivesAFreshWindowShowingTheClipboardAtOnce) {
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

TEST_F(ClipboardViewerTest, PostImgTaskChainsClipboardReadCopyWhenNeededEditAndWriteBack) {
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

TEST_F(ClipboardViewerTest, ATurnComesBackOnTheClipboard) {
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

TEST_F(ClipboardViewerTest, TheEditWorksOnThePictureOnTheClipboardWhenTheGroupRuns) {
    Board()->setImage(test::Filled(6, 4, Qt::red));
    WinClipboard* w = WinClipboard::Shared();
    // Changed after the command, before the group's first member ran.
    const std::shared_ptr<Task> group = w->PostImgTask(std::make_shared<TPicEditTurn>(nullptr, false));
    Board()->setImage(test::Filled(10, 2, Qt::blue));
    RunToEnd(group);
    EXPECT_EQ(Board()->image().size(), QSize(2, 10));
}

TEST_F(ClipboardViewerTest, MenuEditsPostAndThePluginCommandWithoutAPictureChangesNothing) {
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
    picture->Image().fill(Qt::red);
    TGetImgFromClipBoard read;
    const Picture back = read.Run().ObjectAs<PictureObject>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Image().size(), QSize(5, 3));
    EXPECT_TRUE(test::Near(back->Image().pixelColor(2, 1), Qt::green, 0));
    ClearBoard();
}

} // namespace
} // namespace kavio
