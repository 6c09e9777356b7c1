// WinTaskViewer: the small floating window in which a task manager shows the
// tasks its workers run: one row per running task (name, status text, progress
// bar, Stop button) and below the rows a line with the number of tasks still
// waiting. The manager makes, places, feeds and closes it; the window lays out
// rows, writes texts and passes a press on Stop back to the task. A floating
// window (FloatingWindow): it stays above the folder and picture windows.
// Main thread only: the manager feeds it from its own timer on the main
// thread.
//
// Rows are 120 pixels apart, and the window is rows x 120 + 24 pixels high,
// but never higher than its screen can hold: beyond that the rows scroll, and
// a window that grows keeps its bottom edge on the screen.
#pragma once

#include "tasks/Task.h"

#include <QtWidgets/QWidget>
#include <vector>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace kavio {

class WinTaskViewer : public QWidget {
    Q_OBJECT

public:
    static constexpr int WindowWidth = 364;
    static constexpr int RowHeight = 120;
    static constexpr int FooterHeight = 24;

    explicit WinTaskViewer(QWidget* parent = nullptr);
    ~WinTaskViewer() override;

    // Shows the running tasks, one per row, and the number of queued ones.
    // An empty list, or a closed window, changes nothing.
    void Update(const std::vector<TaskRef>& tasks, int waiting);
    // Writes one row; a progress of 0 shows a busy bar.
    void SetMsg(int row, const QString& name, const QString& info, int progress, bool cancelEnabled);
    // Shows exactly `rows` rows (made when missing, hidden, never destroyed).
    void ChangeCount(int rows);
    // Asks the task of that row to cancel and shows that it is being waited for.
    void CancelTask(int row);
    void SetTitle(const QString& title);
    void Show();

    bool IsShown() const { return isShown_; }
    bool IsClosed() const { return isClosed_; }

    // The controls of a row; nullptr for a row that does not exist.
    QLabel* STTaskName(int row) const;
    QLabel* STTaskInfo(int row) const;
    QProgressBar* PBarTaskProgress(int row) const;
    QPushButton* PBCancel(int row) const;
    QFrame* Separator1() const { return separator_; }
    QLabel* STWait() const { return wait_; }
    // The rows that exist, shown or hidden.
    int RowCount() const { return int(rows_.size()); }
    const std::vector<TaskRef>& ActiveTasks() const { return activeTasks_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Row {
        QLabel* name = nullptr;
        QLabel* info = nullptr;
        QProgressBar* bar = nullptr;
        QPushButton* cancel = nullptr;
    };
    void AddRow();
    void LayOut(int rows);
    int MaxHeight() const;

    QScrollArea* scroll_ = nullptr;
    QWidget* rowsPane_ = nullptr;
    std::vector<Row> rows_;
    QFrame* separator_ = nullptr;
    QLabel* wait_ = nullptr;
    std::vector<TaskRef> activeTasks_;
    bool isShown_ = false;
    bool isClosed_ = false;
};

} // namespace kavio
