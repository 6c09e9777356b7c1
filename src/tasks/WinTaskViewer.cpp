/*
 * Shows tasks as rows of controls in a fixed-size window and sends a press on Stop back to the
 * task. Update stores the task list, ChangeCount then sizes the window through LayOut and makes or
 * hides rows, and SetMsg fills them. The row index ties it together: rows_[k] shows
 * activeTasks_[k], and the button of row k looks its task up there when pressed. Rows are added
 * and hidden but not removed, so an index stays good as long as the window lives. Once closeEvent
 * has set isClosed_, Update does nothing more.
 */
#include "tasks/WinTaskViewer.h"

#include "core/errors/ErrMng.h"
#include "messages/MC.h"
#include "runtime/FloatingWindow.h"
#include "runtime/PlainText.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

namespace kavio {

namespace {

// The height until the first ChangeCount; LayOut(1) then gives 120 + 24 = 144.
constexpr int DesignHeight = 149;
// The rows end 3 pixels above where the next row would start: the separator
// sits right below the last row.
constexpr int RowsSlack = 3;

QFont PointFont(const QFont& base, int points, bool bold = false) {
    QFont font = base;
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

} // namespace

WinTaskViewer::WinTaskViewer(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    FloatingWindow::Keep(this);
    setWindowTitle(MC::Kavio());
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rowsPane_ = new QWidget();
    scroll_->setWidget(rowsPane_);
    // The pane keeps the height set for its rows, and the scroll bar appears when that is more
    // than the viewport holds.
    scroll_->setWidgetResizable(false);

    separator_ = new QFrame(this);
    separator_->setFrameShape(QFrame::HLine);
    separator_->setFrameShadow(QFrame::Sunken);
    wait_ = PlainText::NewLabel(MC::WaitToExec_c(), this);
    wait_->setFont(PointFont(font(), 12));

    // Must come after rowsPane_ is made, as the row's controls become its children.
    AddRow();
    setFixedSize(WindowWidth, DesignHeight);
    scroll_->setGeometry(0, 0, WindowWidth, DesignHeight - 27);
    rowsPane_->setFixedSize(WindowWidth, RowHeight - RowsSlack);
    separator_->setGeometry(1, DesignHeight - 27, WindowWidth, 4);
    wait_->setGeometry(20, DesignHeight - 21, 163, 20);
}

WinTaskViewer::~WinTaskViewer() = default;

void WinTaskViewer::AddRow() {
    const int k = int(rows_.size());
    const int dy = k * RowHeight;
    Row row;
    row.name = PlainText::NewLabel(QStringLiteral("Task"), rowsPane_);
    row.name->setFont(PointFont(font(), 13, true));
    row.name->setWordWrap(true);
    row.name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row.name->setGeometry(20, 17 + dy, 225, 15);
    row.info = PlainText::NewLabel(MC::Waiting_r(), rowsPane_);
    row.info->setFont(PointFont(font(), 11));
    row.info->setGeometry(20, 36 + dy, 245, 19);
    row.bar = new QProgressBar(rowsPane_);
    row.bar->setRange(0, 0);
    row.bar->setValue(0);
    row.bar->setTextVisible(false);
    row.bar->setGeometry(20, 64 + dy, 326, 12);
    row.cancel = new QPushButton(MC::Stop(), rowsPane_);
    row.cancel->setFont(PointFont(font(), 12));
    row.cancel->setGeometry(277, 92 + dy, 69, 20);
    // Captures the index and not the task: a row is reused for other tasks, and CancelTask takes
    // the one listed at the time of the press.
    connect(row.cancel, &QPushButton::clicked, this, [this, k] { CancelTask(k); });
    rows_.push_back(row);
}

QLabel* WinTaskViewer::STTaskName(int row) const {
    return row >= 0 && row < RowCount() ? rows_[size_t(row)].name : nullptr;
}
QLabel* WinTaskViewer::STTaskInfo(int row) const {
    return row >= 0 && row < RowCount() ? rows_[size_t(row)].info : nullptr;
}
QProgressBar* WinTaskViewer::PBarTaskProgress(int row) const {
    return row >= 0 && row < RowCount() ? rows_[size_t(row)].bar : nullptr;
}
QPushButton* WinTaskViewer::PBCancel(int row) const {
    return row >= 0 && row < RowCount() ? rows_[size_t(row)].cancel : nullptr;
}

int WinTaskViewer::MaxHeight() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return 32000;
    // At least one row, at most what fits between 10-pixel margins.
    return std::max(RowHeight + FooterHeight, s->availableGeometry().height() - 20);
}

// The 27 pixels below the scroll area are FooterHeight plus RowsSlack. Three rows want 3 * 120 +
// 24 = 384 pixels, and the scroll area gets 357, exactly the pane's 3 * 120 - 3, so nothing
// scrolls. With 800 pixels available MaxHeight gives 780: seven rows want 864, are cut to 780, and
// their 837-pixel pane scrolls in 753. Zero rows give the minimum of 64.
void WinTaskViewer::LayOut(int rows) {
    const int wanted = std::max(64, rows * RowHeight + FooterHeight);
    const int height = std::min(wanted, MaxHeight());
    setFixedSize(WindowWidth, height);
    scroll_->setGeometry(0, 0, WindowWidth, height - 27);
    rowsPane_->setFixedSize(WindowWidth, std::max(0, rows * RowHeight - RowsSlack));
    separator_->setGeometry(1, height - 27, WindowWidth, 4);
    wait_->setGeometry(20, height - 21, 163, 20);

    // A window that grew keeps its bottom edge on the screen.
    if (!isVisible()) return;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    const QRect frame = frameGeometry();
    const int bottomLimit = area.y() + area.height() - 10;
    if (frame.y() + frame.height() > bottomLimit) {
        // The top edge wins: a frame taller than the room starts at area.y() and runs past the
        // bottom limit, which keeps the title bar on the screen.
        move(x(), std::max(area.y(), bottomLimit - frame.height()));
    }
}

void WinTaskViewer::ChangeCount(int rows) {
    rows = std::max(0, rows);
    LayOut(rows);
    const int existed = RowCount();
    while (RowCount() < rows) AddRow();
    for (int k = 0; k < RowCount(); ++k) {
        const bool shown = k < rows;
        if (!shown && k >= existed) continue;
        const Row& row = rows_[size_t(k)];
        // Rows just made need this too: Qt leaves a child hidden when it is added to a parent that
        // is already shown.
        row.name->setVisible(shown);
        row.info->setVisible(shown);
        row.bar->setVisible(shown);
        row.cancel->setVisible(shown);
    }
}

void WinTaskViewer::SetMsg(int row, const QString& name, const QString& info, int progress, bool cancelEnabled) {
    if (row < 0 || row >= RowCount()) return;
    const Row& r = rows_[size_t(row)];
    r.name->setText(name);
    r.info->setText(info);
    // Qt draws a range of 0 to 0 as a busy bar. A progress of 150 shows as 100, and -5 gives the
    // busy bar.
    r.bar->setRange(0, progress > 0 ? 100 : 0);
    r.bar->setValue(std::clamp(progress, 0, 100));
    r.cancel->setEnabled(cancelEnabled);
}

void WinTaskViewer::Update(const std::vector<TaskRef>& tasks, int waiting) {
    if (tasks.empty() || isClosed_) return;
    try {
        activeTasks_ = tasks;
        ChangeCount(int(tasks.size()));
        for (size_t k = 0; k < tasks.size(); ++k) {
            const TaskRef& task = tasks[k];
            // A null entry keeps its place, so later rows still match their tasks; its row is
            // shown with the texts it had before.
            if (!task) continue;
            if (task->IsCanceled()) {
                SetMsg(int(k), task->TaskName(), MC::Msg_Task_WaitForStop_r(), task->GetProgress(), false);
            } else {
                SetMsg(int(k), task->TaskName(), task->GetStates(), task->GetProgress(), true);
            }
        }
        wait_->setText(MC::LabelAndValue(
            MC::WaitToExec_c(), waiting > 0 ? MC::FillCount(MC::NItems(), MC::NItems_One(), waiting) : MC::None()));
    } catch (...) {
        ErrMng::LogError(QStringLiteral("WinTaskVewer"), QStringLiteral("Error@Update"));
        // Ends in closeEvent, which sets isClosed_, so later calls return at the top and the
        // failure is not logged again at each feed.
        close();
    }
}

void WinTaskViewer::CancelTask(int row) {
    if (row < 0 || row >= int(activeTasks_.size())) return;
    // An own reference keeps the task alive even if activeTasks_ is replaced during the calls
    // below.
    const TaskRef task = activeTasks_[size_t(row)];
    if (!task) return;
    try {
        task->ReqCancel();
        // Answers the press at once, with a busy bar. If the task then reports IsCanceled, the
        // next Update keeps the button disabled and puts the task's own progress back.
        SetMsg(row, task->TaskName(), MC::Msg_Task_WaitForStop_r(), 0, false);
    } catch (...) {
    }
}

void WinTaskViewer::SetTitle(const QString& title) { setWindowTitle(title); }

void WinTaskViewer::Show() {
    isShown_ = true;
    show();
}

void WinTaskViewer::closeEvent(QCloseEvent* event) {
    // Nothing clears this flag, so Update stays without effect even after another Show.
    isClosed_ = true;
    event->accept();
}

} // namespace kavio
