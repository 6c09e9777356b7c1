/*
 * Registers one opener that fetches the shared window when it runs, then shows, raises and
 * activates it directly instead of through BringUp.
 */
#include "devtools/testbench/SlideBenches.h"

#include "devtools/WinDebugSandBox.h"
#include "devtools/testbench/WinDebugSandBox_CoreImage.h"

namespace kavio::TestBenches {

void InstallSlideBenches() {
    WinDebugSandBox::SetOpener(QStringLiteral("CoreImage"), [] {
        WinDebugSandBox_CoreImage* bench = WinDebugSandBox_CoreImage::Shared();
        bench->show();
        bench->raise();
        bench->activateWindow();
    });
}

} // namespace kavio::TestBenches
