/*
 * Registers the platform benches with the launcher by caption, keeping their window classes out of
 * the launcher's own code.
 */
#include "devtools/testbench/PlatformBenches.h"

#include "devtools/WinDebugSandBox.h"
#include "devtools/testbench/TestBenches.h"
#include "devtools/testbench/WinDebugSandBox_Alias.h"
#include "devtools/testbench/WinDebugSandBox_Attr.h"
#include "devtools/testbench/WinDebugSandBox_NSWindow.h"
#include "devtools/testbench/WinDebugSandBox_SavePanel.h"
#include "devtools/testbench/WinDebugSandBox_Style.h"

namespace kavio::TestBenches {

// Only stores functions; a bench window is requested when its opener runs, not here. A further
// bench needs its header included above and an opener whose caption equals its button's.
void InstallPlatformBenches() {
    WinDebugSandBox::SetOpener(QStringLiteral("Style"), [] { BringUp(WinDebugSandBox_Style::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("Attr"), [] { BringUp(WinDebugSandBox_Attr::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("Alias"), [] { BringUp(WinDebugSandBox_Alias::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("SavePanel"), [] { BringUp(WinDebugSandBox_SavePanel::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("NSWindow"), [] { BringUp(WinDebugSandBox_NSWindow::Shared()); });
}

} // namespace kavio::TestBenches
