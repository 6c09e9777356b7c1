// WinDebugSandBox_Work ("work"): a worker thread puts up modal user
// interface through the main thread. Each press of "Msgbox from Thread"
// starts a thread that asks, through MainThreadCallbackExecutor::ExecuteSync,
// "Select what you favorite the most :" (Apple / Orange / Banana) and then
// shows "Your answer is " and the caption pressed; the thread waits suspended
// while each box is up and ends after the second.
//
// The thread may outlive the window. Its callbacks reach the window through
// a small forwarding object owned by a shared_ptr, held weakly only: the
// weak hold of a shared owner is safe off the main thread, where a bare
// QPointer to a widget is not. Closing the window cuts the forwarder off at
// once, so a run whose window was closed shows nothing further. A press
// while the window's thread still runs is ignored.
//
// One window at a time (Shared). Widgets on the main thread only.
#pragma once

#include <QtWidgets/QWidget>
#include <atomic>
#include <memory>

class QPushButton;

namespace kavio {

class WorkBenchPort;

class WinDebugSandBox_Work : public QWidget {
    Q_OBJECT
public:
    static WinDebugSandBox_Work* Shared();
    static WinDebugSandBox_Work* Instance();

    WinDebugSandBox_Work();
    ~WinDebugSandBox_Work() override;

    QPushButton* PushButton1() const { return pushButton1_; }
    // True while this window's thread runs.
    bool IsThreadRunning() const { return running_->load(); }
    // Worker threads of any Work window not yet ended (tests wait on it).
    static int RunningThreads();

    // Starts the thread; ignored while it runs.
    void PushButton1_Action();

    // Called back from the thread on the main thread.
    Q_INVOKABLE QString Ask(const QString& message, const QString& firstCaption, const QString& secondCaption,
                            const QString& thirdCaption);
    Q_INVOKABLE void ShowMsg(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static void Thread1_Run(std::weak_ptr<WorkBenchPort> port, std::shared_ptr<std::atomic<bool>> running);
    void CutOffPort();

    QPushButton* pushButton1_ = nullptr;
    std::shared_ptr<WorkBenchPort> port_;
    std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
};

// The object the thread's callbacks call: forwards to its window while the
// window is open (read on the main thread only), else does nothing.
class WorkBenchPort : public QObject {
    Q_OBJECT
public:
    explicit WorkBenchPort(WinDebugSandBox_Work* window) : window_(window) {}
    void Detach() { window_ = nullptr; }

    Q_INVOKABLE QString Ask(const QString& message, const QString& firstCaption, const QString& secondCaption,
                            const QString& thirdCaption);
    Q_INVOKABLE void ShowMsg(const QString& text);

private:
    WinDebugSandBox_Work* window_;
};

} // namespace kavio
