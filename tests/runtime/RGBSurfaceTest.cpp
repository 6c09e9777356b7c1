// The pixel surface over a premultiplied picture (script colours in and out,
// nothing touched outside the picture) and the script's colour arithmetic
// (channels masked, hexcone HSV with greys at hue 0, components clamped).
#include "runtime/RGBSurface.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace kavio;

namespace {

QImage Premultiplied(int w, int h, QRgb fill) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(qPremultiply(fill));
    return image;
}

TEST(RGBSurface, ReadsAndWritesScriptColoursInPlace) {
    QImage image = Premultiplied(3, 2, qRgba(200, 100, 50, 255));
    RGBSurface surface(&image);
    EXPECT_EQ(surface.Width(), 3);
    EXPECT_EQ(surface.Height(), 2);
    EXPECT_EQ(surface.Pixel(2, 1), 0x00c86432u);

    // A half-transparent pixel reads unpremultiplied with alpha 127 (255 - 128).
    surface.SetPixel(0, 0, 0x7f204080u);
    const QRgb stored = image.pixel(0, 0);
    EXPECT_EQ(qAlpha(stored), 128);
    const uint32_t back = surface.Pixel(0, 0);
    EXPECT_EQ(back >> 24, 127u);
    EXPECT_NEAR(double(ScriptColors::Red(back)), 0x20, 2);
    EXPECT_NEAR(double(ScriptColors::Green(back)), 0x40, 2);
    EXPECT_NEAR(double(ScriptColors::Blue(back)), 0x80, 2);
    // A red channel written as the script does (alpha 0) makes it opaque.
    surface.SetPixel(0, 0, ScriptColors::FromRGB(255, ScriptColors::Green(back), ScriptColors::Blue(back)));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255);
    EXPECT_EQ(surface.Pixel(0, 0), 0x00ff0000u | (back & 0x0000ffffu));

    // A fully transparent pixel is transparent black.
    image.setPixel(1, 0, 0);
    EXPECT_EQ(surface.Pixel(1, 0), 0xff000000u);
}

TEST(RGBSurface, OutsideThePictureReadsZeroAndWritesNothing) {
    QImage image = Premultiplied(2, 2, qRgba(1, 2, 3, 255));
    const QImage before = image.copy();
    RGBSurface surface(&image);
    const int64_t big = std::numeric_limits<int64_t>::max();
    const struct {
        int64_t x, y;
    } outside[] = {{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {big, 0}, {0, big}, {-big, -big}};
    for (const auto& p : outside) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(surface.Pixel(p.x, p.y), 0u);
        surface.SetPixel(p.x, p.y, 0x00ffffffu);
    }
    EXPECT_EQ(image, before);

    // No image, or one of another format: a surface of no pixels.
    QImage rgb32(2, 2, QImage::Format_RGB32);
    for (RGBSurface none : {RGBSurface(nullptr), RGBSurface(&rgb32)}) {
        EXPECT_EQ(none.Width(), 0);
        EXPECT_EQ(none.Pixel(0, 0), 0u);
        none.SetPixel(0, 0, 0);
    }
}

TEST(ScriptColors, ChannelsAreMaskedToEightBits) {
    EXPECT_EQ(ScriptColors::FromRGB(255, 128, 1), 0x00ff8001u);
    EXPECT_EQ(ScriptColors::FromRGB(256, -1, 511), 0x0000ffffu);
    EXPECT_EQ(ScriptColors::Red(0x7f123456u), 0x12);
    EXPECT_EQ(ScriptColors::Green(0x7f123456u), 0x34);
    EXPECT_EQ(ScriptColors::Blue(0x7f123456u), 0x56);
}

TEST(ScriptColors, HexconeHSV) {
    const struct {
        uint32_t color;
        double h, s, v;
    } cases[] = {
        {0x00ff0000u, 0.0, 1.0, 1.0},       {0x0000ff00u, 1.0 / 3, 1.0, 1.0}, {0x000000ffu, 2.0 / 3, 1.0, 1.0},
        {0x00ffff00u, 1.0 / 6, 1.0, 1.0},   {0x00ff00ffu, 5.0 / 6, 1.0, 1.0}, {0x00000000u, 0.0, 0.0, 0.0},
        {0x00808080u, 0.0, 0.0, 128 / 255.0}, {0x00ffffffu, 0.0, 0.0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.color);
        const ScriptColors::HSV hsv = ScriptColors::ToHSV(c.color);
        EXPECT_NEAR(hsv.h, c.h, 1e-9);
        EXPECT_NEAR(hsv.s, c.s, 1e-9);
        EXPECT_NEAR(hsv.v, c.v, 1e-9);
        // And back to the same colour.
        EXPECT_EQ(ScriptColors::FromHSV(hsv.h, hsv.s, hsv.v), c.color & 0x00ffffffu);
    }
    // Every channel combination of a coarse grid survives the round trip.
    for (int r = 0; r < 256; r += 51)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 85) {
                const uint32_t c = ScriptColors::FromRGB(r, g, b);
                const ScriptColors::HSV hsv = ScriptColors::ToHSV(c);
                EXPECT_EQ(ScriptColors::FromHSV(hsv.h, hsv.s, hsv.v), c) << r << "," << g << "," << b;
            }
}

// Components outside 0-1 are clamped, NaN counts as 0, hue 1 is red.
TEST(ScriptColors, HSVComponentsAreClampedBeforeAColourIsBuilt) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double h, s, v;
        uint32_t color;
    } cases[] = {
        {1.0, 1.0, 1.0, 0x00ff0000u},  {2.5, 1.0, 1.0, 0x00ff0000u}, {-0.5, 1.0, 1.0, 0x00ff0000u},
        {0.5, 7.0, 1.0, 0x0000ffffu},  {0.5, 1.0, -3.0, 0x00000000u}, {0.5, 1.0, 9.0, 0x0000ffffu},
        {nan, 1.0, 1.0, 0x00ff0000u},  {0.5, nan, 1.0, 0x00ffffffu}, {0.5, 1.0, nan, 0x00000000u},
        {0.25, 0.0, 0.5, 0x00808080u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.s << "," << c.v);
        EXPECT_EQ(ScriptColors::FromHSV(c.h, c.s, c.v), c.color);
    }
}

} // namespace
