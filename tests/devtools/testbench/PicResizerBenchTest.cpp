// The picture-resizer bench: what "Open" fills in, the result sizes for each
// resize and clip method, the unit conversion of the fields, the refused
// sizes' "No Image" placeholder, and the zoom slider.
#include "devtools/testbench/WinDebugSandbox_PicResizer.h"

#include "PictureBenchFixture.h"
#include "folderview/panels/imageview/MivoImgView.h"
#include "support/Pixels.h"
#include "support/ScopedLanguage.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// Drives the picture-resizer window by its widgets and compares the label texts, the fields and
// single pixels of the images it makes. Open answers the file chooser and clicks, which stores the
// source in OrgP, fills the fields and makes a first result in ResP; Update types a size and
// clicks for a new result. The result labels read "canvas (picture)", so a canvas larger or
// smaller than the scaled picture shows as two different numbers. Sizes are worked out from a 400
// x 300 green source in most places, and each test has a fresh window.
const QColor kResizerTestGrey(0x80, 0x80, 0x80);

class PicResizerBenchTest : public ::testing::Test {
protected:
    // The texts compared are the Japanese ones.
    test::ScopedLanguage japanese;
    // Deleting a leftover instance first makes Shared build a new window with empty fields and no
    // picture; deleting null does nothing.
    void SetUp() override {
        delete WinDebugSandbox_PicResizer::Instance();
        bench = WinDebugSandbox_PicResizer::Shared();
        bench->show();
    }
    void TearDown() override { delete WinDebugSandbox_PicResizer::Instance(); }

    // The chooser must still be alive when the button is clicked, hence the named local. An empty
    // path stands for Cancel.
    void Open(const QString& path) {
        auto chooser = test::ChooseFile(path);
        bench->PushButton1()->click();
    }
    void OpenGreen400x300() { Open(files.Picture(QStringLiteral("source.png"), 400, 300, Qt::green)); }
    // Setting the texts alone leaves the result as it was; the click is what reads both fields, in
    // the unit chosen at that moment.
    void Update(const char* width, const char* height) {
        bench->TFWidth()->setText(QString::fromLatin1(width));
        bench->TFHeight()->setText(QString::fromLatin1(height));
        bench->PushButton2()->click();
    }
    QString Widths() const { return bench->STResultWidth()->text(); }
    QString Heights() const { return bench->STResultHeight()->text(); }

    test::PictureBenchFiles files;
    WinDebugSandbox_PicResizer* bench = nullptr;
};

// Opening alone must give a result: the fields take the source's pixel size, so canvas and picture
// both come out at 400 x 300 without a press of the update button.
TEST_F(PicResizerBenchTest, OpeningAPictureFillsTheSourceAndMakesTheResult) {
    EXPECT_EQ(bench->windowTitle(), QStringLiteral("リサイズ"));
    EXPECT_EQ(bench->size(), QSize(540, 649));
    ASSERT_TRUE(bench->Resizer);
    OpenGreen400x300();
    ASSERT_TRUE(bench->OrgP);
    EXPECT_EQ(bench->STSourceWidth()->text(), QStringLiteral("Width : 400px"));
    EXPECT_EQ(bench->STSourceHeight()->text(), QStringLiteral("Height : 300px"));
    EXPECT_EQ(bench->TFWidth()->text(), QStringLiteral("400"));
    EXPECT_EQ(bench->TFHeight()->text(), QStringLiteral("300"));
    EXPECT_EQ(Widths(), QStringLiteral("Width : 400px (400px)"));
    EXPECT_EQ(Heights(), QStringLiteral("Height : 300px (300px)"));
    ASSERT_TRUE(bench->ResP);
    EXPECT_EQ(bench->CanResult()->Image(), bench->ResP);

    // The preview: the picture fitted at 131 x 98, centred on 131 x 103.
    const Picture preview = bench->SourceBackdrop();
    ASSERT_TRUE(preview);
    // 131 / 400 scales the height of 300 to 98.25, so 98 rows are centred in 103 and about 2.5
    // stay clear at each end. Rows 2 and 100 are where the rounding falls and are not probed.
    ASSERT_EQ(preview->Image().size(), QSize(131, 103));
    const QImage& p = preview->Image();
    EXPECT_EQ(qAlpha(p.pixel(65, 0)), 0);
    EXPECT_EQ(qAlpha(p.pixel(65, 1)), 0);
    EXPECT_TRUE(test::Near(p.pixelColor(65, 3), Qt::green, 2));
    EXPECT_TRUE(test::Near(p.pixelColor(0, 50), Qt::green, 2));
    EXPECT_TRUE(test::Near(p.pixelColor(130, 99), Qt::green, 2));
    EXPECT_EQ(qAlpha(p.pixel(65, 101)), 0);
    EXPECT_EQ(qAlpha(p.pixel(65, 102)), 0);
    // The grab is converted to a format without alpha, so transparency is checked on the preview
    // itself and the grab only shows that the picture reaches the widget.
    const QImage shown = test::GrabOf(bench->CanSource());
    EXPECT_TRUE(test::Near(shown.pixelColor(65, 50), Qt::green, 2));
}

TEST_F(PicResizerBenchTest, ResizeAndClipMethodsInABoxOf200By200) {
    OpenGreen400x300();
    struct Case {
        const char* label;
        int method, clip;
        const char* widths;
        const char* heights;
    };
    // MaxBox scales by the smaller ratio, 200 / 400 = 0.5, giving 200 x 150; MinBox by the larger,
    // 200 / 300, giving 266.67, rounded to 267, x 200. FitInBox drops the proportions and fills
    // the box. Trim and Extend then set the canvas to the picture's size, each for its own method
    // only.
    const Case cases[] = {
        {"FitInBox: the box", 0, 0, "Width : 200px (200px)", "Height : 200px (200px)"},
        {"MaxBox, None: fitted inside the box", 1, 0, "Width : 200px (200px)", "Height : 200px (150px)"},
        {"MaxBox, Trim: the canvas trimmed to it", 1, 1, "Width : 200px (200px)", "Height : 150px (150px)"},
        {"MaxBox, Extend: Extend is MinBox's only", 1, 2, "Width : 200px (200px)", "Height : 200px (150px)"},
        {"MinBox, None: covering the box, cut", 2, 0, "Width : 200px (267px)", "Height : 200px (200px)"},
        {"MinBox, Extend: the canvas grown to it", 2, 2, "Width : 267px (267px)", "Height : 200px (200px)"},
        {"MinBox, Trim: Trim is MaxBox's only", 2, 1, "Width : 200px (267px)", "Height : 200px (200px)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both methods are chosen before Update, so the result read below is made with the pair of
        // this row.
        bench->PopResizeMethod()->setCurrentIndex(c.method);
        bench->PopClipMethod()->setCurrentIndex(c.clip);
        Update("200", "200");
        EXPECT_EQ(Widths(), QString::fromLatin1(c.widths));
        EXPECT_EQ(Heights(), QString::fromLatin1(c.heights));
    }

    // MaxBox without Trim: bands of 25 above and below the picture, inside
    // the grey frame on the outermost pixels.
    bench->PopResizeMethod()->setCurrentIndex(1);
    bench->PopClipMethod()->setCurrentIndex(0);
    Update("200", "200");
    ASSERT_TRUE(bench->ResP);
    const QImage& r = bench->ResP->Image();
    ASSERT_EQ(r.size(), QSize(200, 200));
    // A tolerance of 0 holds for the frame, which is drawn in plain grey; the scaled green gets 2.
    EXPECT_TRUE(test::Near(r.pixelColor(100, 0), kResizerTestGrey, 0));
    EXPECT_TRUE(test::Near(r.pixelColor(0, 100), kResizerTestGrey, 0));
    EXPECT_TRUE(test::Near(r.pixelColor(199, 199), kResizerTestGrey, 0));
    EXPECT_EQ(qAlpha(r.pixel(100, 12)), 0) << "the band above";
    // The picture covers rows 25 to 174; the probes at 26 and 173 keep one row off its edges, and
    // those at 12 and 187 lie in the middle of the bands.
    EXPECT_TRUE(test::Near(r.pixelColor(100, 26), Qt::green, 2));
    EXPECT_TRUE(test::Near(r.pixelColor(100, 173), Qt::green, 2));
    EXPECT_EQ(qAlpha(r.pixel(100, 187)), 0) << "the band below";
}

TEST_F(PicResizerBenchTest, TheUnitConvertsTheFieldsBetweenPixelsAndPercent) {
    // Before any picture there is no size to convert by.
    bench->TFWidth()->setText(QStringLiteral("12"));
    bench->TFHeight()->setText(QStringLiteral("34"));
    bench->PopUnit()->setCurrentIndex(1);
    EXPECT_EQ(bench->TFWidth()->text(), QStringLiteral("12"));
    EXPECT_EQ(bench->TFHeight()->text(), QStringLiteral("34"));
    // Back to pixels before opening, as the 400 and 300 put in the fields would otherwise be read
    // as percent, and choosing "%" again would be no change.
    bench->PopUnit()->setCurrentIndex(0);

    OpenGreen400x300();
    bench->PopUnit()->setCurrentIndex(1);
    EXPECT_EQ(bench->TFWidth()->text(), QStringLiteral("100"));
    EXPECT_EQ(bench->TFHeight()->text(), QStringLiteral("100"));
    // Converting changes the fields only; the result stays until Update.
    EXPECT_EQ(Widths(), QStringLiteral("Width : 400px (400px)"));
    bench->PopUnit()->setCurrentIndex(0);
    EXPECT_EQ(bench->TFWidth()->text(), QStringLiteral("400"));
    EXPECT_EQ(bench->TFHeight()->text(), QStringLiteral("300"));

    // Rounded to whole numbers: 133 px of 400 is 33.25 %.
    bench->TFWidth()->setText(QStringLiteral("133"));
    // 151.5 of 300 is 50.5 %, rounded up to 51. Had the fraction been dropped on reading, 151
    // would give 50.33 and so 50.
    bench->TFHeight()->setText(QStringLiteral("151.5"));
    bench->PopUnit()->setCurrentIndex(1);
    EXPECT_EQ(bench->TFWidth()->text(), QStringLiteral("33"));
    EXPECT_EQ(bench->TFHeight()->text(), QStringLiteral("51"));

    // Percent at 50 / 50: a 200 x 150 canvas.
    Update("50", "50");
    EXPECT_EQ(Widths(), QStringLiteral("Width : 200px (200px)"));
    EXPECT_EQ(Heights(), QStringLiteral("Height : 150px (150px)"));

    // A new picture while "%" is chosen puts its pixel size in the fields,
    // which the next update reads as percent.
    Open(files.Picture(QStringLiteral("small.png"), 20, 10, Qt::blue));
    EXPECT_EQ(bench->TFWidth()->text(), QStringLiteral("20"));
    // 20 % of 20 is 4 and 10 % of 10 is 1, so this picture is scaled as soon as it opens.
    EXPECT_EQ(Widths(), QStringLiteral("Width : 4px (4px)"));
    EXPECT_EQ(Heights(), QStringLiteral("Height : 1px (1px)"));
}

// A refused size still gives a result, a placeholder of 500 x 355 whatever was asked for, while
// the labels go on showing the numbers entered, rounded or capped. The height stays at a valid
// 300, so the width alone causes each refusal.
TEST_F(PicResizerBenchTest, RefusedSizesShowNoImageAndTheLabelsShowThem) {
    OpenGreen400x300();
    struct Case {
        const char* label;
        const char* width;
        const char* widths;
    };
    // Converting a double beyond the range of an integer type is undefined in C++, so 1e300 has to
    // be capped before it becomes the whole number in the label.
    const Case cases[] = {
        {"an empty width reads as 0", "", "Width : 0px (0px)"},
        {"a canvas wider than 32767", "40000", "Width : 40000px (40000px)"},
        {"a negative width (-9.5, fraction dropped)", "-10", "Width : -9px (-9px)"},
        {"beyond any 64-bit size: refused, not converted", "1e300",
         "Width : 1000000000000000px (1000000000000000px)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Update(c.width, "300");
        EXPECT_EQ(Widths(), QString::fromLatin1(c.widths));
        EXPECT_EQ(Heights(), QStringLiteral("Height : 300px (300px)"));
        ASSERT_TRUE(bench->ResP);
        EXPECT_EQ(bench->CanResult()->Image(), bench->ResP);
        const QImage& r = bench->ResP->Image();
        ASSERT_EQ(r.size(), QSize(500, 355));
        // Framed grey, white inside, "No Image" in grey near (20, 30).
        EXPECT_TRUE(test::Near(r.pixelColor(0, 0), kResizerTestGrey, 0));
        EXPECT_TRUE(test::Near(r.pixelColor(499, 354), kResizerTestGrey, 0));
        EXPECT_TRUE(test::Near(r.pixelColor(250, 200), Qt::white, 0));
        // Counts the pixels that are not white in a 102 x 22 window around the text, well inside
        // the frame. The limit of 40 is low because glyph shapes and smoothing depend on the font.
        int ink = 0;
        for (int y = 12; y < 34; ++y)
            for (int x = 18; x < 120; ++x) ink += r.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
        EXPECT_GT(ink, 40) << "the text";
    }
}

// With no source the click must leave both the labels and the result untouched. The slider's value
// is a percentage (200 gives 2.0, 10 gives 0.1) that changes how the result is shown, so ResP must
// remain the same picture throughout.
TEST_F(PicResizerBenchTest, UpdateBeforeAPictureDoesNothingAndTheSliderOnlyZooms) {
    bench->PushButton2()->click();
    EXPECT_EQ(Widths(), QStringLiteral("Width : -"));
    EXPECT_EQ(Heights(), QStringLiteral("Height : -"));
    EXPECT_FALSE(bench->ResP);
    EXPECT_FALSE(bench->CanResult()->Image());

    OpenGreen400x300();
    const Picture result = bench->ResP;
    bench->Slider1()->setValue(200);
    EXPECT_DOUBLE_EQ(bench->CanResult()->ResizeScale(), 2.0);
    EXPECT_EQ(bench->CanResult()->Image(), result);
    bench->Slider1()->setValue(10);
    EXPECT_DOUBLE_EQ(bench->CanResult()->ResizeScale(), 0.1);
    EXPECT_EQ(bench->ResP, result);
    // An update keeps the zoom.
    bench->PushButton2()->click();
    EXPECT_DOUBLE_EQ(bench->CanResult()->ResizeScale(), 0.1);
}

TEST_F(PicResizerBenchTest, AThinPictureGetsNoPreviewAndWhatDoesNotOpenChangesNothing) {
    // Fitted to a width of 131, the single row shrinks to 0.0131 of a pixel, which leaves nothing
    // to preview; the source and a result at full size exist all the same.
    Open(files.Picture(QStringLiteral("thin.png"), 10000, 1, Qt::red));
    ASSERT_TRUE(bench->OrgP);
    EXPECT_FALSE(bench->SourceBackdrop());
    EXPECT_EQ(Widths(), QStringLiteral("Width : 10000px (10000px)"));

    OpenGreen400x300();
    // Taken from a picture that did open, so none of the three is null and a cleared or rebuilt
    // one would be noticed.
    const Picture source = bench->OrgP, result = bench->ResP, preview = bench->SourceBackdrop();
    // The empty path is Cancel, the text file a choice that cannot be read as a picture; both must
    // end the same way.
    for (const QString& path : {QString(), files.Text(QStringLiteral("notes.txt"))}) {
        SCOPED_TRACE(path.toStdString());
        Open(path);
        EXPECT_EQ(bench->OrgP, source);
        EXPECT_EQ(bench->ResP, result);
        EXPECT_EQ(bench->SourceBackdrop(), preview);
        EXPECT_EQ(bench->TFWidth()->text(), QStringLiteral("400"));
    }
}

} // namespace
} // namespace kavio
