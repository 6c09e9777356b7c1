#include "devtools/testbench/WorkAndMotionBenches.h"

#include "devtools/WinDebugSandBox.h"
#include "devtools/WinDebugSandBox_CheckUIBlocking.h"
#include "devtools/testbench/WinDebugSandBox_BallonWindow.h"
#include "devtools/testbench/WinDebugSandBox_Tween.h"
#include "devtools/testbench/WinDebugSandBox_Work.h"

namespace kavio::TestBenches {

namespace {

template <class W>
void ShowMotionBench(W* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void InstallWorkAndMotionBenches() {
    WinDebugSandBox::SetOpener(QStringLiteral("UIRespChecker"),
                               [] { ShowMotionBench(WinDebugSandBox_CheckUIBlocking::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("Work"), [] { ShowMotionBench(WinDebugSandBox_Work::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("Tween"), [] { ShowMotionBench(WinDebugSandBox_Tween::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("Tween2"), [] { ShowMotionBench(WinDebugSandBox_Tween2::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("BallonWindow"),
                               [] { ShowMotionBench(WinDebugSandBox_BallonWindow::Shared()); });
}

} // namespace kavio::TestBenches
