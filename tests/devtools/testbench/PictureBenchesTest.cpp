// The launcher's picture-bench buttons: live once installed, each opening
// the one window of its bench.
#include "devtools/testbench/PictureBenches.h"

#include "devtools/WinDebugSandBox.h"
#include "devtools/testbench/WinDebugSandBox_KFView.h"
#include "devtools/testbench/WinDebugSandBox_OpenPicture.h"
#include "devtools/testbench/WinDebugSandBox_Picture.h"
#include "devtools/testbench/WinDebugSandBox_Rect.h"
#include "devtools/testbench/WinDebugSandbox_PicResizer.h"
#include "support/ScopedLanguage.h"

#include <QtWidgets/QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// Clicks the five picture-bench buttons of the launcher and checks that each brings up its window
// once and keeps that window on a second press. SetUp installs the openers before the launcher is
// made. TearDown takes them out again by these captions, then deletes the launcher and whatever
// windows were opened. A bench added to the table in the test therefore needs its caption here and
// its delete in DropPictureBenches.
const char* const kPictureBenchCaptions[] = {"Rect", "Picture", "KFView", "PictureResizer", "OpenPicture"};

// Instance is null for a bench that was not opened, and deleting null does nothing, so this also
// works after a test that stopped halfway.
void DropPictureBenches() {
    delete WinDebugSandBox_Rect::Instance();
    delete WinDebugSandBox_Picture::Instance();
    delete WinDebugSandBox_KFView::Instance();
    delete WinDebugSandbox_PicResizer::Instance();
    delete WinDebugSandBox_OpenPicture::Instance();
}

class PictureBenchesTest : public ::testing::Test {
protected:
    // The texts compared are the Japanese ones.
    test::ScopedLanguage japanese;
    void SetUp() override { TestBenches::InstallPictureBenches(); }
    void TearDown() override {
        // Openers are set through a static call and outlast the launcher window, so each is
        // cleared to keep it out of later tests.
        for (const char* caption : kPictureBenchCaptions) WinDebugSandBox::SetOpener(QString::fromLatin1(caption), nullptr);
        delete WinDebugSandBox::Instance();
        DropPictureBenches();
    }
};

TEST_F(PictureBenchesTest, EachButtonOpensOneWindowOfItsBench) {
    WinDebugSandBox* launcher = WinDebugSandBox::Shared();
    launcher->show();
    struct Case {
        const char* caption;
        // A function rather than a pointer, because Instance has to be asked anew: null before the
        // click, the window after it.
        std::function<QWidget*()> open;
        const char* title;
    };
    const Case cases[] = {
        {"Rect", [] { return WinDebugSandBox_Rect::Instance(); }, "Debuging"},
        {"Picture", [] { return WinDebugSandBox_Picture::Instance(); }, "名称未設定"},
        {"KFView", [] { return WinDebugSandBox_KFView::Instance(); }, "KFView"},
        {"PictureResizer", [] { return WinDebugSandbox_PicResizer::Instance(); }, "リサイズ"},
        {"OpenPicture", [] { return WinDebugSandBox_OpenPicture::Instance(); }, "名称未設定"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        QPushButton* button = launcher->Button(QString::fromLatin1(c.caption));
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isEnabled());
        // Without this, a window left open earlier could pass for one that the click made.
        EXPECT_EQ(c.open(), nullptr);
        button->click();
        QWidget* window = c.open();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.title));
        button->click();
        EXPECT_EQ(c.open(), window) << "a second press brings the same window up";
    }
}

} // namespace
} // namespace kavio
