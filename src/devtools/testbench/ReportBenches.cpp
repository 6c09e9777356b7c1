/*
 * Registers three named openers with the launcher. No window is built at this point: each lambda
 * asks for its shared window only when it runs, then passes it to BringUp.
 */
#include "devtools/testbench/ReportBenches.h"

#include "devtools/WinDebugSandBox.h"
#include "devtools/testbench/TestBenches.h"
#include "devtools/testbench/WinDebugSandBox_HisSearch.h"
#include "devtools/testbench/WinDebugSandBox_Report.h"
#include "devtools/testbench/WinDebugSandBox_VerCheck.h"

namespace kavio::TestBenches {

void InstallReportBenches() {
    WinDebugSandBox::SetOpener(QStringLiteral("Report"), [] { BringUp(WinDebugSandBox_Report::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("VersionCheck"), [] { BringUp(WinDebugSandBox_VerCheck::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("HisSearch"), [] { BringUp(WinDebugSandBox_HisSearch::Shared()); });
}

} // namespace kavio::TestBenches
