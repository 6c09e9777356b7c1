#include "core/threads/BackgroundThread.h"
#include "messages/MC.h"
#include "search/HistorySearch.h"
#include "search/IncrementalFileSearch.h"
#include "search/WinSearchResultList.h"
#include "support/HandOffs.h"
#include "support/SlowMount.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QCursor>
#include <QtGui/QFocusEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

class IncrementalFileSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        MC::SetLanguage("ja");
        dir = xdg.Root() + "/shown";
        ASSERT_TRUE(QDir().mkpath(dir + "/zoo cat"));
        for (const char* name : {"cat1.jpg", "cat2.jpg", "dog.jpg"}) ASSERT_TRUE(test::WriteAll(dir + "/" + name));
        ASSERT_TRUE(QDir().mkpath(xdg.Root() + "/settings"));
        HistorySearch::SetShared(std::make_shared<FolderHistory>(xdg.Root() + "/settings"));

        window = new QWidget;
        window->setGeometry(100, 120, 500, 300);
        field = new IncrementalFileSearch(window);
        field->setGeometry(30, 40, 132, 22);
        field->TargetFolder = KavioFolder::New(FolderItem(dir));
        field->SetKeyDownHandler([this](const QString& key) {
            hostKeys << key;
            return hostAnswer;
        });
        QObject::connect(field, &IncrementalFileSearch::SearchFocused, [this](const KavioFileRef& f, const QString& k) {
            events << "focused:" + (f ? f->DisplayName() : QString("none")) + ":" + k;
        });
        QObject::connect(field, &IncrementalFileSearch::SearchSelected, [this](const KavioFileRef& f, const QString& k) {
            events << "selected:" + (f ? f->DisplayName() : QString("none")) + ":" + k;
        });
        QObject::connect(field, &IncrementalFileSearch::SearchCanceled, [this] { events << "canceled"; });
        QObject::connect(field, &IncrementalFileSearch::TextChange, [this] { events << "text:" + field->text(); });
        QObject::connect(field, &IncrementalFileSearch::Close, [this] { events << "close"; });
        window->show();
        field->setFocus();
    }
    void TearDown() override {
        delete window;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HistorySearch::SetShared(nullptr);
    }
    // Waits for the rows of the open list's search.
    void Settle() {
        EXPECT_TRUE(test::WaitForHandOffs([this] { return !field->SearchWin() || !field->SearchWin()->Searching(); }))
            << "the search never answered";
    }
    void Key(Qt::Key key) {
        QTest::keyClick(field, key);
        Settle();
    }
    void Typed(const char* keys) {
        QTest::keyClicks(field, keys);
        Settle();
    }
    int Rows() const { return field->SearchWin() ? field->SearchWin()->LBRes()->topLevelItemCount() : -1; }
    QStringList Take() {
        QStringList out = events;
        events.clear();
        return out;
    }

    test::ScopedXdgHome xdg;
    QString dir;
    QWidget* window = nullptr;
    IncrementalFileSearch* field = nullptr;
    QStringList events;
    QStringList hostKeys;
    bool hostAnswer = false;
};

TEST_F(IncrementalFileSearchTest, TheFirstLetterOpensTheListAtTheFieldsCorner) {
    Typed("c");
    WinSearchResultList* list = field->SearchWin();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->pos(), field->mapToGlobal(QPoint(0, field->height())));
    EXPECT_EQ(list->width(), 285);
    EXPECT_EQ(Take(), QStringList({"text:c", "focused:cat1.jpg:crdir"}));

    Typed("at2");
    EXPECT_EQ(field->SearchWin(), list) << "one list while it is open";
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(list->LBRes()->topLevelItem(0)->text(1), "cat2.jpg");
}

TEST_F(IncrementalFileSearchTest, EmptyingTheTextCancelsAndWithoutAListRaisesNothing) {
    Typed("ca");
    Take();
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Take(), QStringList({"text:c", "focused:cat1.jpg:crdir", "canceled", "text:"}));
    EXPECT_EQ(field->SearchWin(), nullptr);

    Typed("d");
    Key(Qt::Key_Escape);
    EXPECT_EQ(field->SearchWin(), nullptr);
    Take();
    Key(Qt::Key_Backspace);
    EXPECT_TRUE(Take().isEmpty()) << "no list: no event, not even TextChange";
}

TEST_F(IncrementalFileSearchTest, TheFourKeysDriveAnOpenListAndReachTheHostWithoutOne) {
    for (bool answer : {false, true}) {
        hostAnswer = answer;
        hostKeys.clear();
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Return, Qt::Key_Escape}) Key(key);
        EXPECT_EQ(hostKeys, QStringList({QString(QChar(30)), QString(QChar(31)), "\r", QString(QChar(27))}));
        EXPECT_EQ(field->Event_KeyDown("x"), answer) << "the host's answer";
    }
    hostKeys.clear();
    hostAnswer = false; // letters handled by the host would never be typed

    Typed("cat");
    WinSearchResultList* list = field->SearchWin();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(Rows(), 3);
    hostKeys.clear();
    Take();
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Up);
    EXPECT_EQ(list->ListIndex(), 1);
    EXPECT_EQ(Take(), QStringList({"focused:cat2.jpg:crdir", "focused:zoo cat:crdir", "focused:cat2.jpg:crdir"}));
    Key(Qt::Key_Return);
    EXPECT_EQ(Take(), QStringList({"selected:cat2.jpg:crdir"}));
    EXPECT_EQ(field->SearchWin(), nullptr);
    EXPECT_TRUE(list->IsClosed());
    EXPECT_TRUE(hostKeys.isEmpty());

    // Escape closes the list; the next Escape goes to the host.
    Typed("1");
    Take();
    hostKeys.clear();
    Key(Qt::Key_Escape);
    EXPECT_EQ(Take(), QStringList({"canceled"}));
    EXPECT_TRUE(hostKeys.isEmpty());
    Key(Qt::Key_Escape);
    EXPECT_EQ(hostKeys, QStringList({QString(QChar(27))}));
}

TEST_F(IncrementalFileSearchTest, ReturnOnTheNoResultRowChoosesNone) {
    Typed("zzz");
    ASSERT_EQ(Rows(), 1);
    Take();
    Key(Qt::Key_Return);
    EXPECT_EQ(Take(), QStringList({"selected:none:"}));
}

TEST_F(IncrementalFileSearchTest, AKeyWhileTheTextDiffersStaysWithTheField) {
    Typed("cat");
    WinSearchResultList* list = field->SearchWin();
    field->blockSignals(true);
    field->setText("cat2");
    field->blockSignals(false);
    hostKeys.clear();
    EXPECT_FALSE(field->Event_KeyDown(QString(QChar(31))));
    Key(Qt::Key_Down);
    EXPECT_EQ(list->ListIndex(), 0);
    EXPECT_TRUE(hostKeys.isEmpty());
}

TEST_F(IncrementalFileSearchTest, LosingTheFocusCancelsOnlyAfterAnActivationWithThePointerOutside) {
    Typed("cat");
    WinSearchResultList* list = field->SearchWin();
    const auto loseFocus = [this] {
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(field, &out);
    };
    QCursor::setPos(QPoint(5, 5));
    loseFocus();
    EXPECT_EQ(field->SearchWin(), list) << "never activated: stays open";
    list->Event_Activate();
    ASSERT_TRUE(list->IsInited());
    const QRect area = list->frameGeometry();
    for (const QPoint inside : {area.center(), area.topLeft(), area.bottomRight() + QPoint(1, 1)}) {
        QCursor::setPos(inside);
        if (QCursor::pos() != inside) GTEST_SKIP() << "this platform does not move the pointer";
        loseFocus();
        EXPECT_EQ(field->SearchWin(), list) << "pointer inside the list";
    }
    Take();
    QCursor::setPos(area.bottomRight() + QPoint(2, 2));
    loseFocus();
    EXPECT_EQ(field->SearchWin(), nullptr);
    EXPECT_EQ(Take(), QStringList({"canceled"}));
}

TEST_F(IncrementalFileSearchTest, ClosingTheWindowClosesTheListSilently) {
    Typed("cat");
    QPointer<WinSearchResultList> list = field->SearchWin();
    Take();
    window->close();
    EXPECT_TRUE(list.isNull() || list->IsClosed());
    EXPECT_FALSE(list && list->isVisible());
    EXPECT_EQ(Take(), QStringList({"close"}));
    EXPECT_EQ(field->SearchWin(), nullptr);
}

TEST_F(IncrementalFileSearchTest, GainingTheFocusPutsTheCaretAtTheEnd) {
    field->clearFocus();
    field->setText("abcdef");
    field->selectAll();
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(field, &in);
    EXPECT_FALSE(field->hasSelectedText());
    EXPECT_EQ(field->cursorPosition(), 6);
}

// Keys pressed before the rows of the text typed have come wait for them,
// and then act on them in order, as they would on rows already there.
TEST_F(IncrementalFileSearchTest, KeysPressedBeforeTheRowsComeActOnThem) {
    QTest::keyClicks(field, "cat");
    ASSERT_TRUE(field->SearchWin()->Searching());
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(test::WaitForHandOffs([this] { return field->SearchWin() == nullptr; }, 5000));
    EXPECT_EQ(Take().filter("selected:"), QStringList({"selected:cat2.jpg:crdir"}));
}

// Typing over a folder and a history whose disk does not answer holds no
// window: each keystroke comes back at once, the list says it is loading, and
// the rows come when the disk answers, for the text typed last (the older
// keystroke's late answer is dropped).
TEST_F(IncrementalFileSearchTest, TypingOverADiskThatDoesNotAnswerHoldsNothingAndTheRowsComeWithTheDisk) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    ASSERT_TRUE(QDir(disk.Source()).mkpath("cats"));
    for (const char* name : {"cat.jpg", "cow.jpg"}) ASSERT_TRUE(test::WriteAll(disk.Source() + "/" + name));
    field->TargetFolder = KavioFolder::New(FolderItem(disk.Path()));
    ASSERT_EQ(field->TargetFolder->Count(), 3);
    HistorySearch::Add(FolderItem(disk.FilePath("cats")));
    disk.Hang();
    {
        test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
        QTest::keyClicks(field, "c");
        QTest::keyClicks(field, "a");
        ASSERT_NE(field->SearchWin(), nullptr);
        (void)field->SearchWin()->LBRes()->viewport()->grab();
        EXPECT_TRUE(watchdog.Returned()) << "a keystroke waited for the disk";
    }
    EXPECT_EQ(field->text(), "ca");
    WinSearchResultList* list = field->SearchWin();
    EXPECT_TRUE(list->Searching());
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(list->LBRes()->topLevelItem(0)->text(1), MC::Loading_r());
    EXPECT_EQ(list->RowFile(0), nullptr) << "a row that chooses nothing";

    disk.Release();
    Settle();
    // The searches of both keystrokes have answered.
    test::WaitForHandOffs([] { return BackgroundThreadsRunning() == 0; }, 5000);
    MainThreadCallbackExecutor::ProcessPending();
    QStringList rows;
    for (int i = 0; i < Rows(); ++i) rows << list->RowKey(i) + ":" + list->LBRes()->topLevelItem(i)->text(1);
    EXPECT_EQ(rows, QStringList({"crdir:cat.jpg", "crdir:cats", "history:cats"}));
}

} // namespace
