// The progress window: rows and their layout, texts, the Stop button, and a
// height that stays on the screen.
#include "TaskTestUtil.h"

#include "messages/MC.h"
#include "runtime/FloatingWindow.h"
#include "tasks/WinTaskViewer.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace kavio {
namespace {

using test::NewProbe;

// The fixture shows a real progress window in Japanese and feeds it probe tasks that nobody runs,
// so their state changes only when a test changes it. Update takes the active tasks and the number
// of waiting ones; the tests then read the widgets back by row index. Rows are made on demand and
// kept, so RowCount tells how many exist, not how many are visible.
class WinTaskViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MC::SetLanguage("ja");
        // The language is chosen first, so that texts taken while the window is built come out in
        // Japanese too.
        viewer = std::make_unique<WinTaskViewer>();
        viewer->Show();
    }
    void TearDown() override {
        viewer.reset();
        MC::SetLanguage("");
    }
    static std::vector<TaskRef> Tasks(int n) {
        std::vector<TaskRef> tasks;
        for (int i = 0; i < n; ++i) tasks.push_back(NewProbe(QStringLiteral("task %1").arg(i)));
        return tasks;
    }
    std::unique_ptr<WinTaskViewer> viewer;
};

TEST_F(WinTaskViewerTest, StartsWithItsCreationContents) {
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("鈴舟"));
    EXPECT_EQ(viewer->size(), QSize(364, 149));
    EXPECT_TRUE(FloatingWindow::IsFloating(viewer.get())); // above the document windows
    EXPECT_EQ(viewer->STTaskName(0)->text(), QStringLiteral("Task"));
    EXPECT_EQ(viewer->STTaskInfo(0)->text(), QStringLiteral("待機中..."));
    // A Qt progress bar whose minimum and maximum are both 0 is drawn as a busy bar without a
    // percentage.
    EXPECT_EQ(viewer->PBarTaskProgress(0)->maximum(), 0);
    EXPECT_TRUE(viewer->PBCancel(0)->isEnabled());
    EXPECT_EQ(viewer->PBCancel(0)->text(), QStringLiteral("停止"));
    EXPECT_EQ(viewer->STWait()->text(), QStringLiteral("処理待ち："));
    // One row exists from the start; asking for a row beyond it gives null and does not create
    // one.
    EXPECT_EQ(viewer->STTaskName(1), nullptr);
}

TEST_F(WinTaskViewerTest, RowsAre120PixelsApartAndAreHiddenNotDestroyed) {
    viewer->Update(Tasks(1), 0);
    // The height is 24 pixels plus 120 for each shown row: 144 for one, 264 for two, 384 for
    // three. The creation height of 149 is replaced by the first Update.
    EXPECT_EQ(viewer->height(), 144);
    // The separator sits 3 pixels above the end of the last row (120 - 3 = 117, later 360 - 3 =
    // 357), with the wait text 6 pixels below it.
    EXPECT_EQ(viewer->Separator1()->y(), 117);
    EXPECT_EQ(viewer->STWait()->y(), 123);
    EXPECT_EQ(viewer->STWait()->text(), QStringLiteral("処理待ち：なし"));

    viewer->Update(Tasks(3), 12);
    EXPECT_EQ(viewer->height(), 384);
    EXPECT_EQ(viewer->RowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(viewer->STTaskName(row)->y(), 17 + row * 120);
        EXPECT_EQ(viewer->STTaskInfo(row)->y(), 36 + row * 120);
        EXPECT_EQ(viewer->PBarTaskProgress(row)->y(), 64 + row * 120);
        EXPECT_EQ(viewer->PBCancel(row)->y(), 92 + row * 120);
        EXPECT_EQ(viewer->STTaskName(row)->text(), QStringLiteral("task %1").arg(row));
        EXPECT_TRUE(viewer->STTaskName(row)->isVisible());
    }
    EXPECT_EQ(viewer->Separator1()->y(), 357);
    EXPECT_EQ(viewer->STWait()->text(), QStringLiteral("処理待ち：12項目"));

    viewer->Update(Tasks(1), 0);
    EXPECT_EQ(viewer->height(), 144);
    EXPECT_FALSE(viewer->STTaskName(1)->isVisible());
    EXPECT_FALSE(viewer->PBCancel(2)->isVisible());

    // Keeps the hidden label's address, to prove that growing again reuses the same widget instead
    // of making another.
    QLabel* row1 = viewer->STTaskName(1);
    viewer->Update(Tasks(2), 0);
    EXPECT_EQ(viewer->RowCount(), 3);
    EXPECT_EQ(viewer->STTaskName(1), row1);
    EXPECT_TRUE(row1->isVisible());
    EXPECT_FALSE(viewer->STTaskName(2)->isVisible());
    EXPECT_EQ(viewer->height(), 264);
}

TEST_F(WinTaskViewerTest, ShowsProgressStatusAndAnEmptyUpdateChangesNothing) {
    auto task = NewProbe("work");
    task->SetTaskInfo("reading");
    viewer->Update({task}, 0);
    EXPECT_EQ(viewer->PBarTaskProgress(0)->maximum(), 0); // busy bar at 0 percent
    EXPECT_EQ(viewer->STTaskInfo(0)->text(), QStringLiteral("reading"));

    task->SetProgress(40);
    viewer->Update({task}, 3);
    EXPECT_EQ(viewer->PBarTaskProgress(0)->maximum(), 100);
    EXPECT_EQ(viewer->PBarTaskProgress(0)->value(), 40);

    // An empty list drops the whole call, the new waiting count included: the text keeps 3, not 7,
    // and the task stays in its row.
    viewer->Update({}, 7);
    EXPECT_EQ(viewer->STWait()->text(), QStringLiteral("処理待ち：3項目"));
    EXPECT_EQ(viewer->ActiveTasks().size(), 1u);
}

TEST_F(WinTaskViewerTest, StopCancelsTheRowsTaskAndKeepsShowingTheWait) {
    auto first = NewProbe("first");
    auto second = NewProbe("second");
    second->SetProgress(60);
    viewer->Update({first, second}, 0);
    // click() runs the connected slot before it returns, so the row's new state can be checked
    // without an Update.
    viewer->PBCancel(1)->click();
    EXPECT_TRUE(second->IsCanceled());
    EXPECT_FALSE(first->IsCanceled());
    EXPECT_EQ(viewer->STTaskInfo(1)->text(), QStringLiteral("処理の中断を待っています..."));
    EXPECT_FALSE(viewer->PBCancel(1)->isEnabled());
    // Until the next Update the bar turns busy, although the task itself stands at 60.
    EXPECT_EQ(viewer->PBarTaskProgress(1)->maximum(), 0);

    // An update of a task that is cancelled but not yet finished must not bring back its normal
    // text or enable the button again.
    viewer->Update({first, second}, 0);
    EXPECT_EQ(viewer->STTaskInfo(1)->text(), QStringLiteral("処理の中断を待っています..."));
    EXPECT_FALSE(viewer->PBCancel(1)->isEnabled());
    EXPECT_EQ(viewer->PBarTaskProgress(1)->value(), 60); // its progress is still shown
    EXPECT_TRUE(viewer->PBCancel(0)->isEnabled());

    // Only rows 0 and 1 exist, so both calls below must return without touching a widget.
    viewer->CancelTask(5); // no such row: nothing happens
    viewer->SetMsg(9, "x", "y", 1, true);
}

TEST_F(WinTaskViewerTest, ManyRowsScrollInsteadOfLeavingTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Puts the window 10 pixels from the lower right corner, where growing downwards would take it
    // off the screen at once.
    viewer->move(area.x() + area.width() - viewer->width() - 10, area.y() + area.height() - viewer->height() - 10);
    viewer->Update(Tasks(30), 0);
    EXPECT_EQ(viewer->RowCount(), 30);
    // Thirty rows would need 24 + 30 * 120 = 3624 pixels; the height is held 20 below the
    // available area instead.
    EXPECT_LE(viewer->height(), area.height() - 20);
    EXPECT_GE(viewer->y(), area.y());
    EXPECT_LE(viewer->y() + viewer->height(), area.y() + area.height() - 10);
    // The same distance from the bottom as without scrolling (144 - 123 = 21), so the wait text
    // stays outside the scrolled part.
    EXPECT_EQ(viewer->STWait()->y(), viewer->height() - 21);
    // The last row still exists at its place in the scrolled rows.
    EXPECT_EQ(viewer->STTaskName(29)->y(), 17 + 29 * 120);
}

TEST_F(WinTaskViewerTest, AClosedWindowIgnoresUpdates) {
    viewer->close();
    EXPECT_TRUE(viewer->IsClosed());
    // The viewer object outlives its closed window, so it can still be asked. Had the update been
    // taken, there would be two rows and a count of 4.
    viewer->Update(Tasks(2), 4);
    EXPECT_EQ(viewer->RowCount(), 1);
    EXPECT_EQ(viewer->STWait()->text(), QStringLiteral("処理待ち："));
}

} // namespace
} // namespace kavio
