/*
 * Runs a worker thread that asks a question and shows the answer through the main thread.
 * PushButton1_Action starts Thread1_Run, which builds each callback with WorkBenchCallback and
 * waits for it in ExecuteSync; on the main thread the callback enters WorkBenchPort, which
 * forwards to the window. The worker has a weak hold on the port and a shared hold on the running
 * flag, never the window itself. CutOffPort breaks the path from the window's side.
 */
#include "devtools/testbench/WinDebugSandBox_Work.h"

#include "core/errors/ModMessage.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/threads/MivoCallback.h"
#include "runtime/ImplicitInstance.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QPushButton>
#include <thread>

namespace kavio {

namespace {

// Raised on the main thread and lowered on the workers, hence atomic.
std::atomic<int>& workBenchThreads() {
    static std::atomic<int> count{0};
    return count;
}

// The forwarder dies on the main thread even when the thread's hold on it
// was the last one.
void DeleteWorkBenchPort(WorkBenchPort* port) {
    if (MainThreadCallbackExecutor::IsMainThread())
        delete port;
    else
        MainThreadCallbackExecutor::Post([port] { delete port; });
}

// A weak-only callback on the forwarder, or nullptr once it is gone.
MivoCallbackRef WorkBenchCallback(const std::weak_ptr<WorkBenchPort>& port, const QString& method,
                                  std::initializer_list<Variant> args) {
    // The lock keeps the port alive while the callback is built. If CutOffPort drops the window's
    // share in that moment, this becomes the last hold and the deleter runs on the worker.
    std::shared_ptr<WorkBenchPort> held = port.lock();
    if (!held) return nullptr;
    return MivoCallback::New(CallbackTarget(held), method, args, true);
}

} // namespace

WinDebugSandBox_Work* WinDebugSandBox_Work::Shared() { return ImplicitInstance<WinDebugSandBox_Work>::Get(); }
WinDebugSandBox_Work* WinDebugSandBox_Work::Instance() { return ImplicitInstance<WinDebugSandBox_Work>::Open(); }

WinDebugSandBox_Work::WinDebugSandBox_Work()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      port_(new WorkBenchPort(this), &DeleteWorkBenchPort) {
    setWindowTitle(QStringLiteral("work"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(388, 264);
    pushButton1_ = new QPushButton(QStringLiteral("Msgbox from Thread"), this);
    pushButton1_->setGeometry(105, 80, 177, 20);
    pushButton1_->setAutoDefault(false);
    connect(pushButton1_, &QPushButton::clicked, this, &WinDebugSandBox_Work::PushButton1_Action);
}

// A window can be destroyed without a close event, and the port's bare pointer must not outlast
// it. After an accepted close this does nothing, as port_ is already null.
WinDebugSandBox_Work::~WinDebugSandBox_Work() { CutOffPort(); }

int WinDebugSandBox_Work::RunningThreads() { return workBenchThreads().load(); }

void WinDebugSandBox_Work::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // A refused close leaves the port in place, so a running thread can still reach the window.
    if (event->isAccepted()) CutOffPort();
}

void WinDebugSandBox_Work::CutOffPort() {
    if (!port_) return;
    // Detach comes before the reset because the worker may hold the port for a moment longer; it
    // must then find no window in it.
    port_->Detach();
    port_.reset();
}

void WinDebugSandBox_Work::PushButton1_Action() {
    // The port is tested first, so a cut-off window never sets the flag without starting a thread
    // to clear it. The exchange tests and sets in one step.
    if (!port_ || running_->exchange(true)) return;
    // Counted before the start, so RunningThreads shows no gap between the press and the thread's
    // first step.
    ++workBenchThreads();
    StartDetachedBackgroundThread("kavio-sandbox", [port = std::weak_ptr<WorkBenchPort>(port_), running = running_] {
        Thread1_Run(port, running);
    });
}

void WinDebugSandBox_Work::Thread1_Run(std::weak_ptr<WorkBenchPort> port, std::shared_ptr<std::atomic<bool>> running) {
    // Runs on the worker: touches no widget, only hands callbacks over.
    if (MivoCallbackRef ask = WorkBenchCallback(port, QStringLiteral("Ask"),
                                                {Variant(QStringLiteral("Select what you favorite the most :")),
                                                 Variant(QStringLiteral("Apple")), Variant(QStringLiteral("Orange")),
                                                 Variant(QStringLiteral("Banana"))})) {
        const QString answer = MainThreadCallbackExecutor::ExecuteSync(ask).StringValue();
        ask.reset();
        // The port is locked afresh here: if the window was closed while the question was up, no
        // callback comes back and the answer is dropped.
        if (MivoCallbackRef show = WorkBenchCallback(port, QStringLiteral("ShowMsg"),
                                                     {Variant(QStringLiteral("Your answer is ") + answer)})) {
            MainThreadCallbackExecutor::ExecuteSync(show);
        }
    }
    // Reached whichever branch was taken. The flag is cleared before the count falls, so whoever
    // sees the count at zero also finds the flag false.
    running->store(false);
    --workBenchThreads();
}

QString WinDebugSandBox_Work::Ask(const QString& message, const QString& firstCaption, const QString& secondCaption,
                                  const QString& thirdCaption) {
    return ModMessage::Msg_ShowMessage_3(message, QString(), firstCaption, secondCaption, thirdCaption, 1);
}

void WinDebugSandBox_Work::ShowMsg(const QString& text) {
    MessageRequest request;
    request.message = text;
    request.action = QStringLiteral("OK");
    ModMessage::Msg_ShowRequest(request);
}

QString WorkBenchPort::Ask(const QString& message, const QString& firstCaption, const QString& secondCaption,
                           const QString& thirdCaption) {
    // The window may be cut off between the worker's request and this call; the answer is then
    // empty. Detach runs on the main thread too, so the pointer needs no lock.
    return window_ ? window_->Ask(message, firstCaption, secondCaption, thirdCaption) : QString();
}

void WorkBenchPort::ShowMsg(const QString& text) {
    if (window_) window_->ShowMsg(text);
}

} // namespace kavio
