/*
 * Shows log entries from any thread in a list that belongs to the main thread. AddMsg puts an
 * entry into a queue guarded by a mutex, then arms the window's timer directly or, from a worker,
 * through one posted wake. When the timer fires, AddMsgToView drains the queue, oldest entry
 * first. A closed window can live on until its deletion, so several methods compare Instance()
 * with this before they touch the shared queue.
 */
#include "core/errors/WinKavioLog.h"

#include "runtime/ImplicitInstance.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/util/NumberFormat.h"
#include "messages/MC.h"
#include "runtime/PlainText.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QCloseEvent>
#include <QtGui/QFont>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <deque>
#include <mutex>
#include <optional>

namespace kavio {

namespace {

// The entries on their way to the list: the newest at the front, the oldest
// at the back. Filled on any thread, drained on the main thread.
struct DisplayQue {
    std::mutex mutex;
    std::deque<LogMng::LogEntry> entries;
    // True from the moment a worker posts a wake until WakeFromWorker starts, so a burst of a
    // hundred worker entries costs one post rather than a hundred.
    bool wakePosted = false;
};

DisplayQue& displayQue() {
    static DisplayQue q;
    return q;
}

// The lock covers a single removal, so other threads can keep adding entries while the main thread
// builds list rows.
std::optional<LogMng::LogEntry> TakeOldest() {
    std::lock_guard lock(displayQue().mutex);
    if (displayQue().entries.empty()) return std::nullopt;
    LogMng::LogEntry e = std::move(displayQue().entries.back());
    displayQue().entries.pop_back();
    return e;
}

// Leaves wakePosted alone: a wake already on its way still resets it when it runs.
void DropQueue() {
    std::lock_guard lock(displayQue().mutex);
    displayQue().entries.clear();
}

// Touched on the main thread only.
bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// Size of the window as laid out; controls keep their distance to the edges
// they are kept at.
constexpr int kBaseW = 511;
constexpr int kBaseH = 408;

} // namespace

void WinKavioLog::AddMsg(const QString& sender, const QString& message, bool isError) {
    // The entry takes the message before the sender, the reverse of this method's parameters.
    LogMng::LogEntry entry(message, sender, isError);
    const bool onMain = MainThreadCallbackExecutor::IsMainThread();
    bool post = false;
    {
        std::lock_guard lock(displayQue().mutex);
        displayQue().entries.push_front(std::move(entry));
        if (!onMain && !displayQue().wakePosted) {
            displayQue().wakePosted = true;
            post = true;
        }
    }
    // The lock must be released by now, because Shared() may call DropQueue(), which takes the
    // same non-recursive mutex and would deadlock.
    if (onMain) {
        if (WinKavioLog* w = Shared()) w->ArmTimer();
    } else if (post) {
        MainThreadCallbackExecutor::Post(&WinKavioLog::WakeFromWorker);
    }
}

void WinKavioLog::WakeFromWorker() {
    {
        // The flag is reset before the timer is armed, so an entry arriving from here on posts a
        // wake of its own.
        std::lock_guard lock(displayQue().mutex);
        displayQue().wakePosted = false;
    }
    if (WinKavioLog* w = Shared()) w->ArmTimer();
}

WinKavioLog* WinKavioLog::Instance() { return ImplicitInstance<WinKavioLog>::Open(); }

WinKavioLog* WinKavioLog::Shared() {
    if (WinKavioLog* open = Instance()) return open;
    // Without widgets nothing could ever drain the queue, so it is emptied instead of growing with
    // each message.
    if (!HaveWidgets()) {
        DropQueue();
        return nullptr;
    }
    return ImplicitInstance<WinKavioLog>::Get([] {
        auto* w = new WinKavioLog();
        w->show();
        return w;
    });
}

QString WinKavioLog::TimeText(double timeUs) {
    return FormatNumber(timeUs / 1000.0, QStringLiteral("000,000,000")) + QStringLiteral("ms");
}

WinKavioLog::WinKavioLog() : QWidget(nullptr, Qt::Window) {
    // Closing also deletes the window, but only later through the event loop; the object still
    // exists in between.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Log"));
    // The window is still hidden, so Qt holds the resize event back until it is shown.
    // LayoutControls would otherwise run while the control pointers are null.
    resize(kBaseW, kBaseH);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    label1_ = PlainText::NewLabel(MC::BreakThisMsg_c(), this);
    teBreak_ = new QLineEdit(this);

    listBox1_ = new QTreeWidget(this);
    listBox1_->setColumnCount(3);
    listBox1_->setHeaderLabels({MC::LogTime(), MC::LogSender(), MC::LogMessage()});
    listBox1_->setRootIsDecorated(false);
    listBox1_->setUniformRowHeights(true);
    listBox1_->setSelectionMode(QAbstractItemView::SingleSelection);
    listBox1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listBox1_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont listFont = QApplication::font();
    listFont.setPointSize(12);
    listBox1_->setFont(listFont);

    checkBox1_ = new QCheckBox(MC::RecAllMsg(), this);
    cbCp_ = new QCheckBox(MC::OutputToClipboard(), this);
    pushButton2_ = new QPushButton(MC::BreakThisLog(), this);
    pushButton1_ = new QPushButton(MC::Clear(), this);
    pushButton1_->setAutoDefault(false);
    pushButton2_->setAutoDefault(false);

    setTabOrder(listBox1_, checkBox1_);
    setTabOrder(checkBox1_, cbCp_);
    setTabOrder(cbCp_, pushButton1_);
    setTabOrder(pushButton1_, pushButton2_);
    setTabOrder(pushButton2_, teBreak_);

    dispLogTimer_ = new QTimer(this);
    // Starting a running timer restarts it, so several ArmTimer calls in a row end in one timeout
    // that handles all waiting entries.
    dispLogTimer_->setSingleShot(true);
    dispLogTimer_->setInterval(1);

    // CheckBox1 opens showing the switch.
    checkBox1_->setChecked(LogMng::LogMng_ShouldShowLog());
    cbCp_->setChecked(false);

    // Connected after the initial setChecked calls, so showing the current switch state does not
    // write it back through CheckBox1_Action.
    connect(checkBox1_, &QCheckBox::toggled, this, &WinKavioLog::CheckBox1_Action);
    connect(pushButton1_, &QPushButton::clicked, this, &WinKavioLog::PushButton1_Action);
    connect(pushButton2_, &QPushButton::clicked, this, &WinKavioLog::PushButton2_Action);
    connect(teBreak_, &QLineEdit::textChanged, this, &WinKavioLog::TEBreak_TextChange);
    connect(dispLogTimer_, &QTimer::timeout, this, &WinKavioLog::DispLogTimer_Action);

    LayoutControls();
    dispLogTimer_->start();
}

WinKavioLog::~WinKavioLog() {
    // Once another window is the registered one, the queued entries are meant for it and must
    // survive this destructor.
    if (Instance() == this) DropQueue();
}

void WinKavioLog::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // The list and the entries still waiting go with the window; the next
    // entry opens a fresh one.
    if (event->isAccepted() && Instance() == this) {
        dispLogTimer_->stop();
        DropQueue();
    }
}

void WinKavioLog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutControls();
}

// The top row is fixed, while the other controls follow the right and bottom edges. At 511 x 408
// the clear button sits at (422, 380); at 600 x 500 it moves by the same 89 and 92 pixels to (511,
// 472), and the list grows from 297 to 389 high. The list reaches one pixel past both sides, which
// hides its side borders.
void WinKavioLog::LayoutControls() {
    const int w = width(), h = height();
    label1_->setGeometry(7, 14, 173, 20);
    teBreak_->setGeometry(184, 14, 307, 22);
    listBox1_->setGeometry(-1, 48, w + 2, h - kBaseH + 297);
    checkBox1_->setGeometry(7, h - (kBaseH - 357), 165, 20);
    cbCp_->setGeometry(7, h - (kBaseH - 380), 152, 20);
    pushButton2_->setGeometry(w - (kBaseW - 262), h - (kBaseH - 379), 151, 20);
    pushButton1_->setGeometry(w - (kBaseW - 422), h - (kBaseH - 380), 69, 20);
    // The viewport leaves out the vertical scroll bar, so the columns fit beside it. Integer
    // division rounds down: 493 pixels give 98, 123 and 271, together 492, which never exceeds the
    // width; that matters because horizontal scrolling is off.
    const int listW = listBox1_->viewport()->width() > 0 ? listBox1_->viewport()->width() : listBox1_->width();
    listBox1_->setColumnWidth(0, listW * 20 / 100);
    listBox1_->setColumnWidth(1, listW * 25 / 100);
    listBox1_->setColumnWidth(2, listW * 55 / 100);
}

void WinKavioLog::ArmTimer() { dispLogTimer_->start(); }

void WinKavioLog::CheckBox1_Action(bool checked) { LogMng::SetLogMng_ShouldShowLog(checked); }

void WinKavioLog::PushButton1_Action() {
    // Only the rows already shown go away; entries still in the queue appear afterwards.
    listBox1_->clear();
    LogMng::AddToLog(QStringLiteral("Log"), QStringLiteral("Log Cleared"));
}

void WinKavioLog::PushButton2_Action() {
    const QList<QTreeWidgetItem*> selected = listBox1_->selectedItems();
    if (selected.isEmpty()) return;
    const QString text = selected.first()->text(2);
    teBreak_->setText(text);
    // setText has already run TEBreak_TextChange, which skips texts differing only in case, so
    // this call stores the exact spelling.
    LogMng::SetBreakMsg(text);
}

void WinKavioLog::TEBreak_TextChange(const QString& text) {
    // Skipping an equal text keeps UpdateBreakPoint from storing again what it has just read.
    // Retyping "Abc" as "abc" also counts as equal and stores nothing.
    if (text.compare(LogMng::BreakMsg(), Qt::CaseInsensitive) != 0) LogMng::SetBreakMsg(text);
}

void WinKavioLog::UpdateBreakPoint() { teBreak_->setText(LogMng::BreakMsg()); }

void WinKavioLog::DispLogTimer_Action() {
    // A closed window waiting for deletion takes nothing from the queue.
    if (Instance() == this) AddMsgToView();
}

void WinKavioLog::AddMsgToView() {
    // Entries queued while this runs are shown in the same run.
    while (std::optional<LogMng::LogEntry> entry = TakeOldest()) {
        try {
            // TimeText divides by 1000, so the value is handled as microseconds in spite of the
            // field's suffix.
            const QString timeText = TimeText(entry->TimeMS);
            auto* item = new QTreeWidgetItem(QStringList{timeText, entry->Sender, entry->Msg});
            QFont font = listBox1_->font();
            font.setBold(entry->IsError);
            item->setFont(1, font);
            item->setFont(2, font);
            listBox1_->addTopLevelItem(item);
            QTreeWidgetItem* last = listBox1_->topLevelItem(listBox1_->topLevelItemCount() - 1);
            // Makes the newest row the selected one, so the break button acts on it unless the
            // user picks another.
            listBox1_->setCurrentItem(last);
            listBox1_->scrollToItem(last);
            if (cbCp_->isChecked()) {
                QClipboard* clipboard = QGuiApplication::clipboard();
                // Appends to whatever text the clipboard holds, so successive entries build up
                // there, each preceded by a carriage return.
                clipboard->setText(clipboard->text() + QChar(13) + timeText + QStringLiteral(" | ") +
                                   entry->Sender + QStringLiteral(" | ") + entry->Msg);
            }
        } catch (const std::exception& e) {
            // Straight to the system log: reporting through ErrMng would log
            // into this very window again.
            ErrMng::Syslog(ErrMng::kLevelWarning, QStringLiteral("Failed to add log : ") + ErrMng::MessageOf(e));
            // The entry that failed has already left the queue; the ones behind it wait until the
            // timer is armed again.
            return;
        }
    }
}

} // namespace kavio
