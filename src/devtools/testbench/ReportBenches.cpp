#include "devtools/testbench/ReportBenches.h"

#include "devtools/WinDebugSandBox.h"
#include "devtools/testbench/WinDebugSandBox_HisSearch.h"
#include "devtools/testbench/WinDebugSandBox_Report.h"
#include "devtools/testbench/WinDebugSandBox_VerCheck.h"

namespace kavio::TestBenches {

namespace {

// The one window of the bench, made when none is open, in front.
template <class W>
void ShowReportBench(W* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void InstallReportBenches() {
    WinDebugSandBox::SetOpener(QStringLiteral("Report"), [] { ShowReportBench(WinDebugSandBox_Report::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("VersionCheck"),
                               [] { ShowReportBench(WinDebugSandBox_VerCheck::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("HisSearch"),
                               [] { ShowReportBench(WinDebugSandBox_HisSearch::Shared()); });
}

} // namespace kavio::TestBenches
