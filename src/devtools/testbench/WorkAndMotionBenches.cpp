/*
 * Registers five bench windows with WinDebugSandBox, each as an opener under its own text key.
 * Registration itself asks for no window: an opener calls its class's Shared() only when it is
 * run, then passes the window to BringUp. The lambdas capture nothing, so they depend on no
 * object's lifetime.
 */
#include "devtools/testbench/WorkAndMotionBenches.h"

#include "devtools/WinDebugSandBox.h"
#include "devtools/WinDebugSandBox_CheckUIBlocking.h"
#include "devtools/testbench/TestBenches.h"
#include "devtools/testbench/WinDebugSandBox_BallonWindow.h"
#include "devtools/testbench/WinDebugSandBox_Tween.h"
#include "devtools/testbench/WinDebugSandBox_Work.h"

namespace kavio::TestBenches {

void InstallWorkAndMotionBenches() {
    WinDebugSandBox::SetOpener(QStringLiteral("UIRespChecker"),
                               [] { BringUp(WinDebugSandBox_CheckUIBlocking::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("Work"), [] { BringUp(WinDebugSandBox_Work::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("Tween"), [] { BringUp(WinDebugSandBox_Tween::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("Tween2"), [] { BringUp(WinDebugSandBox_Tween2::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("BallonWindow"), [] { BringUp(WinDebugSandBox_BallonWindow::Shared()); });
}

} // namespace kavio::TestBenches
