#include "devtools/testbench/TestBenches.h"

#include "devtools/WinDebugSandBox.h"
#include "devtools/testbench/PictureBenches.h"
#include "devtools/testbench/PlatformBenches.h"
#include "devtools/testbench/ReportBenches.h"
#include "devtools/testbench/SlideBenches.h"
#include "devtools/testbench/WorkAndMotionBenches.h"
#include "fileops/icons/WinCreateIcon.h"

#include <QtWidgets/QWidget>

namespace kavio::TestBenches {

void Install() {
    // The icon-maker dialog as a plain window: no files, no maker, its
    // controls at their initial values and its preview empty.
    WinDebugSandBox::SetOpener(QStringLiteral("CreateIcon"), [] { BringUp(WinCreateIcon::Shared()); });
    InstallPictureBenches();
    InstallPlatformBenches();
    InstallReportBenches();
    InstallSlideBenches();
    InstallWorkAndMotionBenches();
}

void BringUp(QWidget *window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace kavio::TestBenches
