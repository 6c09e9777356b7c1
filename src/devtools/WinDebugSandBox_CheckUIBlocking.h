// WinDebugSandBox_CheckUIBlocking ("UIChecker"): starts and stops a
// UIBlockingRecorder at a 100 ms period over 1001 values and plots its ring
// live on a canvas that widens with the window, so a developer sees at a
// glance when the main thread kept its event loop waiting.
//
// One window at a time (Shared); closing it ends it with its recorder.
// Main thread only.
#pragma once

#include "devtools/UIBlockingRecorder.h"
#include "runtime/Clock.h"

#include <QtWidgets/QWidget>

class QPushButton;

namespace kavio {

class WinDebugSandBox_CheckUIBlocking : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 100;
    static constexpr int kCount = 1000;

    // The open window, or a new one (not shown yet: callers show it).
    static WinDebugSandBox_CheckUIBlocking* Shared();
    static WinDebugSandBox_CheckUIBlocking* Instance();

    explicit WinDebugSandBox_CheckUIBlocking(ClockFn clock = SystemClock());

    UIBlockingRecorder* UIRec() const { return uiRec_; }
    QWidget* Canvas1() const { return canvas1_; }
    QPushButton* PushButton1() const { return pushButton1_; }

    void PushButton1_Action();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    UIBlockingRecorder* uiRec_ = nullptr;
    QWidget* canvas1_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
};

} // namespace kavio
