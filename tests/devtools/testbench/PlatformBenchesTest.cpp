// The launcher's Style, Attr, Alias, SavePanel and NSWindow buttons open
// their benches, one window each.
#include "devtools/testbench/PlatformBenches.h"

#include "LauncherBench.h"
#include "devtools/WinDebugSandBox.h"
#include "devtools/testbench/WinDebugSandBox_Alias.h"
#include "devtools/testbench/WinDebugSandBox_Attr.h"
#include "devtools/testbench/WinDebugSandBox_NSWindow.h"
#include "devtools/testbench/WinDebugSandBox_SavePanel.h"
#include "devtools/testbench/WinDebugSandBox_Style.h"
#include "support/ScopedLanguage.h"

#include <gtest/gtest.h>

namespace kavio {
namespace {

// Runs the launcher's five platform-bench buttons through the shared check test::ExpectOpensOnce,
// one table row per bench. The openers are installed before each test and removed afterwards by
// the captions listed here, followed by the launcher and the bench windows. A new row in the table
// therefore needs its caption in this list and a delete in TearDown.
const char* const kPlatformBenchCaptions[] = {"Style", "Attr", "Alias", "SavePanel", "NSWindow"};

class PlatformBenchesTest : public ::testing::Test {
protected:
    // The texts compared are the Japanese ones.
    test::ScopedLanguage japanese;
    void SetUp() override { TestBenches::InstallPlatformBenches(); }
    // Clearing the openers comes first, as they are set statically and would otherwise stay for
    // later tests. The deletes accept a null Instance, so a bench whose button never worked does
    // no harm here.
    void TearDown() override {
        for (const char* caption : kPlatformBenchCaptions) WinDebugSandBox::SetOpener(QString::fromLatin1(caption), nullptr);
        delete WinDebugSandBox::Instance();
        delete WinDebugSandBox_Style::Instance();
        delete WinDebugSandBox_Attr::Instance();
        delete WinDebugSandBox_Alias::Instance();
        delete WinDebugSandBox_SavePanel::Instance();
        delete WinDebugSandBox_NSWindow::Instance();
    }
};

TEST_F(PlatformBenchesTest, EachButtonOpensItsBenchOnce) {
    // Each row passes a function for the instance, so the check can look it up again at different
    // moments.
    const test::LauncherBench benches[] = {
        {"Style", [] { return WinDebugSandBox_Style::Instance(); }, "Test for KavioStyle", {377, 466}},
        {"Attr", [] { return WinDebugSandBox_Attr::Instance(); }, "work", {388, 419}},
        {"Alias", [] { return WinDebugSandBox_Alias::Instance(); }, "Alias", {600, 432}},
        {"SavePanel", [] { return WinDebugSandBox_SavePanel::Instance(); }, "名称未設定", {419, 372}},
        {"NSWindow", [] { return WinDebugSandBox_NSWindow::Instance(); }, "名称未設定", {600, 400}},
    };
    for (const test::LauncherBench& b : benches) test::ExpectOpensOnce(b);
}

} // namespace
} // namespace kavio
