/*
 * Checks the developer log window, from the logging call to the row on screen. With logging on, an
 * entry is queued and a window opens if there is none; the window's timer later moves the queue
 * into the list, so tests wait with WaitRows() before they look at rows. A clock that advances by
 * fixed steps makes the time column predictable. With logging off, only the last error and its
 * sender are remembered. The last test covers the break message, which lives in a store bound from
 * outside.
 */
#include "ErrorsFixture.h"

#include "support/TestSupport.h"

#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <atomic>
#include <map>
#include <thread>

using namespace kavio;

namespace {

const QString LogWindowTestCR(QChar(13));

class LogWindowTest : public test::ErrorsFixture {
protected:
    void SetUp() override {
        // The base goes first on the way in and last on the way out; its TearDown also removes the
        // clock set here, which captures this object.
        ErrorsFixture::SetUp();
        // Every entry is stamped one millisecond after the previous one,
        // starting 5,025.4 s after start-up.
        LogMng::SetClock([this] { return 5025.4e6 + 1000.0 * double(ticks_++); });
    }
    void TearDown() override {
        // The store's functions capture local variables of the test, which no longer exist at this
        // point. They must be unbound before SetBreakMsg, which would otherwise write through
        // them.
        LogMng::BindBreakMsgStore({}, {});
        LogMng::SetBreakMsg(QString());
        ErrorsFixture::TearDown();
    }

    // -1 stands for no window, so that it cannot be mistaken for an empty list.
    static int Rows() {
        WinKavioLog* w = WinKavioLog::Instance();
        return w ? w->ListBox1()->topLevelItemCount() : -1;
    }
    // Time, sender and message of one row. The window and the row must exist, so call it after a
    // successful WaitRows().
    static QStringList Row(int i) {
        QTreeWidgetItem* item = WinKavioLog::Instance()->ListBox1()->topLevelItem(i);
        return {item->text(0), item->text(1), item->text(2)};
    }
    // Rows arrive only when the window's timer fires, which this wait allows. It asks for exactly
    // n rows, not for at least n.
    static bool WaitRows(int n) { return test::WaitUntil([n] { return Rows() == n; }); }

    // Counts the clock calls; atomic because worker threads log too. The clock is in microseconds,
    // so tick 1 gives 5025.4e6 + 1000, shown as "005,025,401ms".
    std::atomic<int> ticks_{0};
};

} // namespace

TEST(LogWindowTimeText, MillisecondsInGroupsOfThree) {
    struct Case {
        double us;
        const char* text;
    } cases[] = {
        {0, "000,000,000ms"},
        {5025.4e6, "005,025,400ms"},
        {1600, "000,000,002ms"},          // to the nearest millisecond
        {1234567890123.0, "1,234,567,890ms"}, // more than nine digits
    };
    // 1600 us is 1.6 ms and rounds to 2. Short values are padded with zeros to nine digits, while
    // 1,234,567,890 ms simply gets a fourth group.
    for (const Case& c : cases) EXPECT_EQ(WinKavioLog::TimeText(c.us), QString(c.text)) << c.us;
}

TEST_F(LogWindowTest, LoggingOffShowsNothingButRemembersTheLastError) {
    LogMng::AddToLog("App", "start");
    LogMng::AddToLogAsErr("TaskMng", "m1");
    LogMng::AddToLogAsErr("TaskMng", "m2");
    // Runs pending events, so a window whose opening had merely been put off would exist by the
    // next line.
    QCoreApplication::processEvents();
    EXPECT_EQ(WinKavioLog::Instance(), nullptr);
    // The second error replaces the first, and the plain "App" entry does not count as an error.
    EXPECT_EQ(LogMng::LastErrLog(), "TaskMng,m2");
    EXPECT_EQ(LogMng::LastSender(), "TaskMng");

    // ErrMng::LogError keeps it too, with logging off.
    ErrMng::LogError("ViewerOFI", "Err@Preview");
    EXPECT_EQ(LogMng::LastErrLog(), "ViewerOFI,Err@Preview");
    EXPECT_EQ(LogMng::LastSender(), "ViewerOFI");
    EXPECT_EQ(WinKavioLog::Instance(), nullptr);
}

TEST_F(LogWindowTest, FirstEntryOpensWindowAndTimerFillsTheList) {
    LogMng::SetLogMng_ShouldShowLog(true);
    LogMng::AddToLog("App", "InitKavio");
    WinKavioLog* w = WinKavioLog::Instance();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Log");
    EXPECT_TRUE(w->CheckBox1()->isChecked());
    EXPECT_FALSE(w->CBCp()->isChecked());
    EXPECT_TRUE(w->TEBreak()->text().isEmpty());
    // Not during the call: when the window's timer has run.
    EXPECT_EQ(Rows(), 0);
    // ASSERT, because Row(0) would use a null item if the row never came.
    ASSERT_TRUE(WaitRows(1));
    EXPECT_EQ(Row(0), (QStringList{"005,025,400ms", "App", "InitKavio"}));
}

TEST_F(LogWindowTest, BurstShowsRowsInOrderWithErrorsInBold) {
    LogMng::SetLogMng_ShouldShowLog(true);
    LogMng::AddToLog("App", "one");
    // Goes through ErrMng and still takes its place in the same queue, between the two plain
    // entries.
    ErrMng::LogError("TaskMng", "two");
    LogMng::AddToLog("ViewerMng", "three");
    ASSERT_TRUE(WaitRows(3));
    EXPECT_EQ(Row(0), (QStringList{"005,025,400ms", "App", "one"}));
    EXPECT_EQ(Row(1), (QStringList{"005,025,401ms", "TaskMng", "two"}));
    EXPECT_EQ(Row(2), (QStringList{"005,025,402ms", "ViewerMng", "three"}));

    QTreeWidget* list = WinKavioLog::Instance()->ListBox1();
    for (int r = 0; r < 3; ++r) {
        const bool error = r == 1;
        // Only sender and message turn bold for an error; the time stays plain in every row.
        EXPECT_FALSE(list->topLevelItem(r)->font(0).bold()) << r;
        EXPECT_EQ(list->topLevelItem(r)->font(1).bold(), error) << r;
        EXPECT_EQ(list->topLevelItem(r)->font(2).bold(), error) << r;
    }
    // The newest row is selected.
    EXPECT_EQ(list->currentItem(), list->topLevelItem(2));
}

TEST_F(LogWindowTest, ClearButtonEmptiesTheListAndLogsIt) {
    LogMng::SetLogMng_ShouldShowLog(true);
    LogMng::AddToLog("A", "1");
    LogMng::AddToLog("A", "2");
    ASSERT_TRUE(WaitRows(2));
    WinKavioLog::Instance()->PushButton1()->click();
    // The list empties during the click itself. The "Log Cleared" entry goes through the queue
    // like any other and so appears only after the wait.
    EXPECT_EQ(Rows(), 0);
    ASSERT_TRUE(WaitRows(1));
    // The time is left out of the comparison.
    EXPECT_EQ(Row(0).mid(1), (QStringList{"Log", "Log Cleared"}));

    // With logging off the list empties and stays empty.
    WinKavioLog::Instance()->CheckBox1()->click();
    EXPECT_FALSE(LogMng::LogMng_ShouldShowLog());
    WinKavioLog::Instance()->PushButton1()->click();
    // If a "Log Cleared" entry had been queued in spite of the switch, it would get its chance to
    // appear before the count.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows(), 0);
}

TEST_F(LogWindowTest, SwitchingOffKeepsRowsAndStopsNewEntries) {
    LogMng::SetLogMng_ShouldShowLog(true);
    LogMng::AddToLog("A", "kept");
    ASSERT_TRUE(WaitRows(1));
    // The check box works the same switch as SetLogMng_ShouldShowLog, in both directions.
    WinKavioLog::Instance()->CheckBox1()->click();
    EXPECT_FALSE(LogMng::LogMng_ShouldShowLog());
    LogMng::AddToLog("A", "dropped");
    ErrMng::LogError("A", "dropped too");
    // The condition is never true, so this waits out its full limit and gives a wrongly accepted
    // entry time to show.
    test::WaitUntil([] { return false; }, 30);
    EXPECT_EQ(Rows(), 1);
    EXPECT_TRUE(WinKavioLog::Instance()->isVisible());

    // And on again.
    WinKavioLog::Instance()->CheckBox1()->click();
    EXPECT_TRUE(LogMng::LogMng_ShouldShowLog());
    LogMng::AddToLog("A", "again");
    // Two rows, "kept" and "again": entries made while logging was off are lost, not held back for
    // later.
    ASSERT_TRUE(WaitRows(2));
    EXPECT_EQ(Row(1)[2], "again");
}

TEST_F(LogWindowTest, ClipboardCopyAddsOneLinePerEntry) {
    LogMng::SetLogMng_ShouldShowLog(true);
    LogMng::AddToLog("A", "before");
    ASSERT_TRUE(WaitRows(1));
    // Copying adds to the text already on the clipboard, so the comparison below needs an empty
    // start.
    QGuiApplication::clipboard()->clear();
    WinKavioLog::Instance()->CBCp()->setChecked(true);
    LogMng::AddToLog("App", "one");
    ErrMng::LogError("TaskMng", "two");
    ASSERT_TRUE(WaitRows(3));
    // Each copied line starts with the separator, the first one included. "before" is absent
    // because it was listed before copying was on, but it used up the first tick, so the times
    // begin at 401.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              LogWindowTestCR + "005,025,401ms | App | one" + LogWindowTestCR + "005,025,402ms | TaskMng | two");
}

TEST_F(LogWindowTest, ClosingDropsListAndQueueAndNextEntryOpensFreshWindow) {
    LogMng::SetLogMng_ShouldShowLog(true);
    LogMng::AddToLog("A", "shown");
    ASSERT_TRUE(WaitRows(1));
    WinKavioLog::Instance()->CBCp()->setChecked(true);
    // No events run between this call and close(), so the entry is still waiting in the queue when
    // the window goes.
    LogMng::AddToLog("A", "still queued");
    WinKavioLog::Instance()->close();
    // The window is destroyed within close(), so a pointer kept from before would be dangling.
    EXPECT_EQ(WinKavioLog::Instance(), nullptr);
    // Closing does not switch logging off, which is why the next entry opens a window again.
    EXPECT_TRUE(LogMng::LogMng_ShouldShowLog());

    LogMng::AddToLog("B", "fresh");
    ASSERT_NE(WinKavioLog::Instance(), nullptr);
    ASSERT_TRUE(WaitRows(1));
    EXPECT_EQ(Row(0)[2], "fresh");
    // The copy option belongs to the window and starts unchecked in a new one.
    EXPECT_FALSE(WinKavioLog::Instance()->CBCp()->isChecked());
    test::WaitUntil([] { return false; }, 30);
    // After a further wait there is still one row: "still queued" was dropped with the old window.
    EXPECT_EQ(Rows(), 1);
}

TEST_F(LogWindowTest, EntriesFromWorkersReachTheWindowOnTheMainThread) {
    LogMng::SetLogMng_ShouldShowLog(true);
    constexpr int kPerThread = 200;
    auto work = [](QString sender) {
        for (int i = 0; i < kPerThread; ++i) {
            // Even numbers go through LogMng, odd ones through ErrMng, so the order must hold
            // across both ways in.
            if (i % 2) ErrMng::LogError(sender, QString::number(i));
            else LogMng::AddToLog(sender, QString::number(i));
        }
    };
    std::thread a(work, QStringLiteral("ThreadA")), b(work, QStringLiteral("ThreadB"));
    // Waits before joining, so the main thread can take in entries while the workers are still
    // logging.
    EXPECT_TRUE(WaitRows(2 * kPerThread));
    a.join();
    b.join();
    // Each thread's entries keep their order.
    std::map<QString, int> next;
    for (int r = 0; r < Rows(); ++r) {
        const QStringList row = Row(r);
        // Each message is its sender's running number. next starts at 0 for a new sender, so a
        // lost, doubled or swapped entry breaks the match, while the two threads may mix freely.
        EXPECT_EQ(row[2].toInt(), next[row[1]]++) << row.join('|').toStdString();
    }
    EXPECT_EQ(next["ThreadA"], kPerThread);
    EXPECT_EQ(next["ThreadB"], kPerThread);
}

// ---- The break message ------------------------------------------------------

TEST_F(LogWindowTest, BreakMessageIsReadAndWrittenThroughItsStore) {
    std::map<QString, QString> prefs;
    QStringList writes;
    // With no store bound, the message is empty.
    EXPECT_EQ(LogMng::BreakMsg(), "");
    LogMng::BindBreakMsgStore([&] { return prefs["LogMng:BreakMsg"]; },
                              [&](const QString& t) {
                                  prefs["LogMng:BreakMsg"] = t;
                                  writes << t;
                              });
    // The lookup creates a missing key with an empty text, so an unset message reads as "".
    EXPECT_EQ(LogMng::BreakMsg(), "");
    prefs["LogMng:BreakMsg"] = "from last run";
    // No cache: every read goes to the store.
    EXPECT_EQ(LogMng::BreakMsg(), "from last run");

    LogMng::SetLogMng_ShouldShowLog(true);
    LogMng::AddToLog("A", "first message");
    LogMng::AddToLog("B", "second message");
    ASSERT_TRUE(WaitRows(2));
    WinKavioLog* w = WinKavioLog::Instance();
    // The field starts empty whatever is stored.
    EXPECT_EQ(w->TEBreak()->text(), "");
    // Loads the stored text into the field without storing it again, as the empty list of writes
    // shows.
    w->UpdateBreakPoint();
    EXPECT_EQ(w->TEBreak()->text(), "from last run");
    EXPECT_TRUE(writes.isEmpty());

    // The break button with no row selected changes nothing.
    w->ListBox1()->clearSelection();
    // Clearing the selection alone can leave a current item, so both are reset before the button
    // is tried.
    w->ListBox1()->setCurrentItem(nullptr);
    w->PushButton2()->click();
    EXPECT_EQ(w->TEBreak()->text(), "from last run");
    EXPECT_TRUE(writes.isEmpty());

    // With a row selected: its message goes to the field and the store.
    w->ListBox1()->setCurrentItem(w->ListBox1()->topLevelItem(0));
    w->PushButton2()->click();
    EXPECT_EQ(w->TEBreak()->text(), "first message");
    EXPECT_EQ(prefs["LogMng:BreakMsg"], "first message");

    // Typing stores each changed text; a change of letter case only is not stored.
    writes.clear();
    // "Abc" differs from "first message" and is stored. "ABC" differs from it only in case and is
    // skipped, and "ABD" is stored again.
    w->TEBreak()->setText("Abc");
    w->TEBreak()->setText("ABC");
    w->TEBreak()->setText("ABD");
    EXPECT_EQ(writes, (QStringList{"Abc", "ABD"}));
    EXPECT_EQ(LogMng::BreakMsg(), "ABD");
}
