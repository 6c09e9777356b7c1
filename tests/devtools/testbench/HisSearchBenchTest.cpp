// The history-search bench on a temporary history and folder, with scripted
// boxes and folder chooser and an injected clock for its lists: the list of
// the plain field opened, reused, driven by keys and the pointer, closed by
// a choice, a lost focus or the window; the incremental field's reports.
#include "devtools/testbench/WinDebugSandBox_HisSearch.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/threads/MivoCallback.h"
#include "messages/MC.h"
#include "runtime/SelectFolderDialog.h"
#include "search/HistorySearch.h"
#include "search/IncrementalFileSearch.h"
#include "search/WinSearchResultList.h"
#include "support/HandOffs.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// Drives a real bench window with key and mouse events and checks what its lists, its label and
// the message boxes report. The fixture creates three visited folders and a folder of files under
// a temporary home, shares the history, then shows and activates the window, since much of what is
// checked depends on focus. Type and Key return once the open searches have answered, so rows can
// be read straight after them. Boxes runs the event loop to bring pending boxes up, and Settle
// must run before a QPointer to a closed list or window is expected to be null.
class HisSearchBenchTest : public ::testing::Test {
protected:
    void SetUp() override {
        MC::SetLanguage("ja");
        // Visited, oldest first: "Phone", then "Photos"; "Music" matches no "Ph".
        for (const char* name : {"Phone", "Photos", "Music"}) ASSERT_TRUE(QDir().mkpath(Path(name)));
        ASSERT_TRUE(QDir().mkpath(Path("shown")));
        for (const char* name : {"Photo1.jpg", "Phrase.txt", "cat.jpg"}) ASSERT_TRUE(test::WriteAll(Path("shown/") + name));
        ASSERT_TRUE(QDir().mkpath(Path("settings")));
        history = std::make_shared<FolderHistory>(Path("settings"));
        for (const char* name : {"Phone", "Photos", "Music"}) history->Add(FolderItem(Path(name)));
        HistorySearch::SetShared(history);

        // The clock is passed as a lambda over the fixture's field, so a test that changes `now`
        // changes the time the bench reads from then on.
        bench = new WinDebugSandBox_HisSearch([this] { return now; });
        bench->setAttribute(Qt::WA_DeleteOnClose);
        bench->move(200, 150);
        bench->show();
        bench->activateWindow();
        // Qt gives a widget the keyboard focus only in the active window, so setFocus before this
        // wait could leave focusWidget() pointing elsewhere.
        ASSERT_TRUE(QTest::qWaitForWindowActive(bench));
        query()->setFocus();
        // Counts the Returns that get through to the field. A Return consumed on behalf of a list
        // leaves the count alone, which is how the tests tell the two apart.
        QObject::connect(query(), &QLineEdit::returnPressed, [this] { ++returnsInField; });
    }
    void TearDown() override {
        // Null when the test has closed the window, as WA_DeleteOnClose has then deleted it;
        // deleting null does nothing. Settle follows so that pending deletions run while the
        // shared history is still set.
        delete bench.data();
        Settle();
        HistorySearch::SetShared(nullptr);
    }

    QString Path(const QString& name) const { return xdg.Root() + QLatin1Char('/') + name; }
    QLineEdit* query() const { return bench->TFQuery(); }
    QString Focused() const { return bench->LbFocus()->text(); }
    // The boxes shown so far (they come up from the event loop).
    QStringList Boxes() const {
        QCoreApplication::processEvents();
        return prompter->MessageTexts();
    }
    // The rows of a list: "<group>:<name>", "-" for a row without an item.
    static QStringList Rows(const WinSearchResultList* list) {
        QStringList rows;
        for (int i = 0; i < list->LBRes()->topLevelItemCount(); ++i) {
            const KavioFileRef file = list->RowFile(i);
            rows << (file ? list->RowKey(i) + QLatin1Char(':') + file->DisplayName() : QStringLiteral("-"));
        }
        return rows;
    }
    // Counts lists from both fields, as each is a top-level window of the same class; closed lists
    // awaiting deletion are left out by the visibility check.
    static int VisibleLists() {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<WinSearchResultList*>(w) && w->isVisible()) ++n;
        return n;
    }
    static void Settle() {
        QCoreApplication::processEvents();
        // Called outside a running loop, processEvents leaves deleteLater requests pending, so
        // they are sent explicitly here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Waits for the rows of the open lists' searches (the sandbox's own and
    // the plain field's).
    static void Answered() {
        EXPECT_TRUE(test::WaitForHandOffs([] {
            for (QWidget* w : QApplication::allWidgets())
                if (auto* list = qobject_cast<WinSearchResultList*>(w); list && list->Searching()) return false;
            return true;
        })) << "the search never answered";
    }
    // Types into the field with the focus.
    void Type(QWidget* field, const QString& text) {
        QTest::keyClicks(field, text);
        Answered();
    }
    void Key(QWidget* field, Qt::Key key) {
        QTest::keyClick(field, key);
        Answered();
    }

    // Declared first and so destroyed last: the temporary home outlives the history and the other
    // members that were set up with paths inside it.
    test::ScopedXdgHome xdg;
    std::shared_ptr<FolderHistory> history;
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter prompterScope{prompter};
    QString chosen; // what the folder chooser answers; empty: Cancel
    int asked = 0;
    SelectFolderDialog::ScopedRunner chooser{[this](const SelectFolderDialog&) {
        ++asked;
        return chosen.isEmpty() ? FolderItem() : FolderItem(chosen);
    }};
    // Moves only when a test adds to it, so a list can reach its timeout without any real waiting.
    double now = 1e9;
    // A QPointer because the window may delete itself on close; it then reads null instead of
    // dangling.
    QPointer<WinDebugSandBox_HisSearch> bench;
    int returnsInField = 0;
};

TEST_F(HisSearchBenchTest, TheFirstChangeOpensOneListUnderTheFieldWhichKeepsTheFocusAndItsCaretAtTheEnd) {
    EXPECT_EQ(bench->windowTitle(), QStringLiteral("名称未設定"));
    EXPECT_EQ(bench->size(), QSize(600, 400));
    EXPECT_EQ(Focused(), QStringLiteral("名称未設定"));
    {
        // With signals blocked the preset "h" opens no list, so the list checked below comes from
        // the typed "P". The caret is then put at 0, so typing yields "Ph" with the caret
        // naturally at 1; finding it at 2 shows that the bench moved it to the end.
        const QSignalBlocker quiet(query());
        query()->setText(QStringLiteral("h"));
    }
    query()->setCursorPosition(0);
    Type(query(), QStringLiteral("P"));

    WinSearchResultList* list = bench->SearchWin();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    // The list's top left corner sits on the field's bottom left corner, compared in screen
    // coordinates because the list is a window of its own.
    EXPECT_EQ(list->pos(), query()->mapToGlobal(QPoint(0, query()->height())));
    EXPECT_EQ(QApplication::focusWidget(), query());
    EXPECT_EQ(query()->cursorPosition(), 2);
    EXPECT_EQ(Rows(list), QStringList({"history:Phone", "history:Photos"}));
    EXPECT_EQ(Focused(), QStringLiteral("Phone")) << "the first row is selected at once";
    // The test platform activates the shown list all the same: the field
    // loses nothing to it.
    QCoreApplication::processEvents();
    ASSERT_TRUE(test::WaitUntil([&] { return QApplication::activeWindow() == bench; }));
    EXPECT_EQ(bench->SearchWin(), list);
    EXPECT_EQ(QApplication::focusWidget(), query());

    // The caret at the end makes this "Pho", which both folders still match; left at 1 it would
    // have made "Poh".
    Type(query(), QStringLiteral("o"));
    EXPECT_EQ(bench->SearchWin(), list) << "changes reuse the open list";
    EXPECT_EQ(Rows(list), QStringList({"history:Phone", "history:Photos"}));
    // clear() emits a text change like typing does, but bypasses Type, so the wait for the answer
    // is made by hand. The empty text gives a single row without an item.
    query()->clear();
    Answered();
    EXPECT_EQ(bench->SearchWin(), list) << "the empty text searches too";
    EXPECT_EQ(Rows(list), QStringList({"-"}));
    EXPECT_EQ(VisibleLists(), 1);
}

// The first row is selected on opening, so one Down reaches Photos, a second changes nothing, and
// Up then Down ends on Photos again, the row that Return chooses.
TEST_F(HisSearchBenchTest, ArrowsMoveTheFocusReturnChoosesAndASecondReturnReachesTheField) {
    Type(query(), QStringLiteral("Ph"));
    Key(query(), Qt::Key_Down);
    EXPECT_EQ(Focused(), QStringLiteral("Photos"));
    Key(query(), Qt::Key_Down);
    EXPECT_EQ(Focused(), QStringLiteral("Photos")) << "nothing below the last row";
    Key(query(), Qt::Key_Up);
    EXPECT_EQ(Focused(), QStringLiteral("Phone"));
    Key(query(), Qt::Key_Down);

    QPointer<WinSearchResultList> list = bench->SearchWin();
    Key(query(), Qt::Key_Return);
    EXPECT_EQ(Boxes(), QStringList({"Photos selected"}));
    EXPECT_EQ(returnsInField, 0);
    // The bench lets go of the list at once, while the object itself lives until the deferred
    // deletion in Settle. The QPointer taken before the Return is what makes the second half
    // observable.
    EXPECT_FALSE(bench->HoldsSearchWin());
    EXPECT_EQ(bench->SearchWin(), nullptr);
    Settle();
    EXPECT_TRUE(list.isNull()) << "deleted once back in the event loop";
    Key(query(), Qt::Key_Return);
    EXPECT_EQ(returnsInField, 1);
    EXPECT_EQ(Boxes().size(), 1);
    // The choice is reported in a box and does not rewrite what was typed.
    EXPECT_EQ(query()->text(), QStringLiteral("Ph"));
}

// The list is closed by a choice and, during the box, its field also loses the focus, which by
// itself closes a list too. The two must not clash: one box, one release of the list, and no
// Return passed on to the field.
TEST_F(HisSearchBenchTest, TheBoxOfAChoiceRunsItsOwnLoopWhileTheFieldLosesTheFocus) {
    // As a real box does: its own event loop, the focus leaving the field.
    prompter->AnswerMessage([this](const MessageRequest&) {
        QEventLoop loop;
        // Two timers in a row: the first clears the focus inside the box's loop, the second lets
        // that loop go round again before it ends, so that events caused by the focus change can
        // be handled while the box is still up.
        QTimer::singleShot(0, &loop, [this, &loop] {
            query()->clearFocus();
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        });
        loop.exec();
        return MessageButton::Action;
    });
    Type(query(), QStringLiteral("Ph"));
    QPointer<WinSearchResultList> list = bench->SearchWin();
    // Return pressed from the running event loop, as the program gets it.
    QEventLoop running;
    // The loop level matters to deleteLater: Qt runs a request posted outside any loop as soon as
    // a loop starts, but holds one posted inside a loop until control is back there. A Return sent
    // straight from the test body would therefore meet different deletion timing.
    QTimer::singleShot(0, &running, [this, &running] {
        Key(query(), Qt::Key_Return);
        running.quit();
    });
    running.exec();
    EXPECT_EQ(Boxes(), QStringList({"Phone selected"}));
    EXPECT_FALSE(bench->HoldsSearchWin());
    Settle();
    EXPECT_TRUE(list.isNull());
    EXPECT_EQ(returnsInField, 0);
}

TEST_F(HisSearchBenchTest, ARowWithoutAnItemShowsNoneAndReturnThereDropsTheListSilently) {
    Type(query(), QStringLiteral("zz"));
    // Nothing matches "zz", yet the list stays open with one placeholder row, which the keys can
    // still select.
    ASSERT_EQ(Rows(bench->SearchWin()), QStringList({"-"}));
    Key(query(), Qt::Key_Down);
    EXPECT_EQ(Focused(), QStringLiteral("(none)"));
    Key(query(), Qt::Key_Return);
    EXPECT_FALSE(bench->HoldsSearchWin());
    EXPECT_TRUE(Boxes().isEmpty());
    EXPECT_EQ(returnsInField, 0);
}

// Holding a list and having an open one are separate states. After a timeout the bench still holds
// the closed list, even once it is deleted, and keeps swallowing Return; the next text change
// opens a fresh list and ends that state.
TEST_F(HisSearchBenchTest, WithoutAListTheKeysAreTheFieldsAndAListThatTimedOutStillTakesThem) {
    Key(query(), Qt::Key_Return);
    EXPECT_EQ(returnsInField, 1);
    EXPECT_FALSE(bench->HoldsSearchWin());

    Type(query(), QStringLiteral("Ph"));
    QPointer<WinSearchResultList> first = bench->SearchWin();
    now += 16e6;
    // Asks for the timeout check directly, after the clock has jumped, instead of waiting for it
    // to come round.
    first->CheckTimeout();
    EXPECT_TRUE(first->IsClosed());
    EXPECT_TRUE(bench->HoldsSearchWin());
    const QString before = Focused();
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}) Key(query(), key);
    EXPECT_EQ(returnsInField, 1) << "consumed, to no effect";
    EXPECT_EQ(Focused(), before);
    Settle();
    EXPECT_TRUE(first.isNull());
    Key(query(), Qt::Key_Return);
    EXPECT_EQ(returnsInField, 1) << "still held after it was deleted";

    Type(query(), QStringLiteral("o"));
    ASSERT_NE(bench->SearchWin(), nullptr);
    EXPECT_FALSE(bench->SearchWin()->IsClosed());
    EXPECT_EQ(VisibleLists(), 1);
}

TEST_F(HisSearchBenchTest, SelectAddsTheFoldersItemsToListsOpenedAfterIt) {
    Type(query(), QStringLiteral("Ph"));
    WinSearchResultList* before = bench->SearchWin();
    chosen.clear();
    bench->PushButton1()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(bench->TargetFolder, nullptr) << "cancelled: nothing changes";
    EXPECT_FALSE(bench->Canvas1()->Backdrop());

    chosen = Path("shown");
    bench->PushButton1()->click();
    ASSERT_NE(bench->TargetFolder, nullptr);
    EXPECT_EQ(bench->TargetFolder->GetFolderItem().NativePath(), Path("shown"));
    EXPECT_EQ(bench->IFS()->TargetFolder, bench->TargetFolder);
    ASSERT_TRUE(bench->Canvas1()->Backdrop());
    EXPECT_EQ(bench->Canvas1()->Backdrop()->Image().size(), QSize(80, 80));

    // The open list keeps the folder it was made with; the next one has it.
    EXPECT_EQ(bench->SearchWin(), before);
    Type(query(), QStringLiteral("o"));
    // The text is now "Pho", which Photo1.jpg would match as well; its absence shows that the open
    // list still searches without the folder.
    EXPECT_EQ(Rows(before), QStringList({"history:Phone", "history:Photos"}));
    query()->clearFocus();
    EXPECT_FALSE(bench->HoldsSearchWin());
    query()->setFocus();
    // Makes "Phot": Photo1.jpg and Photos match, while Phone and Phrase.txt drop out. The folder's
    // row comes before the history's.
    Type(query(), QStringLiteral("t"));
    ASSERT_NE(bench->SearchWin(), nullptr);
    EXPECT_EQ(Rows(bench->SearchWin()), QStringList({"crdir:Photo1.jpg", "history:Photos"}));
}

TEST_F(HisSearchBenchTest, ThePointerChoosesInTheListAndAClickInAnotherControlClosesIt) {
    Type(query(), QStringLiteral("Ph"));
    WinSearchResultList* list = bench->SearchWin();
    QWidget* rows = list->LBRes()->viewport();
    const QPoint second = list->LBRes()->visualItemRect(list->LBRes()->topLevelItem(1)).center();
    // Straight to the list: the test platform moves its one pointer to the
    // bench window, which lies under the list.
    QMouseEvent move(QEvent::MouseMove, QPointF(second), QPointF(rows->mapToGlobal(second)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // A move without any button pressed selects the row under the pointer but does not choose it,
    // so the bench still holds the list.
    QApplication::sendEvent(rows, &move);
    EXPECT_EQ(Focused(), QStringLiteral("Photos"));
    EXPECT_TRUE(bench->HoldsSearchWin());
    QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, second);
    EXPECT_EQ(Boxes(), QStringList({"Photos selected"}));
    EXPECT_FALSE(bench->HoldsSearchWin());

    // The click went to the list's window, so the bench is made active again before the field can
    // take the focus.
    bench->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bench));
    query()->setFocus();
    Type(query(), QStringLiteral("o"));
    ASSERT_TRUE(bench->HoldsSearchWin());
    QTest::mouseClick(bench->Canvas1(), Qt::LeftButton);
    EXPECT_TRUE(bench->HoldsSearchWin()) << "the canvas takes no focus";
    // This field does accept focus on a click, so the plain field loses it and its list closes.
    QTest::mouseClick(bench->IFS(), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), bench->IFS());
    EXPECT_FALSE(bench->HoldsSearchWin());
    EXPECT_EQ(VisibleLists(), 0);
}

// Here the reports carry the group in brackets after the name, and Escape closes the list with a
// box of its own, whereas the plain field's choice reads "Photos selected".
TEST_F(HisSearchBenchTest, TheIncrementalFieldReportsItsFocusChoiceAndCancel) {
    IncrementalFileSearch* ifs = bench->IFS();
    ifs->setFocus();
    Type(ifs, QStringLiteral("Ph"));
    EXPECT_EQ(Focused(), QStringLiteral("Phone(history)"));
    Key(ifs, Qt::Key_Down);
    EXPECT_EQ(Focused(), QStringLiteral("Photos(history)"));
    Key(ifs, Qt::Key_Return);
    EXPECT_EQ(Boxes(), QStringList({"Photos(history)"}));

    Type(ifs, QStringLiteral("o"));
    ASSERT_NE(ifs->SearchWin(), nullptr);
    Key(ifs, Qt::Key_Escape);
    EXPECT_EQ(Boxes(), QStringList({"Photos(history)", "Canceled!"}));
    EXPECT_EQ(ifs->SearchWin(), nullptr);
    EXPECT_FALSE(bench->HoldsSearchWin()) << "the plain field's list is its own";
}

TEST_F(HisSearchBenchTest, ClosingTheWindowClosesBothListsAndTheirCallbacksDoNotHoldIt) {
    Type(query(), QStringLiteral("Ph"));
    QPointer<WinSearchResultList> own = bench->SearchWin();
    // Kept beyond the list it came from, so that it can be run at the end, when the window no
    // longer exists.
    const MivoCallbackRef onSelect = own->OnSelect;
    bench->IFS()->setFocus();
    Type(bench->IFS(), QStringLiteral("Ph"));
    QPointer<WinSearchResultList> incremental = bench->IFS()->SearchWin();
    ASSERT_TRUE(own && incremental);
    EXPECT_EQ(VisibleLists(), 1) << "the plain field's list closed when it lost the focus";

    bench->TFQuery()->setFocus();
    Type(query(), QStringLiteral("o"));
    own = bench->SearchWin();
    ASSERT_TRUE(own);
    EXPECT_TRUE(bench->close());
    // The pointer may already be null at this point, so a list counts as closed whether it is
    // hidden or gone.
    EXPECT_FALSE(own && own->isVisible());
    EXPECT_FALSE(incremental && incremental->isVisible());
    Settle();
    EXPECT_TRUE(bench.isNull());
    EXPECT_TRUE(own.isNull());
    EXPECT_TRUE(incremental.isNull());
    onSelect->Execute(false); // the window is gone: nothing runs
    EXPECT_TRUE(Boxes().isEmpty());
}

} // namespace
} // namespace kavio
