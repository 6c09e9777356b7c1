// The launcher's Style, Attr, Alias, SavePanel and NSWindow buttons open
// their benches, one window each.
#include "devtools/testbench/PlatformBenches.h"

#include "devtools/WinDebugSandBox.h"
#include "devtools/testbench/WinDebugSandBox_Alias.h"
#include "devtools/testbench/WinDebugSandBox_Attr.h"
#include "devtools/testbench/WinDebugSandBox_NSWindow.h"
#include "devtools/testbench/WinDebugSandBox_SavePanel.h"
#include "devtools/testbench/WinDebugSandBox_Style.h"

#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <functional>

namespace kavio {
namespace {

const char* const kPlatformBenchCaptions[] = {"Style", "Attr", "Alias", "SavePanel", "NSWindow"};

class PlatformBenchesTest : public ::testing::Test {
protected:
    void SetUp() override { TestBenches::InstallPlatformBenches(); }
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
    const struct {
        const char* caption;
        std::function<QWidget*()> open;
        const char* title;
        QSize size;
    } benches[] = {
        {"Style", [] { return WinDebugSandBox_Style::Instance(); }, "Test for KavioStyle", {377, 466}},
        {"Attr", [] { return WinDebugSandBox_Attr::Instance(); }, "work", {388, 419}},
        {"Alias", [] { return WinDebugSandBox_Alias::Instance(); }, "Alias", {600, 432}},
        {"SavePanel", [] { return WinDebugSandBox_SavePanel::Instance(); }, "名称未設定", {419, 372}},
        {"NSWindow", [] { return WinDebugSandBox_NSWindow::Instance(); }, "名称未設定", {600, 400}},
    };
    WinDebugSandBox* box = WinDebugSandBox::Shared();
    for (const auto& b : benches) {
        SCOPED_TRACE(b.caption);
        QPushButton* button = box->Button(QString::fromLatin1(b.caption));
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_FALSE(b.open());
        button->click();
        QWidget* window = b.open();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(b.title));
        EXPECT_EQ(window->size(), b.size);
        EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
        button->click();
        EXPECT_EQ(b.open(), window);
    }
}

} // namespace
} // namespace kavio
