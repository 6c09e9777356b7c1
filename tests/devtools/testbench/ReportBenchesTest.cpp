// The launcher's Report, VersionCheck and HisSearch buttons open their
// benches, one window each.
#include "devtools/testbench/ReportBenches.h"

#include "devtools/WinDebugSandBox.h"
#include "devtools/testbench/WinDebugSandBox_HisSearch.h"
#include "devtools/testbench/WinDebugSandBox_Report.h"
#include "devtools/testbench/WinDebugSandBox_VerCheck.h"

#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <functional>

namespace kavio {
namespace {

const char* const kReportBenchCaptions[] = {"Report", "VersionCheck", "HisSearch"};

class ReportBenchesTest : public ::testing::Test {
protected:
    void SetUp() override { TestBenches::InstallReportBenches(); }
    void TearDown() override {
        for (const char* caption : kReportBenchCaptions) WinDebugSandBox::SetOpener(QString::fromLatin1(caption), nullptr);
        delete WinDebugSandBox::Instance();
        delete WinDebugSandBox_Report::Instance();
        delete WinDebugSandBox_VerCheck::Instance();
        delete WinDebugSandBox_HisSearch::Instance();
    }
};

TEST_F(ReportBenchesTest, EachButtonOpensItsBenchOnce) {
    const struct {
        const char* caption;
        std::function<QWidget*()> open;
        const char* title;
        QSize size;
    } benches[] = {
        {"Report", [] { return WinDebugSandBox_Report::Instance(); }, "エラーレポート", {300, 300}},
        {"VersionCheck", [] { return WinDebugSandBox_VerCheck::Instance(); }, "名称未設定", {329, 235}},
        {"HisSearch", [] { return WinDebugSandBox_HisSearch::Instance(); }, "名称未設定", {600, 400}},
    };
    WinDebugSandBox* box = WinDebugSandBox::Shared();
    for (const auto& b : benches) {
        SCOPED_TRACE(b.caption);
        QPushButton* button = box->Button(QString::fromLatin1(b.caption));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        EXPECT_EQ(b.open(), nullptr);
        button->click();
        QWidget* first = b.open();
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->isVisible());
        EXPECT_EQ(first->windowTitle(), QString::fromUtf8(b.title));
        EXPECT_EQ(first->size(), b.size);
        button->click();
        EXPECT_EQ(b.open(), first);
    }
}

} // namespace
} // namespace kavio
