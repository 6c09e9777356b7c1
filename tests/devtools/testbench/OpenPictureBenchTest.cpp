// The open-picture bench: both ways of opening, the time message before the
// picture changes, the failure message, and the picture fitted, never
// enlarged.
#include "devtools/testbench/WinDebugSandBox_OpenPicture.h"

#include "PictureBenchFixture.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "folderview/panels/imageview/MivoImgView.h"
#include "support/ScopedLanguage.h"

#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace kavio {
namespace {

// Drives the open-picture window through its two buttons and checks the messages it raises and the
// picture, zoom and offsets its view ends with. A test first queues an answer in the scripted
// prompter, because the message comes up during the click. Press then puts a chooser in place and
// clicks, and the results are read straight after it. Each test works on a window of its own, made
// in SetUp and deleted in TearDown.
class OpenPictureBenchTest : public ::testing::Test {
protected:
    void SetUp() override {
        delete WinDebugSandBox_OpenPicture::Instance();
        bench = WinDebugSandBox_OpenPicture::Shared();
        bench->show();
    }
    void TearDown() override { delete WinDebugSandBox_OpenPicture::Instance(); }

    // The chooser is a named local so that it stays in place until the click has returned; an
    // empty path makes it answer Cancel.
    void Press(QPushButton* button, const QString& path) {
        auto chooser = test::ChooseFile(path);
        button->click();
    }

    // Members are built before SetUp and destroyed after TearDown, so the language and the
    // prompter hold for the window's whole life.
    test::ScopedLanguage japanese;
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope{prompter};
    test::PictureBenchFiles files;
    WinDebugSandBox_OpenPicture* bench = nullptr;
};

TEST_F(OpenPictureBenchTest, ACancelDoesNothingAndAFileThatIsNoPictureSaysSo) {
    EXPECT_EQ(bench->windowTitle(), QStringLiteral("名称未設定"));
    EXPECT_EQ(bench->View()->size(), QSize(560, 327));
    Press(bench->PushButton1(), QString());
    EXPECT_TRUE(prompter->Messages().empty());
    EXPECT_FALSE(bench->View()->Image());

    prompter->AnswerMessage(MessageButton::Action);
    Press(bench->PushButton1(), files.Picture(QStringLiteral("first.png"), 100, 80, Qt::red));
    const Picture shown = bench->View()->Image();
    ASSERT_TRUE(shown);

    const QString text = files.Text(QStringLiteral("notes.txt"));
    for (QPushButton* button : {bench->PushButton1(), bench->PushButton2()}) {
        SCOPED_TRACE(button->text().toStdString());
        prompter->AnswerMessage(MessageButton::Action);
        // Messages pile up over the test (the first picture already left one), so each round
        // counts from what was there before its press.
        const size_t before = prompter->Messages().size();
        Press(button, text);
        ASSERT_EQ(prompter->Messages().size(), before + 1);
        EXPECT_EQ(prompter->Messages().back().message, QStringLiteral("ファイルの展開に失敗しました"));
        EXPECT_EQ(bench->View()->Image(), shown) << "the view keeps its picture";
    }
}

TEST_F(OpenPictureBenchTest, TheTimeOfTheOpenCallIsShownBeforeThePictureChanges) {
    double now = 1000.0;
    // Two consecutive readings are 12500 apart, e.g. 1000 and 13500, which the message shows as
    // 12.5ms; a further reading between start and end would show up as 25ms.
    bench->SetClock([&now] {
        const double t = now;
        now += 12500.0; // each reading 12.5 ms after the last
        return t;
    });
    bool viewUnchangedAtMessage = false;
    // The callback runs while the message is up, the one moment at which the view can be seen
    // still without a picture.
    prompter->AnswerMessage([&](const MessageRequest&) {
        viewUnchangedAtMessage = !bench->View()->Image();
        return MessageButton::Action;
    });
    Press(bench->PushButton1(), files.Picture(QStringLiteral("pic.png"), 100, 80, Qt::red));
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].message, QStringLiteral("12.5ms"));
    EXPECT_TRUE(viewUnchangedAtMessage);
    EXPECT_TRUE(bench->View()->Image());
}

TEST_F(OpenPictureBenchTest, BothWaysShowALargePictureFittedAndASmallOneAt100Percent) {
    const QString large = files.Picture(QStringLiteral("large.png"), 1120, 600, Qt::red);
    const QString small = files.Picture(QStringLiteral("small.png"), 100, 80, Qt::blue);
    struct Case {
        const char* label;
        bool quickLook;
        QString path;
        QSize size;
        double zoom;
    };
    // The zoom is the smaller of the two side ratios, capped at 1: the small picture would allow
    // 327 / 80, about 4.09, but stays at 1.0. Large and small alternate, so every open has to
    // replace the zoom left by the one before.
    const Case cases[] = {
        // 560 / 1120 = 0.5 is below 327 / 600.
        {"CoreGraphics, large: fitted", false, large, {1120, 600}, 0.5},
        {"Quicklook, small: not enlarged", true, small, {100, 80}, 1.0},
        {"Quicklook, large: fitted", true, large, {1120, 600}, 0.5},
        {"CoreGraphics, small: 100 %", false, small, {100, 80}, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        prompter->AnswerMessage(MessageButton::Action);
        // Scrolled away before: a new picture comes back to the centre.
        bench->View()->SetScrollXY(30, 30);
        Press(c.quickLook ? bench->PushButton2() : bench->PushButton1(), c.path);
        ASSERT_TRUE(bench->View()->Image());
        EXPECT_EQ(bench->View()->Image()->Image().size(), c.size);
        EXPECT_DOUBLE_EQ(bench->View()->ResizeScale(), c.zoom);
        EXPECT_EQ(bench->View()->ScrollX(), 0);
        EXPECT_EQ(bench->View()->ScrollY(), 0);
        // The real clock runs here, so only the unit of the time is predictable.
        EXPECT_TRUE(prompter->Messages().back().message.endsWith(QStringLiteral("ms")));
    }

    // The buttons stay where they are as the window grows; the view grows.
    bench->resize(800, 500);
    EXPECT_EQ(bench->View()->size(), QSize(760, 427));
    EXPECT_EQ(bench->PushButton1()->geometry(), QRect(268, 361, 127, 20));
}

} // namespace
} // namespace kavio
