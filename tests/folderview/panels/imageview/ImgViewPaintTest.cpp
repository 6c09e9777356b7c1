// The picture view's painting, looked at pixel by pixel through
// QWidget::grab, the zoomed copy, DrawText and DisplayImage.
#include "ImgViewFixture.h"

#include "folderview/panels/imageview/MagnifyCursors.h"
#include "support/DevLogCapture.h"
#include "support/SyslogCapture.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <cmath>

namespace kavio::test {
namespace {

using imgViewPaintTestSRect = Coordinates::sRect;

// Tests set up a view with Show, change `view`, `mouse` or `ratio`, then grab again to force a
// paint and read the pixels that result. An image grabbed earlier doesn't follow later changes, so
// each new state needs its own Grab.
class ImgViewPaintTest : public ImgViewFixture {
protected:
    // Rendering the widget runs its painting synchronously, so the returned image is complete.
    // RGB32 has no alpha, which lets colours be compared channel by channel.
    QImage Grab() { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// True when every channel is within `tolerance` of the colour's.
::testing::AssertionResult Near(const QImage& image, int x, int y, QColor want, int tolerance = 0) {
    // The coordinates must lie inside the image. At a grab ratio of 1 they are equal to view
    // points.
    const QColor got = image.pixelColor(x, y);
    if (std::abs(got.red() - want.red()) <= tolerance && std::abs(got.green() - want.green()) <= tolerance &&
        std::abs(got.blue() - want.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got.name().toStdString()
                                         << ", expected " << want.name().toStdString();
}

// The bounding box of the pixels darker than `below` in every channel.
QRect DarkBox(const QImage& image, int below = 250) {
    // A default QRect is null, and uniting it with another gives that other, so the first dark
    // pixel starts the box. Dark pixels at (3, 4) and (6, 5) give QRect(3, 4, 4, 2); with none the
    // result stays empty.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // All three channels must be dark, so saturated red or blue doesn't count, as one
            // channel is 255.
            if (c.red() < below && c.green() < below && c.blue() < below) box |= QRect(x, y, 1, 1);
        }
    return box;
}

// A picture whose left half is red and right half blue.
Picture TwoHalves(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::blue);
    // The temporary painter is destroyed at the end of this statement, so painting has finished
    // before the image is handed on. With an odd width the extra column is blue: w = 5 gives 2 red
    // and 3 blue.
    QPainter(&image).fillRect(0, 0, w / 2, h, Qt::red);
    return PictureObject::FromImage(image, 72, 72, 32, false);
}

// A selection and a guide are set although there is no picture to measure them from; neither may
// leave a trace at the sampled points.
TEST_F(ImgViewPaintTest, BackgroundAloneWithoutPicture) {
    Show(100, 80, 0, 0);
    view->BackgroundColor = QColor(10, 20, 30);
    view->SelectRect({10, 10, 30, 30});
    view->GuideX = 5;
    const QImage image = Grab();
    for (int y = 0; y < 80; y += 7)
        for (int x = 0; x < 100; x += 7) ASSERT_TRUE(Near(image, x, y, QColor(10, 20, 30)));
    EXPECT_EQ(paints, 1);
}

TEST_F(ImgViewPaintTest, SelectionDimsThePictureOnlyAndIsOutlinedInWhite) {
    // The picture is centred: (400 - 200) / 2 = 100 across and (300 - 100) / 2 = 100 down.
    Show(400, 300, 200, 100); // the picture at (100, 100)
    view->SelectRect({50, 25, 100, 50}); // view (150, 125, 100, 50)
    const QImage image = Grab();
    EXPECT_TRUE(Near(image, 10, 10, QColor(0x80, 0x80, 0x80)));     // background, not dimmed
    EXPECT_TRUE(Near(image, 200, 150, QColor(200, 200, 200)));     // inside the selection
    // Half black over grey 200 gives 100; the tolerance of 1 allows for rounding in the blend.
    EXPECT_TRUE(Near(image, 110, 110, QColor(100, 100, 100), 1));  // picture outside it: 50 % black
    EXPECT_TRUE(Near(image, 250, 150, QColor(100, 100, 100), 1));  // just right of its outline
    // The outline lies inside the selection's own area: 150 + 100 - 1 = 249 is its last column and
    // 125 + 50 - 1 = 174 its last row. It is one point thick, so column 151 is plain picture
    // again.
    for (QPoint p : {QPoint(150, 125), QPoint(249, 174), QPoint(150, 150), QPoint(200, 174), QPoint(249, 130)})
        EXPECT_TRUE(Near(image, p.x(), p.y(), Qt::white));
    EXPECT_TRUE(Near(image, 151, 150, QColor(200, 200, 200)));
    // The labels (white text) above and left of the selection.
    const QImage above = image.copy(150, 100, 100, 25);
    // The searched strip covers rows 100 to 124 and stops just above the outline at 125, so the
    // white outline can't be mistaken for label text. The tolerance of 40 accepts glyph pixels
    // softened by antialiasing.
    bool whiteAbove = false, whiteLeft = false;
    for (int y = 0; y < above.height(); ++y)
        for (int x = 0; x < above.width(); ++x) whiteAbove |= Near(above, x, y, Qt::white, 40);
    // This strip ends at column 149, again just short of the outline at 150.
    const QImage left = image.copy(110, 135, 40, 30);
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x) whiteLeft |= Near(left, x, y, Qt::white, 40);
    EXPECT_TRUE(whiteAbove);
    EXPECT_TRUE(whiteLeft);
}

// The selection would be at view (180, 140), 0.4 wide and 20 high. Both probes lie outside it, so
// they would be dimmed to 100 if the selection were still painted.
TEST_F(ImgViewPaintTest, SelectionNarrowerThanAPointDrawsNothing) {
    Show(400, 300, 200, 100, 0.4); // the picture at (160, 130, 80, 40)
    view->SelectRect({50, 25, 1, 50}); // 0.4 points wide
    const QImage image = Grab();
    EXPECT_TRUE(Near(image, 200, 150, QColor(200, 200, 200)));
    EXPECT_TRUE(Near(image, 170, 140, QColor(200, 200, 200)));
}

// Guide positions are in picture coordinates, so GuideX 10 lands on view column 100 + 10 = 110.
// The line runs on past the picture, which ends at row 199, hence the probe at row 280.
TEST_F(ImgViewPaintTest, GuidesInGuideColor) {
    Show(400, 300, 200, 100); // the picture at (100, 100)
    view->GuideColor = QColor(0, 200, 0);
    view->GuideX = 10;
    QImage image = Grab();
    EXPECT_TRUE(Near(image, 110, 280, QColor(0, 200, 0)));
    EXPECT_TRUE(Near(image, 110, 150, QColor(0, 200, 0)));
    EXPECT_TRUE(Near(image, 111, 280, QColor(0x80, 0x80, 0x80)));
    EXPECT_TRUE(Near(image, 390, 280, QColor(0x80, 0x80, 0x80))); // no horizontal guide

    // -1 switches a guide off, so only the horizontal one is left, at row 100 + 5 = 105.
    view->GuideX = -1;
    view->GuideY = 5;
    image = Grab();
    EXPECT_TRUE(Near(image, 390, 105, QColor(0, 200, 0)));
    EXPECT_TRUE(Near(image, 390, 106, QColor(0x80, 0x80, 0x80)));
    EXPECT_TRUE(Near(image, 110, 280, QColor(0x80, 0x80, 0x80)));

    // A guide on the selection's right edge sits on its last column.
    view->SelectRect({50, 25, 100, 50}); // view (150, 125, 100, 50)
    // Picture column 150 would map to view column 250, one past the selection's last column. The
    // guide is drawn at 249 instead, on top of the outline's column.
    view->GuideX = 150;
    view->GuideY = -1;
    image = Grab();
    EXPECT_TRUE(Near(image, 249, 280, QColor(0, 200, 0)));
    EXPECT_TRUE(Near(image, 250, 280, QColor(0x80, 0x80, 0x80)));
}

TEST_F(ImgViewPaintTest, PaintEventComesLastWithTheSamePainter) {
    Show(40, 30, 20, 10);
    // The handler gets the live painter during the paint. Its red pixel would be covered by the
    // background if the signal came any earlier.
    QObject::connect(view.get(), &MivoImgView::Paint, [](QPainter& g) { g.fillRect(0, 0, 1, 1, Qt::red); });
    const QImage image = Grab();
    EXPECT_TRUE(Near(image, 0, 0, Qt::red));
    EXPECT_EQ(paints, 1);
}

TEST_F(ImgViewPaintTest, OpenIsRaisedOnceWhenShown) {
    int opens = 0;
    // Hiding and showing again must not repeat the signal; code connected to it can count on a
    // single call for this view.
    QObject::connect(view.get(), &MivoImgView::Open, [&opens] { ++opens; });
    view->show();
    view->hide();
    view->show();
    EXPECT_EQ(opens, 1);
}

// Where DrawText puts its box, from the font's metrics: (x, y) = (100, 50).
TEST_F(ImgViewPaintTest, DrawTextIsPlacedByFontMetrics) {
    QFont font;
    font.setPixelSize(20);
    const QFontMetricsF fm(font);
    const QString text = QStringLiteral("Hg 42");
    const double w = fm.horizontalAdvance(text), h = fm.height(), ascent = fm.ascent();
    // The expected left end and baseline for each pair of codes. Computed positions are cut to
    // whole points: with w = 51, centring gives 100 - 25.5 = 74.5, so 74. With ascent 18 and h 24,
    // vAlign 1, 2 and 3 give baselines 68, 56 and 44, which put the text's top, middle and bottom
    // at y = 50.
    const struct {
        int hAlign, vAlign;
        double left, baseline;
    } rows[] = {
        {0, 0, 100, 50},
        {1, 1, std::trunc(100 - w / 2), std::trunc(50 + ascent)},
        {2, 2, std::trunc(100 - w), std::trunc(50 + ascent - h / 2)},
        {0, 3, 100, std::trunc(50 + ascent - h)},
        {7, 9, 100, 50}, // other codes: left end, baseline
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "hAlign " << r.hAlign << ", vAlign " << r.vAlign);
        QImage image(300, 150, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::white); // only the box shows
        view->DrawText(&p, text, 100, 50, r.hAlign, r.vAlign, true);
        // The painter must be ended before the image's pixels are read.
        p.end();
        const QRect box = DarkBox(image);
        // The box reaches 8 points past the text on the left and right, which makes w + 16. It
        // starts 7 above the ascent and is h + 8 high, leaving 1 below the descent.
        EXPECT_NEAR(box.left(), r.left - 8, 1);
        EXPECT_NEAR(box.top(), r.baseline - ascent - 7, 1);
        EXPECT_NEAR(box.width(), w + 16, 1.5);
        EXPECT_NEAR(box.height(), h + 8, 1.5);
        // Black at 35 % over white, in the margin left of the text.
        EXPECT_TRUE(Near(image, box.left() + 4, box.center().y(), QColor(166, 166, 166), 2));
    }

    // The text itself: vAlign 1 puts its top at y.
    QImage image(300, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    view->DrawText(&p, QStringLiteral("H"), 20, 8, 0, 1, false);
    p.end();
    // The threshold of 128 leaves out faint antialiased edge pixels, so the box follows the solid
    // strokes.
    const QRect ink = DarkBox(image, 128);
    // A capital starts below the font's ascent line by ascent minus cap height: with 18 and 14 its
    // ink would begin at 8 + 4 = 12.
    EXPECT_NEAR(ink.top(), 8 + (ascent - fm.capHeight()), 1.5);
    EXPECT_NEAR(ink.left(), 20 + fm.leftBearing('H'), 2);
}

TEST_F(ImgViewPaintTest, DrawTextOfEmptyTextDrawsNothing) {
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    view->DrawText(&p, QString(), 50, 25, 1, 2, true);
    p.end();
    // Just below 255 as the limit, so even a very faint backing would be found.
    EXPECT_TRUE(DarkBox(image, 256 - 1).isEmpty());
    // A null painter with real text must also return without drawing; reaching the end of the test
    // is the check.
    view->DrawText(nullptr, QStringLiteral("x"), 0, 0, 0, 0, true);
}

TEST_F(ImgViewPaintTest, CopyMadeUpToActualScaleTwo) {
    DevLogCapture log;
    Show(400, 300, 0, 0);
    // The limit is zoom times pixel ratio, and 2 itself is still allowed: 100 x 50 becomes 200 x
    // 100.
    view->SetResizeScale(2.0);
    view->SetImage(OpaquePicture(100, 50, kPictureGrey));
    ASSERT_NE(view->ResizedImage(), nullptr);
    EXPECT_EQ(view->ResizedImage()->Image().size(), QSize(200, 100));
    EXPECT_TRUE(log.WaitFor("MivoImgView|Resized"));

    view->SetResizeScale(2.01);
    // Changing the zoom drops the old copy at once, without waiting for a paint.
    EXPECT_EQ(view->ResizedImage(), nullptr);
    const QImage image = Grab(); // drawn from the picture itself
    EXPECT_EQ(view->ResizedImage(), nullptr);
    EXPECT_TRUE(Near(image, 200, 150, QColor(200, 200, 200)));
    EXPECT_EQ(log.CountOf("MivoImgView|Resized"), 1);

    // At ratio 2 zooms up to 1 get a copy, of twice the pixels.
    ratio = 2.0;
    // 1.0 * 2.0 is again exactly the limit of 2. Here the copy is checked after a paint, since no
    // new picture is set.
    view->SetResizeScale(1.0);
    (void)Grab();
    ASSERT_NE(view->ResizedImage(), nullptr);
    EXPECT_EQ(view->ResizedImage()->Image().size(), QSize(200, 100));
    EXPECT_EQ(view->ResizedImage()->HorizontalResolution(), 144.0);
    EXPECT_TRUE(log.WaitFor("MivoImgView|Resized", 2));
}

TEST_F(ImgViewPaintTest, NoCopyWhileAButtonIsPressed) {
    Show(400, 300, 100, 50, 1.0);
    ASSERT_NE(view->ResizedImage(), nullptr);
    // While the button is down a zoom change drops the copy and painting scales the picture
    // directly. The first paint after release makes the copy again.
    mouse->SetButtonDown(true);
    view->SetResizeScale(0.5);
    QImage image = Grab();
    EXPECT_EQ(view->ResizedImage(), nullptr);
    EXPECT_TRUE(Near(image, 200, 150, QColor(200, 200, 200)));
    mouse->SetButtonDown(false);
    image = Grab();
    EXPECT_NE(view->ResizedImage(), nullptr);
    EXPECT_TRUE(Near(image, 200, 150, QColor(200, 200, 200)));
    // Setting a picture makes its copy at once, button or not.
    mouse->SetButtonDown(true);
    view->SetImage(OpaquePicture(10, 10, kPictureGrey));
    EXPECT_NE(view->ResizedImage(), nullptr);
    mouse->SetButtonDown(false);
}

TEST_F(ImgViewPaintTest, TinyZoomGetsAOnePixelCopy) {
    // 100 * 1e-6 is far below one pixel, so each side is raised to 1 instead of giving an empty
    // image.
    Show(400, 300, 100, 50, 1e-6);
    (void)Grab();
    ASSERT_NE(view->ResizedImage(), nullptr);
    EXPECT_EQ(view->ResizedImage()->Image().size(), QSize(1, 1));
}

TEST_F(ImgViewPaintTest, NoCopyOverBudgetAndThePictureStillRight) {
    Show(400, 300, 0, 0, 2.0);
    // 4000 x 4001 at 2: 8000 x 8002 device pixels, just over 64 million.
    view->SetImage(TwoHalves(4000, 4001));
    EXPECT_EQ(view->ResizedImage(), nullptr);
    const QImage image = Grab();
    EXPECT_EQ(view->ResizedImage(), nullptr);
    EXPECT_TRUE(Near(image, 100, 150, Qt::red));
    EXPECT_TRUE(Near(image, 300, 150, Qt::blue));
    // The picture's left edge is at (400 - 8000) / 2 = -3800 and its colours meet at column 2000,
    // so at -3800 + 4000 = 200 in the view. The probes 4 points either side catch any shift in the
    // directly scaled drawing.
    EXPECT_TRUE(Near(image, 196, 10, Qt::red));
    EXPECT_TRUE(Near(image, 204, 10, Qt::blue));
}

TEST_F(ImgViewPaintTest, CopyRemadeForANewPixelRatio) {
    Show(400, 300, 100, 50, 1.0);
    ASSERT_NE(view->ResizedImage(), nullptr);
    EXPECT_EQ(view->ResizedImage()->Image().devicePixelRatio(), 1.0);
    // The zoom is unchanged; the new ratio alone makes the 100 x 50 copy stale. The new one has
    // twice the pixels and carries ratio 2, so it covers the same 100 x 50 points.
    ratio = 2.0;
    (void)Grab();
    ASSERT_NE(view->ResizedImage(), nullptr);
    EXPECT_EQ(view->ResizedImage()->Image().size(), QSize(200, 100));
    EXPECT_EQ(view->ResizedImage()->Image().devicePixelRatio(), 2.0);
    // Zoom 1.5 at ratio 2 is 3 device pixels a picture pixel: no copy.
    view->SetResizeScale(1.5);
    (void)Grab();
    EXPECT_EQ(view->ResizedImage(), nullptr);
}

// A copy made elsewhere (a picture read in the background comes with one)
// is taken when it has the size the view would make, at ratio 1 and 2; of
// any other size the view makes its own.
TEST_F(ImgViewPaintTest, ACopyHandedOverIsTakenOnlyAtTheSizeTheViewWouldMake) {
    DevLogCapture log;
    for (const double r : {1.0, 2.0}) {
        ratio = r;
        Show(400, 300, 0, 0, 0.25);
        const QSize size = MivoImgView::CopySize(QSize(1000, 600), 0.25, r);
        ASSERT_EQ(size, QSize(int(250 * r), int(150 * r)));
        // Green marks the handed-over copy, so the grabbed colour tells which image was drawn:
        // green for this one, grey for one the view scaled itself.
        const Picture copy = OpaquePicture(size.width(), size.height(), Qt::green);
        view->SetImage(OpaquePicture(1000, 600, kPictureGrey), copy);
        ASSERT_NE(view->ResizedImage(), nullptr);
        EXPECT_EQ(view->ResizedImage()->Image().size(), size);
        EXPECT_EQ(view->ResizedImage()->Image().devicePixelRatio(), r);
        EXPECT_TRUE(Near(Grab(), 200, 150, Qt::green)) << r << ": drawn from the copy";

        // One pixel too narrow is enough for refusal; the size must match exactly.
        view->SetImage(OpaquePicture(1000, 600, kPictureGrey), OpaquePicture(size.width() - 1, size.height(), Qt::green));
        ASSERT_NE(view->ResizedImage(), nullptr);
        EXPECT_EQ(view->ResizedImage()->Image().size(), size);
        EXPECT_TRUE(Near(Grab(), 200, 150, kPictureGrey)) << r << ": its own copy";
    }
    EXPECT_TRUE(log.WaitFor("MivoImgView|Resized", 2));
    EXPECT_EQ(log.CountOf("MivoImgView|Resized"), 2) << "one copy of its own each, none scaled for the copy taken";
    // No copy wanted (above 2 device pixels a picture pixel): none taken.
    EXPECT_EQ(MivoImgView::CopySize(QSize(10, 10), 1.5, 2.0), QSize());
    view->SetResizeScale(1.5);
    // `ratio` is still 2 from the loop's last pass, so 1.5 * 2 = 3 is over the limit. The 30 x 30
    // copy has just the size that scale would give, so it is refused for the limit and not for a
    // wrong size.
    view->SetImage(OpaquePicture(10, 10, kPictureGrey), OpaquePicture(30, 30, Qt::green));
    EXPECT_EQ(view->ResizedImage(), nullptr);
}

TEST_F(ImgViewPaintTest, FailedCopyIsLoggedAndPaintingGoesOn) {
    SyslogCapture syslog;
    Show(400, 300, 0, 0);
    view->copyFailure = TestView::CopyFailure::kNullImage;
    view->SetImage(OpaquePicture(100, 50, kPictureGrey));
    EXPECT_EQ(view->ResizedImage(), nullptr);
    EXPECT_TRUE(syslog.Contains("[err] sender=MivoImgView,msg=イメージの作成に失敗しました。W=100,h=50"));
    view->SetResizeScale(0.75);
    const QImage image = Grab();
    // The logged size is the scaled one before rounding: 100 * 0.75 = 75 and 50 * 0.75 = 37.5.
    EXPECT_TRUE(syslog.Contains("W=75,h=37.5"));
    EXPECT_TRUE(Near(image, 200, 150, QColor(200, 200, 200)));

    view->copyFailure = TestView::CopyFailure::kThrows;
    // An exception while the copy is made must stay inside the view and end up in the log, both
    // when setting a picture and when painting.
    EXPECT_NO_THROW(view->SetImage(OpaquePicture(100, 50, kPictureGrey)));
    EXPECT_NO_THROW((void)Grab());
    EXPECT_EQ(view->ResizedImage(), nullptr);
    EXPECT_TRUE(syslog.Contains("bad_alloc"));
}

TEST_F(ImgViewPaintTest, CopyAndScaledDrawingPutThePictureInOnePlace) {
    QImage art(200, 100, QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::white);
    QPainter(&art).fillRect(40, 30, 20, 20, Qt::black);
    Show(400, 300, 0, 0, 0.5);
    // A white background and white picture leave the black block as the only thing DarkBox can
    // find.
    view->BackgroundColor = Qt::white;
    view->SetImage(PictureObject::FromImage(art, 72, 72, 32, false));
    const QRect fromCopy = DarkBox(Grab(), 128);
    ASSERT_NE(view->ResizedImage(), nullptr);
    // Holding the button forces the second grab down the direct scaling path, so both ways of
    // drawing are measured at the same zoom. One point of difference is allowed for resampling.
    mouse->SetButtonDown(true);
    view->SetResizeScale(1.0);
    view->SetResizeScale(0.5); // drops the copy, and none is made while pressed
    const QRect scaled = DarkBox(Grab(), 128);
    EXPECT_EQ(view->ResizedImage(), nullptr);
    mouse->SetButtonDown(false);
    EXPECT_NEAR(fromCopy.left(), scaled.left(), 1);
    EXPECT_NEAR(fromCopy.top(), scaled.top(), 1);
    EXPECT_NEAR(fromCopy.width(), scaled.width(), 1);
    // The picture at (150, 125), its block at (40, 30) halved.
    EXPECT_NEAR(fromCopy.left(), 150 + 20, 1);
    EXPECT_NEAR(fromCopy.top(), 125 + 15, 1);
}

TEST_F(ImgViewPaintTest, DisplayImageIsTheVisiblePartAtFullSize) {
    Show(1200, 900, 0, 0, 0.25);
    Picture big = OpaquePicture(4000, 3000, kPictureGrey);
    big->SetHorizontalResolution(144);
    big->SetVerticalResolution(144);
    // At 0.25 the picture takes 1000 x 750 points and fits the 1200 x 900 view, so all of it is
    // visible and comes back unscaled, with its resolution kept.
    view->SetImage(big);
    Picture shown = view->DisplayImage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Image().size(), QSize(4000, 3000));
    EXPECT_EQ(shown->HorizontalResolution(), 144.0);

    Fresh();
    Show(400, 300, 0, 0);
    EXPECT_EQ(view->DisplayImage(), nullptr);
    Picture p = OpaquePicture(1000, 800, Qt::white);
    // At zoom 1 the view shows the middle of the picture, starting at ((1000 - 400) / 2, (800 -
    // 300) / 2) = (300, 250). The marked pixel must therefore be the result's (0, 0).
    p->Image().setPixelColor(300, 250, QColor(1, 2, 3));
    view->SetImage(p);
    shown = view->DisplayImage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Image().size(), QSize(400, 300));
    EXPECT_EQ(shown->Image().pixelColor(0, 0), QColor(1, 2, 3));
    // So small that it takes one point (a picture never shrinks to
    // nothing): what that point shows, within the picture.
    view->SetResizeScale(1e-9);
    shown = view->DisplayImage();
    ASSERT_NE(shown, nullptr);
    EXPECT_LE(shown->Image().width(), 1000);
    EXPECT_LE(shown->Image().height(), 800);
}

TEST_F(ImgViewPaintTest, TransparentPixelsShowWhiteOnBothPaths) {
    QImage art(100, 100, QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::transparent);
    Show(200, 200, 0, 0);
    view->SetImage(PictureObject::FromImage(art));
    // At zoom 1 this is drawn from the copy. The probe is the centre of the picture, where the
    // view's background must not show through.
    EXPECT_TRUE(Near(Grab(), 100, 100, Qt::white));
    view->SetResizeScale(3.0); // no copy
    EXPECT_TRUE(Near(Grab(), 100, 100, Qt::white));
}

TEST(MagnifyCursors, DrawnLensWithSign) {
    for (bool larger : {true, false}) {
        // At scale 2 the artwork is 64 pixels wide, so 32 points. The hot spot is in points and
        // has to be doubled to find its pixel.
        const QImage art = MagnifyCursors::Artwork(larger, 2.0);
        EXPECT_EQ(art.size(), QSize(64, 64));
        EXPECT_EQ(qAlpha(art.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(art.pixel(63, 0)), 0);
        const QPoint hot = MagnifyCursors::HotSpot() * 2;
        EXPECT_EQ(art.pixelColor(hot).lightness(), 0); // the sign crosses the lens centre
        // The vertical bar only on the plus.
        EXPECT_EQ(art.pixelColor(hot + QPoint(0, -6)).lightness() < 100, larger);
    }
    EXPECT_FALSE(MagnifyCursors::Larger().pixmap().isNull());
    EXPECT_FALSE(MagnifyCursors::Smaller().pixmap().isNull());
}

} // namespace
} // namespace kavio::test
