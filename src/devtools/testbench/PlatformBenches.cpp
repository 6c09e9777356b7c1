#include "devtools/testbench/PlatformBenches.h"

#include "devtools/WinDebugSandBox.h"
#include "devtools/testbench/WinDebugSandBox_Alias.h"
#include "devtools/testbench/WinDebugSandBox_Attr.h"
#include "devtools/testbench/WinDebugSandBox_NSWindow.h"
#include "devtools/testbench/WinDebugSandBox_SavePanel.h"
#include "devtools/testbench/WinDebugSandBox_Style.h"

namespace kavio::TestBenches {

namespace {

template <class W>
void PlatformBenchBringUp(W* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void InstallPlatformBenches() {
    WinDebugSandBox::SetOpener(QStringLiteral("Style"), [] { PlatformBenchBringUp(WinDebugSandBox_Style::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("Attr"), [] { PlatformBenchBringUp(WinDebugSandBox_Attr::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("Alias"), [] { PlatformBenchBringUp(WinDebugSandBox_Alias::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("SavePanel"),
                               [] { PlatformBenchBringUp(WinDebugSandBox_SavePanel::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("NSWindow"),
                               [] { PlatformBenchBringUp(WinDebugSandBox_NSWindow::Shared()); });
}

} // namespace kavio::TestBenches
