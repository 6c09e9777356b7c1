// The launcher's Report, VersionCheck and HisSearch buttons open their
// benches, one window each.
#include "devtools/testbench/ReportBenches.h"

#include "LauncherBench.h"
#include "devtools/WinDebugSandBox.h"
#include "devtools/testbench/WinDebugSandBox_HisSearch.h"
#include "devtools/testbench/WinDebugSandBox_Report.h"
#include "devtools/testbench/WinDebugSandBox_VerCheck.h"
#include "support/ScopedLanguage.h"

#include <gtest/gtest.h>

namespace kavio {
namespace {

// Installs the openers for the launcher's three buttons and has the shared ExpectOpensOnce check
// each button against its window, title and size. The captions here are the keys by which TearDown
// takes the openers out again.
const char* const kReportBenchCaptions[] = {"Report", "VersionCheck", "HisSearch"};

class ReportBenchesTest : public ::testing::Test {
protected:
    // The texts compared are the Japanese ones.
    test::ScopedLanguage japanese;
    void SetUp() override { TestBenches::InstallReportBenches(); }
    void TearDown() override {
        // The openers are kept outside the fixture, so a caption missing from the list would leave
        // its opener set for later tests.
        for (const char* caption : kReportBenchCaptions) WinDebugSandBox::SetOpener(QString::fromLatin1(caption), nullptr);
        delete WinDebugSandBox::Instance();
        delete WinDebugSandBox_Report::Instance();
        delete WinDebugSandBox_VerCheck::Instance();
        delete WinDebugSandBox_HisSearch::Instance();
    }
};

TEST_F(ReportBenchesTest, EachButtonOpensItsBenchOnce) {
    // The lambdas ask for Instance() when called, since no window exists yet when the table is
    // made.
    const test::LauncherBench benches[] = {
        {"Report", [] { return WinDebugSandBox_Report::Instance(); }, "エラーレポート", {300, 300}},
        {"VersionCheck", [] { return WinDebugSandBox_VerCheck::Instance(); }, "名称未設定", {329, 235}},
        {"HisSearch", [] { return WinDebugSandBox_HisSearch::Instance(); }, "名称未設定", {600, 400}},
    };
    for (const test::LauncherBench& b : benches) test::ExpectOpensOnce(b);
}

} // namespace
} // namespace kavio
