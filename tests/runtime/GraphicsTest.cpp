// The drawing context of a picture (its settings, the pen inside outlines and
// hanging below lines, text on its baseline, the polygon array, pixels with
// their bounds, icons drawn on a worker) and the picture's mask (made from
// the alpha, cleared to white, applied where the picture is drawn or handed
// back).
#include "runtime/Graphics.h"
#include "runtime/RGBSurface.h"

#include <QtGui/QImage>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

using namespace kavio;

namespace {

Picture GraphicsTestOpaque(int w, int h) { return PictureObject::Create(w, h, 32); }

QRgb At(const Picture& p, int x, int y) { return p->Image().pixel(x, y); }

// The rows holding pixels darker than mid-grey.
std::pair<int, int> InkRows(const QImage& image) {
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
        }
    }
    return {top, bottom};
}

TEST(Graphics, OnePerPictureWithTheRuntimeDefaultsAndItKeepsThePictureAlive) {
    Picture picture = GraphicsTestOpaque(4, 4);
    std::shared_ptr<Graphics> g = PictureDrawing::DrawingContext(picture);
    EXPECT_EQ(g.get(), PictureDrawing::DrawingContext(picture).get());
    EXPECT_EQ(g->ForeColor(), (Color{0, 0, 0, 255}));
    EXPECT_EQ(g->PenWidth(), 1);
    EXPECT_EQ(g->PenHeight(), 1);
    EXPECT_EQ(g->TextSize(), 12);
    EXPECT_TRUE(g->TextFont().isEmpty());
    EXPECT_FALSE(g->Bold() || g->Italic() || g->Underline());
    g->SetPenWidth(3);
    const WeakPicture weak = picture;
    picture.reset();
    EXPECT_EQ(g->Width(), 4);
    const Picture alive = weak.lock(); // kept alive by g
    ASSERT_NE(alive, nullptr);
    EXPECT_EQ(PictureDrawing::DrawingContext(alive)->PenWidth(), 3); // the same context
}

TEST(Graphics, OutlinesLieInsideAndLinesHangBelowAndRightOfTheirPoints) {
    Picture picture = GraphicsTestOpaque(20, 20);
    auto g = PictureDrawing::DrawingContext(picture);
    g->SetPenWidth(2);
    g->SetPenHeight(3);
    g->DrawRect(2, 2, 10, 10);
    // Left edge two pixels wide, top edge three high, all inside 2..11.
    EXPECT_EQ(At(picture, 2, 6), qRgb(0, 0, 0));
    EXPECT_EQ(At(picture, 3, 6), qRgb(0, 0, 0));
    EXPECT_EQ(At(picture, 4, 6), qRgb(255, 255, 255));
    EXPECT_EQ(At(picture, 6, 4), qRgb(0, 0, 0));
    EXPECT_EQ(At(picture, 6, 5), qRgb(255, 255, 255));
    EXPECT_EQ(At(picture, 11, 11), qRgb(0, 0, 0));
    EXPECT_EQ(At(picture, 12, 11), qRgb(255, 255, 255));
    EXPECT_EQ(At(picture, 1, 1), qRgb(255, 255, 255));

    Picture line = GraphicsTestOpaque(20, 20);
    auto l = PictureDrawing::DrawingContext(line);
    l->SetPenWidth(2);
    l->SetPenHeight(2);
    l->SetForeColor(Color{255, 0, 0, 255});
    l->DrawLine(5, 5, 15, 5);
    EXPECT_EQ(At(line, 5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(At(line, 16, 6), qRgb(255, 0, 0)); // the pen's square at the far end
    EXPECT_EQ(At(line, 5, 4), qRgb(255, 255, 255));
    EXPECT_EQ(At(line, 4, 5), qRgb(255, 255, 255));
    EXPECT_EQ(At(line, 10, 7), qRgb(255, 255, 255));

    l->SetPenWidth(0); // no pen: no line
    l->SetForeColor(Color{0, 0, 255, 255});
    l->DrawLine(0, 10, 19, 10);
    EXPECT_EQ(At(line, 10, 10), qRgb(255, 255, 255));
}

TEST(Graphics, TextStandsOnItsBaselineAtY) {
    Picture picture = GraphicsTestOpaque(300, 300);
    auto g = PictureDrawing::DrawingContext(picture);
    g->SetTextSize(160);
    g->DrawString(QStringLiteral("H"), 20, 200, 400);
    const auto [top, bottom] = InkRows(picture->Image());
    ASSERT_GE(top, 0);
    EXPECT_LE(bottom, 201);            // "H" has no descender: nothing below the baseline
    EXPECT_GE(bottom, 195);
    EXPECT_LT(top, 200 - 80);          // capitals of a 160-pixel font stand well above it
    EXPECT_GT(g->TextAscent(), 100);
    EXPECT_GT(g->TextHeight(), g->TextAscent());
    EXPECT_GT(g->StringWidth(QStringLiteral("HH")), g->StringWidth(QStringLiteral("H")));
    // Wrapped at a narrow width, two words take two lines.
    EXPECT_NEAR(g->StringHeight(QStringLiteral("HH HH"), 150), 2 * g->StringHeight(QStringLiteral("HH"), 150), 2);
}

TEST(Graphics, PolygonsTakeTheirPointsInPairsFromElementOne) {
    Picture picture = GraphicsTestOpaque(20, 20);
    auto g = PictureDrawing::DrawingContext(picture);
    // Element 0 (99) is not a coordinate; a lone x at the end is ignored.
    g->FillPolygon({99, 2, 2, 18, 2, 18, 18, 2, 18, 7});
    EXPECT_EQ(At(picture, 10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(At(picture, 0, 0), qRgb(255, 255, 255));
    g->SetForeColor(Color{255, 255, 255, 255});
    g->FillPolygon({0, 1, 1, 5, 5}); // two points: no area
    g->DrawPolygon({0, 1, 1});       // one point: nothing
    EXPECT_EQ(At(picture, 10, 10), qRgb(0, 0, 0));
}

TEST(Graphics, PixelsOutsideThePictureReadBlackAndAreNotWritten) {
    Picture picture = GraphicsTestOpaque(3, 3);
    auto g = PictureDrawing::DrawingContext(picture);
    const QImage before = picture->Image().copy();
    const int64_t big = std::numeric_limits<int64_t>::max();
    const int64_t small = std::numeric_limits<int64_t>::min();
    const std::pair<int64_t, int64_t> outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 3}, {big, 0}, {0, small}, {small, big}};
    for (const auto& [x, y] : outside) {
        EXPECT_EQ(g->Pixel(x, y), Color{}) << x << "," << y;
        g->SetPixel(x, y, Color{255, 0, 0, 255});
    }
    EXPECT_EQ(picture->Image(), before);
    g->SetPixel(2, 2, Color{10, 20, 30, 255});
    EXPECT_EQ(g->Pixel(2, 2), (Color{10, 20, 30, 255}));
}

TEST(Graphics, TheMaskStartsFromTheAlphaClearsToWhiteAndIsAppliedWhereThePictureGoes) {
    Picture picture = PictureObject::CreateWithAlpha(4, 2);
    picture->Image().setPixel(0, 0, qRgba(255, 0, 0, 255));
    EXPECT_FALSE(PictureDrawing::HasMask(picture));
    EXPECT_EQ(PictureDrawing::Mask(picture, false), nullptr);
    Picture mask = PictureDrawing::Mask(picture);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(PictureDrawing::Mask(picture).get(), mask.get());
    EXPECT_EQ(PictureDrawing::Mask(mask), nullptr); // a mask has no mask
    EXPECT_EQ(mask->Image().pixel(0, 0), qRgb(0, 0, 0));       // opaque: black
    EXPECT_EQ(mask->Image().pixel(1, 0), qRgb(255, 255, 255)); // transparent: white

    // Cleared to white on the mask, whatever the picture's kind.
    Picture opaque = GraphicsTestOpaque(4, 2);
    auto maskG = PictureDrawing::DrawingContext(PictureDrawing::Mask(opaque));
    EXPECT_EQ(PictureDrawing::Mask(opaque)->Image().pixel(3, 1), qRgb(0, 0, 0));
    maskG->ClearRect(0, 0, 4, 2);
    EXPECT_EQ(PictureDrawing::Mask(opaque)->Image().pixel(3, 1), qRgb(255, 255, 255));
    maskG->SetForeColor(Color{120, 120, 120, 255});
    maskG->FillRect(0, 0, 2, 2);
    PictureDrawing::DrawingContext(opaque)->SetForeColor(Color{0, 0, 255, 255});
    PictureDrawing::DrawingContext(opaque)->FillRect(0, 0, 4, 2);

    // Drawn: alpha = 255 - grey.
    const QImage masked = PictureDrawing::MaskedImage(opaque);
    EXPECT_EQ(qAlpha(masked.pixel(0, 0)), 135);
    EXPECT_EQ(qAlpha(masked.pixel(3, 0)), 0);
    EXPECT_EQ(qAlpha(opaque->Image().pixel(0, 0)), 255); // the picture itself untouched
    Picture backdrop = GraphicsTestOpaque(4, 2);
    PictureDrawing::DrawingContext(backdrop)->DrawPicture(opaque, 0, 0);
    const QRgb mixed = backdrop->Image().pixel(0, 1);
    EXPECT_NEAR(qRed(mixed), 120, 2); // 135/255 of blue over white
    EXPECT_NEAR(qBlue(mixed), 255, 1);
    EXPECT_EQ(backdrop->Image().pixel(3, 1), qRgb(255, 255, 255));

    // Handed back: applied in place, and applying again changes nothing.
    PictureDrawing::ApplyMask(opaque);
    EXPECT_EQ(qAlpha(opaque->Image().pixel(0, 0)), 135);
    const QImage once = opaque->Image().copy();
    PictureDrawing::ApplyMask(opaque);
    EXPECT_EQ(opaque->Image(), once);
}

TEST(Graphics, ClearRectOfAPictureFollowsItsAlphaChannel) {
    Picture opaque = GraphicsTestOpaque(2, 2);
    PictureDrawing::DrawingContext(opaque)->FillRect(0, 0, 2, 2);
    PictureDrawing::DrawingContext(opaque)->ClearRect(0, 0, 1, 2);
    EXPECT_EQ(At(opaque, 0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(At(opaque, 1, 0), qRgb(0, 0, 0));
    Picture clear = PictureObject::CreateWithAlpha(2, 2);
    PictureDrawing::DrawingContext(clear)->FillRect(0, 0, 2, 2);
    PictureDrawing::DrawingContext(clear)->ClearRect(0, 0, 1, 2);
    EXPECT_EQ(qAlpha(At(clear, 0, 0)), 0);
}

TEST(Graphics, IconsMadeOnTheMainThreadAreDrawnOnWorkers) {
    Graphics::PrepareSystemIcons();
    Picture picture = GraphicsTestOpaque(40, 40);
    const QImage before = picture->Image().copy();
    std::thread worker([picture] {
        PictureDrawing::DrawingContext(picture)->DrawCautionIcon(4, 4);
        PictureDrawing::DrawingContext(picture)->DrawStopIcon(4, 4);
    });
    worker.join();
    EXPECT_NE(picture->Image(), before);
}

TEST(Graphics, ThePixelSurfaceFollowsAReplacedImage) {
    Picture picture = GraphicsTestOpaque(4, 4);
    EXPECT_EQ(PictureDrawing::PixelSurface(picture)->Width(), 4);
    picture->Image() = QImage(2, 2, QImage::Format_ARGB32_Premultiplied);
    auto surface = PictureDrawing::PixelSurface(picture);
    EXPECT_EQ(surface->Width(), 2);
    surface->SetPixel(3, 3, 0); // outside the new image: nothing written
    EXPECT_EQ(surface->Pixel(3, 3), 0u);
}

} // namespace
