// The picture window's zoom control: the slider's two-segment mapping, the
// 0.01 band below which a slider move stores nothing, and the zoom typed
// after a click on the percentage.
#include "ViewerFixture.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "picture/viewer/AdjustableSlider.h"
#include "support/ScopedLanguage.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

namespace kavio::viewer_test {
namespace {

class ZoomSliderTest : public ViewerFixture {
protected:
    // The base fixture is set up first, since opening the window depends on it. Each test then
    // starts with a 64 x 48 picture already read.
    void SetUp() override {
        ViewerFixture::SetUp();
        vif = PictureViewerInterface::New(PictureFile(QStringLiteral("a.png"), 64, 48, Qt::red));
        UntilRead(vif);
        w = Window(vif);
    }
    // Fetched anew at each call, so a test sees the current status even if it was replaced.
    PictureViewerStatusRef Tab() const { return vif->Status()->GetStatus(); }

    test::ScopedLanguage japanese_;
    // Must be declared before the scope below, which is built from it: members are constructed in
    // the order of declaration and destroyed in reverse.
    std::shared_ptr<ScriptedPrompter> prompter_ = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter prompterScope_{prompter_};
    VifRef vif;
    WinPictureViewer* w = nullptr;
};

TEST_F(ZoomSliderTest, TheLeftHalfCoversTenToOneHundredPercentAndTheRightHalfUpToFourHundred) {
    // Left of 200 the factor is 0.1 + (position - 10) * 0.9 / 190, right of it 1 + (position -
    // 200) * 3 / 200. So 250 gives 1 + 0.75 = 1.75.
    const std::pair<int, double> toFactor[] = {{10, 0.1}, {200, 1.0}, {250, 1.75}, {300, 2.5}, {400, 4.0}};
    for (const auto& [position, factor] : toFactor)
        EXPECT_DOUBLE_EQ(w->MScale_ValueToAdjustedValue(position), factor) << position;
    // Positions truncate; factors beyond the range give positions beyond it.
    const std::pair<double, int> toPosition[] = {{0.1, 10},  {0.25, 41},  {0.5, 94},  {1.0, 200},
                                                 {1.5, 233}, {2.0, 266},  {4.0, 400}, {12.0, 933}};
    for (const auto& [factor, position] : toPosition)
        EXPECT_EQ(w->MScale_AdjustedValueToValue(factor), position) << factor;
    // The exact result would be 199, but floating point lands just below it and truncation takes
    // the rest.
    EXPECT_EQ(w->MScale_AdjustedValueToValue(w->MScale_ValueToAdjustedValue(199)), 198) << "a round trip may lose one";

    // The control clamps what the mapping gives.
    Tab()->Scale = 12.0;
    vif->Redraw();
    EXPECT_EQ(w->MScale()->value(), 400);
    Tab()->Scale = 0.5;
    vif->Redraw();
    EXPECT_EQ(w->MScale()->value(), 94);
    EXPECT_EQ(w->LbScale()->text(), "50%");
    // Position 94 maps back to about 0.498, so a refresh that stored the slider's value would turn
    // 50% into a slightly smaller zoom.
    EXPECT_EQ(Tab()->Scale, 0.5) << "the refresh writes nothing back";
}

TEST_F(ZoomSliderTest, ASliderMoveStoresTheZoomOnlyFromAHundredthApart) {
    // One step in the left half is 0.9 / 190, about 0.0047. From 100, position 101 is 0.0047 away
    // and 102 is 0.0095, both under 0.01; 103 is 0.0142 away and is stored. The distance is taken
    // from the stored zoom, so small moves add up.
    const double at100 = w->MScale_ValueToAdjustedValue(100);
    Tab()->Scale = at100;
    vif->Redraw();
    w->MScale()->setValue(101);
    EXPECT_EQ(Tab()->Scale, at100);
    w->MScale()->setValue(102);
    EXPECT_EQ(Tab()->Scale, at100);
    w->MScale()->setValue(103);
    EXPECT_DOUBLE_EQ(Tab()->Scale, w->MScale_ValueToAdjustedValue(103));
    EXPECT_DOUBLE_EQ(w->MView()->ResizeScale(), Tab()->Scale) << "the view follows";

    // In the right half every step is a zoom step of its own.
    Tab()->Scale = w->MScale_ValueToAdjustedValue(300);
    vif->Redraw();
    w->MScale()->setValue(301);
    EXPECT_DOUBLE_EQ(Tab()->Scale, w->MScale_ValueToAdjustedValue(301));
}

TEST_F(ZoomSliderTest, AClickOnThePercentageAsksForTheZoomWithinTenToFourHundred) {
    struct Case {
        const char* typed;
        double zoom;
    };
    // Percentages are limited to 10 and 400 before they are stored. Text that is no number ends at
    // the lower limit, and a fraction is kept.
    const Case cases[] = {{"250", 2.5}, {"1000", 4.0}, {"5", 0.1}, {"abc", 0.1}, {"75.5", 0.755}};
    for (const Case& c : cases) {
        Tab()->Scale = 0.5;
        vif->Redraw();
        // The answer is queued first, because the question is asked and answered within the call
        // below.
        prompter_->AnswerInput(QString::fromUtf8(c.typed));
        EXPECT_FALSE(w->LbScale_MouseDown());
        EXPECT_DOUBLE_EQ(Tab()->Scale, c.zoom) << c.typed;
    }
    const InputRequest asked = prompter_->Inputs().at(0);
    EXPECT_EQ(asked.defaultValue, "50");
    EXPECT_EQ(asked.prompt, "表示倍率");
    EXPECT_EQ(asked.unit, "%");
    EXPECT_EQ(asked.parent, w);

    // Cancel (an empty answer) changes nothing; a real click on the label asks.
    Tab()->Scale = 0.5;
    vif->Redraw();
    prompter_->AnswerInputCancel();
    QTest::mouseClick(w->LbScale(), Qt::LeftButton);
    // One more question than the table has rows: the click did ask, although the zoom stayed at
    // 0.5.
    EXPECT_EQ(prompter_->Inputs().size(), std::size(cases) + 1);
    EXPECT_EQ(Tab()->Scale, 0.5);
    EXPECT_EQ(prompter_->Unanswered(), 0);

    WinPictureViewer unconnected;
    EXPECT_FALSE(unconnected.LbScale_MouseDown());
    EXPECT_EQ(prompter_->Inputs().size(), std::size(cases) + 1) << "no facade: nothing asked";
}

TEST_F(ZoomSliderTest, WithoutTheOwnersConversionsTheAdjustedValueIsZero) {
    AdjustableSlider slider;
    slider.setRange(0, 100);
    // A position other than 0 makes both results telling: the adjusted value is 0 despite it, and
    // setting an adjusted value moves the slider to 0.
    slider.setValue(50);
    EXPECT_EQ(slider.AdjustedValue(), 0.0);
    slider.SetAdjustedValue(0.7);
    EXPECT_EQ(slider.value(), 0);
}

} // namespace
} // namespace kavio::viewer_test
