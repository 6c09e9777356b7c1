// The picture-view bench: the bars follow the view's scroll range and drive
// its offsets, the slider zooms about the centre point, a resize clamps bars
// and view together, and what opens (or fails to) through "Open".
#include "devtools/testbench/WinDebugSandBox_Picture.h"

#include "PictureBenchFixture.h"
#include "folderview/panels/imageview/MivoImgView.h"
#include "support/ScopedLanguage.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <gtest/gtest.h>

namespace kavio {
namespace {

struct BarState {
    int minimum, maximum, value;
    bool operator==(const BarState&) const = default;
};

BarState StateOf(const QScrollBar* bar) { return {bar->minimum(), bar->maximum(), bar->value()}; }

void PrintTo(const BarState& s, std::ostream* os) { *os << s.minimum << ".." << s.maximum << " at " << s.value; }

class PictureViewBenchTest : public ::testing::Test {
protected:
    // The texts compared are the Japanese ones.
    test::ScopedLanguage japanese;
    void SetUp() override {
        delete WinDebugSandBox_Picture::Instance();
        bench = WinDebugSandBox_Picture::Shared();
        bench->show();
    }
    void TearDown() override { delete WinDebugSandBox_Picture::Instance(); }

    void Open(const QString& path) {
        auto chooser = test::ChooseFile(path);
        bench->PushButton1()->click();
    }

    test::PictureBenchFiles files;
    WinDebugSandBox_Picture* bench = nullptr;
};

TEST_F(PictureViewBenchTest, ALargePictureCentredWithBarsAroundZeroAndZoomKeepsTheCentrePoint) {
    EXPECT_EQ(bench->windowTitle(), QStringLiteral("名称未設定"));
    EXPECT_EQ(bench->ImgView()->size(), QSize(494, 374));
    // Before any update the bars keep their design range.
    EXPECT_EQ(StateOf(bench->SBX()), (BarState{0, 100, 0}));

    Open(files.Picture(QStringLiteral("large.png"), 2000, 1500, Qt::red));
    ASSERT_TRUE(bench->ImgView()->Image());
    EXPECT_EQ(StateOf(bench->SBX()), (BarState{-753, 753, 0}));
    EXPECT_EQ(StateOf(bench->SBY()), (BarState{-563, 563, 0}));
    EXPECT_EQ(bench->ImgView()->ScrollX(), 0);

    // A bar moves the view; zooming to 200 % doubles the offsets, so the
    // picture point in the middle stays there.
    bench->SBX()->setValue(100);
    bench->SBY()->setValue(-50);
    EXPECT_EQ(bench->ImgView()->ScrollX(), 100);
    EXPECT_EQ(bench->ImgView()->ScrollY(), -50);
    bench->Slider1()->setValue(200);
    EXPECT_DOUBLE_EQ(bench->ImgView()->ResizeScale(), 2.0);
    EXPECT_EQ(StateOf(bench->SBX()), (BarState{-1753, 1753, 200}));
    EXPECT_EQ(StateOf(bench->SBY()), (BarState{-1313, 1313, -100}));
    EXPECT_EQ(bench->ImgView()->ScrollX(), 200);
    EXPECT_EQ(bench->ImgView()->ScrollY(), -100);

    // Zoomed out until it fits: no range left.
    bench->Slider1()->setValue(5);
    EXPECT_EQ(StateOf(bench->SBX()), (BarState{0, 0, 0}));
    EXPECT_EQ(StateOf(bench->SBY()), (BarState{0, 0, 0}));
    EXPECT_EQ(bench->ImgView()->ScrollX(), 0);
}

TEST_F(PictureViewBenchTest, ALargerWindowClampsBarsAndViewTogether) {
    Open(files.Picture(QStringLiteral("large.png"), 2000, 1500, Qt::red));
    bench->SBX()->setValue(753);
    bench->SBY()->setValue(-563);
    ASSERT_EQ(bench->ImgView()->ScrollX(), 753);

    bench->resize(752, 662);
    EXPECT_EQ(bench->ImgView()->size(), QSize(694, 574));
    EXPECT_EQ(bench->SBX()->geometry(), QRect(20, 594, 694, 16));
    EXPECT_EQ(bench->SBY()->geometry(), QRect(716, 19, 16, 574));
    EXPECT_EQ(bench->PushButton1()->geometry(), QRect(652, 629, 80, 20));
    EXPECT_EQ(bench->Slider1()->geometry(), QRect(30, 633, 220, 16));
    EXPECT_EQ(StateOf(bench->SBX()), (BarState{-653, 653, 653}));
    EXPECT_EQ(StateOf(bench->SBY()), (BarState{-463, 463, -463}));
    EXPECT_EQ(bench->ImgView()->ScrollX(), 653);
    EXPECT_EQ(bench->ImgView()->ScrollY(), -463);
}

TEST_F(PictureViewBenchTest, ABarMovedWithoutAPictureStaysAtZero) {
    bench->SBX()->setValue(50);
    EXPECT_EQ(bench->ImgView()->ScrollX(), 0);
    EXPECT_EQ(StateOf(bench->SBX()), (BarState{0, 0, 0}));
    EXPECT_EQ(StateOf(bench->SBY()), (BarState{0, 0, 0}));
}

TEST_F(PictureViewBenchTest, WhatDoesNotOpenChangesNothingAndASecondPictureKeepsTheZoom) {
    const QString first = files.Picture(QStringLiteral("first.png"), 2000, 1500, Qt::red);
    Open(first);
    bench->Slider1()->setValue(50);
    bench->SBX()->setValue(200);
    const Picture shown = bench->ImgView()->Image();
    const BarState bar = StateOf(bench->SBX());
    ASSERT_EQ(bar, (BarState{-253, 253, 200}));

    for (const QString& path : {QString(), files.Text(QStringLiteral("notes.txt")), first + QStringLiteral(".gone")}) {
        SCOPED_TRACE(path.toStdString());
        Open(path);
        EXPECT_EQ(bench->ImgView()->Image(), shown);
        EXPECT_EQ(StateOf(bench->SBX()), bar);
    }

    // The second picture at the same zoom, not fitted; the offset clamped to
    // its range.
    Open(files.Picture(QStringLiteral("wide.png"), 3000, 1000, Qt::blue));
    ASSERT_NE(bench->ImgView()->Image(), shown);
    EXPECT_DOUBLE_EQ(bench->ImgView()->ResizeScale(), 0.5);
    EXPECT_EQ(StateOf(bench->SBX()), (BarState{-503, 503, 200}));
    EXPECT_EQ(StateOf(bench->SBY()), (BarState{-63, 63, 0}));
}

} // namespace
} // namespace kavio
