// The pixel services against plain per-pixel loops of their formulas, on one
// thread and on many; the angle conversion, the scaled drawing and scaling.
#include "picture/edit/PicEditServices.h"

#include "EditFixtures.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "messages/MC.h"

#include <QtGui/QPainter>
#include <gtest/gtest.h>
#include <cmath>
#include <thread>

namespace kavio {
namespace {

using test::OneThreadAndMany;
using PicEditServicesTestScope = imaging::PixelPool::ScopedLimits;

using test::PlainTurn;
using test::Raw;
using test::SameBytes;

// An enlarged turn grows the canvas to hold the turned corners: a 100 x 100 square at 45 degrees
// has a diagonal of 141.4 and needs 142 pixels each way, and 10 x 10 at 30 degrees spans 13.66 and
// needs 14. Without enlarging, 31 x 17 stays 31 x 17 whatever the angle.
TEST(PicEditServicesTest, TurnByAngleMatchesTheFormulaOnOneThreadAndMany) {
    struct Row {
        const char* label;
        int w, h;
        double degrees;
        bool enlarge;
        // An empty size here means that the row leaves the size unchecked and relies on the pixel
        // comparison alone.
        QSize expected;
    };
    const Row rows[] = {
        {"200 x 100 by 90, enlarged", 200, 100, 90, true, {102, 202}},
        {"200 x 100 by 180, enlarged", 200, 100, 180, true, {202, 102}},
        {"100 x 100 by 45, enlarged", 100, 100, 45, true, {142, 142}},
        {"10 x 10 by 30, enlarged", 10, 10, 30, true, {14, 14}},
        {"odd 31 x 17 by -73, not enlarged", 31, 17, -73, false, {31, 17}},
        {"odd 33 x 21 by 0, enlarged", 33, 21, 0, true, {33, 21}},
        {"wide 120 x 8 by 10, enlarged (a margin below zero)", 120, 8, 10, true, {0, 0}},
    };
    const Color bg{10, 20, 30, 255};
    for (const Row& r : rows) {
        // The third argument comes from the size, 200 * 7 + 100 = 1500 for the first row, so a
        // failing row meets the same pixels again on the next run.
        const Picture src = test::NoisePicture(r.w, r.h, unsigned(r.w * 7 + r.h), true);
        const double angle = PicEditServices::ChangeAngleToRadian(r.degrees);
        // The reference is worked out once per row, outside the thread loop, so each thread
        // setting is held against the same image.
        const QImage expected = PlainTurn(src->Image(), angle, r.enlarge, qRgb(10, 20, 30));
        for (const auto& t : OneThreadAndMany()) {
            SCOPED_TRACE(std::string(r.label) + ", " + t.label);
            // The limits object has to outlive the turn below it; it goes out of scope at the end
            // of each pass, before the next setting is made.
            PicEditServicesTestScope scope(t.limits);
            const Picture turned = PicEditServices::TurnPictureWithRadian(src, angle, r.enlarge, bg);
            ASSERT_TRUE(turned);
            // QSize counts as empty when either side is zero or less, so the {0, 0} row skips this
            // check.
            if (!r.expected.isEmpty()) {
                EXPECT_EQ(turned->Image().size(), r.expected);
            }
            EXPECT_TRUE(SameBytes(turned->Image(), expected));
        }
    }
}

TEST(PicEditServicesTest, TurnByZeroIsACopyAndNilGivesNil) {
    const Picture src = test::NoisePicture(9, 4, 3, true);
    // Enlarging is asked for on purpose: at angle zero it must add no border, or the byte
    // comparison below would fail.
    const Picture same = PicEditServices::TurnPictureWithRadian(src, 0.0, true, Color{});
    ASSERT_TRUE(same);
    EXPECT_TRUE(SameBytes(same->Image(), src->Image()));
    EXPECT_EQ(PicEditServices::TurnPictureWithRadian(nullptr, 1.0, true, Color{}), nullptr);
}

TEST(PicEditServicesTest, CancelledTurnGivesNilAndNoMessage) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scoped(prompter);
    // The flag is up before the call, so the outcome doesn't hang on timing between threads.
    std::atomic<bool> cancel{true};
    const Picture src = test::NoisePicture(40, 30, 5);
    EXPECT_EQ(PicEditServices::TurnPictureWithRadian(src, 0.5, true, Color{}, &cancel), nullptr);
    // Nil alone can't tell a cancel from a failure, as both return it; the empty message list is
    // what sets a cancel apart.
    EXPECT_TRUE(prompter->Messages().empty());
}

TEST(PicEditServicesTest, AngleInRadiansUsesPiToTwelveDecimals) {
    EXPECT_EQ(PicEditServices::ChangeAngleToRadian(180), 3.141592653589);
    // The comparison is exact, so the order of the operations counts: multiplying by the angle
    // first and dividing by 180 last gives the same rounding as the expected value. A longer pi
    // would differ from about the thirteenth decimal and fail.
    EXPECT_EQ(PicEditServices::ChangeAngleToRadian(90), 90 * 3.141592653589 / 180);
    EXPECT_EQ(PicEditServices::ChangeAngleToRadian(0), 0.0);
}

// HSV of the formula in double precision, the standard hexcone.
QRgb PlainHsv(QRgb straight, double shift, double sf, double vf) {
    const double r = qRed(straight) / 255.0, g = qGreen(straight) / 255.0, b = qBlue(straight) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    // A grey pixel has no spread between its channels, so its hue stays 0 and the divisions by d
    // are skipped.
    double h = 0;
    if (d > 0) {
        // Between red and blue the quotient is negative, so 6 is added before the remainder: -0.5
        // becomes 5.5, while +0.5 becomes 6.5 and falls back to 0.5.
        if (mx == r) h = std::fmod((g - b) / d + 6.0, 6.0);
        else if (mx == g) h = (b - r) / d + 2.0;
        else h = (r - g) / d + 4.0;
        h /= 6.0;
    }
    // Black has a largest channel of 0; it gets saturation 0 here instead of 0 / 0.
    const double s = mx > 0 ? d / mx : 0, v = mx;
    double h2 = h + shift;
    // Taking off the floor wraps the hue in both directions: 0.1 shifted by -0.45 is -0.35, whose
    // floor is -1, which leaves 0.65.
    h2 -= std::floor(h2);
    const double s2 = std::clamp(s * sf, 0.0, 1.0), v2 = std::clamp(v * vf, 0.0, 1.0);
    const double h6 = h2 * 6.0;
    // The remainder matters when a tiny negative hue rounds up to exactly 1.0 after wrapping: h6
    // is then 6, which would index past the table, and becomes sector 0.
    const int sector = int(h6) % 6;
    const double f = h6 - std::floor(h6);
    const double p = v2 * (1 - s2), q = v2 * (1 - s2 * f), t = v2 * (1 - s2 * (1 - f));
    // One row for each sixth of the hue circle. Pure red shifted by 0.5 has h6 = 3 and f = 0, so p
    // = 0 and q = 1, and row 3 gives (0, 1, 1), which is cyan.
    const double rgb[6][3] = {{v2, t, p}, {q, v2, p}, {p, v2, t}, {p, q, v2}, {t, p, v2}, {v2, p, q}};
    const auto byte = [](double x) { return int(std::lround(x * 255.0)); };
    return qRgb(byte(rgb[sector][0]), byte(rgb[sector][1]), byte(rgb[sector][2]));
}

TEST(PicEditServicesTest, ColourChangesMatchTheFormulaWithinOneStep) {
    struct Row {
        const char* label;
        bool hsv;
        // The three numbers serve both kinds of row: hue shift, saturation factor and value factor
        // for HSV, or the amounts added to red, green and blue.
        float a, b, c;
        // Largest channel difference allowed. Adding whole numbers must match exactly, while HSV
        // goes through fractions and may round one step away from the double-precision reference.
        int tolerance;
    };
    const Row rows[] = {
        {"HSV unchanged", true, 0.0f, 1.0f, 1.0f, 1},
        {"HSV shift up, saturate, darken", true, 0.3f, 1.7f, 0.6f, 1},
        {"HSV shift down, grey, brighten beyond 1", true, -0.45f, 0.0f, 2.0f, 1},
        {"RGB none", false, 0, 0, 0, 0},
        {"RGB mixed", false, 200, -255, 37, 0},
        {"RGB all up", false, 255, 255, 255, 0},
    };
    for (const Row& r : rows) {
        for (const auto& [w, h] : {std::pair{102, 202}, {202, 102}, {142, 142}, {14, 14}, {33, 7}}) {
            const Picture src = test::NoisePicture(w, h, unsigned(w + h), true);
            QImage expected(w, h, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The change applies to the straight colour, so the premultiplied pixel is
                    // divided by its alpha first and multiplied again when stored.
                    const QRgb c = qUnpremultiply(Raw(src->Image(), x, y));
                    // In the "RGB mixed" row a pixel of (100, 100, 100) becomes (255, 0, 137): 300
                    // and -155 are held at the ends of the range, 137 fits.
                    const QRgb changed = r.hsv ? PlainHsv(c, r.a, r.b, r.c)
                                               : qRgb(std::clamp(qRed(c) + int(r.a), 0, 255),
                                                      std::clamp(qGreen(c) + int(r.b), 0, 255),
                                                      std::clamp(qBlue(c) + int(r.c), 0, 255));
                    // Each pixel keeps its alpha.
                    expected.setPixel(x, y, qPremultiply(qRgba(qRed(changed), qGreen(changed), qBlue(changed), qAlpha(c))));
                }
            for (const auto& t : OneThreadAndMany()) {
                SCOPED_TRACE(std::string(r.label) + ", " + t.label + ", " + std::to_string(w) + " x " +
                             std::to_string(h));
                PicEditServicesTestScope scope(t.limits);
                // The colour changes work in place, so each pass needs its own copy; on a shared
                // picture the second thread setting would shift colours that were already shifted.
                const Picture p = PicEditServices::CopyPicture(src, false);
                if (r.hsv) {
                    PicEditServices::ChangeColorHSV(p, r.a, r.b, r.c);
                } else {
                    PicEditServices::ChangeColorRGB(p, int(r.a), int(r.b), int(r.c));
                }
                EXPECT_LE(test::MaxChannelDifference(p->Image(), expected), r.tolerance);
            }
        }
    }
}

TEST(PicEditServicesTest, HsvHalfTurnMakesRedCyanAndColourChangesKeepAlpha) {
    // Half a turn forward and half a turn back land on the same hue, so both signs must give the
    // same colour.
    for (const float shift : {0.5f, -0.5f}) {
        const Picture p = test::PictureOf(1, 1, {qRgb(255, 0, 0)});
        PicEditServices::ChangeColorHSV(p, shift, 1, 1);
        EXPECT_EQ(p->Image().pixel(0, 0), qRgb(0, 255, 255));
    }
    // Hue wraps both ways.
    EXPECT_EQ(PicEditServices::HsvToRgb(1.2f, 1, 1), PicEditServices::HsvToRgb(0.2f, 1, 1));
    // Adding zero to each channel still runs the change on a half-transparent pixel, which shows
    // that alpha isn't reset to 255 on the way.
    const Picture half = test::PictureOf(1, 1, {qRgba(200, 100, 50, 128)});
    PicEditServices::ChangeColorRGB(half, 0, 0, 0);
    EXPECT_EQ(qAlpha(half->Image().pixel(0, 0)), 128);
    PicEditServices::ChangeColorHSV(nullptr, 0.1f, 1, 1); // nothing to do, no failure
    PicEditServices::ChangeColorRGB(nullptr, 1, 1, 1);
}

TEST(PicEditServicesTest, CancelledColourChangeLeavesTheRestUntouched) {
    std::atomic<bool> cancel{true};
    const Picture p = test::NoisePicture(20, 20, 9);
    // A deep copy, so writes into the picture can't reach the reference.
    const QImage before = p->Image().copy();
    PicEditServices::ChangeColorRGB(p, 50, 50, 50, &cancel);
    // With the flag raised before the start, the untouched rest is the entire picture.
    EXPECT_TRUE(SameBytes(p->Image(), before));
}

TEST(PicEditServicesTest, CopyIsIndependentAndKeepsTransparency) {
    const Picture src = test::NoisePicture(57, 31, 11, true);
    for (const auto& t : OneThreadAndMany()) {
        SCOPED_TRACE(t.label);
        PicEditServicesTestScope scope(t.limits);
        const Picture copy = PicEditServices::CopyPicture(src, false);
        ASSERT_TRUE(copy);
        // This compares the two pointers, so handing back the source itself would fail even though
        // its bytes match.
        EXPECT_NE(copy, src);
        EXPECT_TRUE(SameBytes(copy->Image(), src->Image()));
        copy->Image().fill(Qt::black);
        // If both pictures shared their pixels, the black fill would show in the source too and
        // these two values would be equal.
        EXPECT_NE(src->Image().pixel(0, 0), copy->Image().pixel(0, 0));
    }
    EXPECT_EQ(PicEditServices::CopyPicture(nullptr, true), nullptr);
}

TEST(PicEditServicesTest, FailureShowsAMessageOnTheMainThreadOnlyAndLogsOnWorkers) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    // The test keeps its own pointer to the prompter, so it can read the messages while the
    // prompter is installed.
    ModMessage::ScopedPrompter scoped(prompter);
    // A turn whose enlarged result is beyond what a picture may be.
    const Picture thin = PictureObject::FromImage(QImage(1 << 19, 1, QImage::Format_ARGB32_Premultiplied));
    ASSERT_TRUE(thin);
    // Starts out as a real picture, so the nil found later must have been written by the worker.
    Picture onWorker = thin;
    // Joining first makes the worker's result and any message it caused visible to the checks
    // below. At 1 radian the 524288-pixel line would need about 283,000 by 441,000 pixels.
    std::thread([&] { onWorker = PicEditServices::TurnPictureWithRadian(thin, 1.0, true, Color{}); }).join();
    EXPECT_EQ(onWorker, nullptr);
    EXPECT_TRUE(prompter->Messages().empty());
    EXPECT_EQ(PicEditServices::TurnPictureWithRadian(thin, 1.0, true, Color{}), nullptr);
    // Exactly one message, from the main-thread call alone. The assert also guards the index on
    // the next line.
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].message, MC::FillMsg(MC::Msg_Fail(), MC::Act_TurnImg()));
}

TEST(PicEditServicesTest, PaintPictureFitsWithoutEnlarging) {
    QImage canvas(300, 300, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    // This one-pixel picture only goes to calls that must draw nothing.
    const Picture pic = test::PictureOf(1, 1, {qRgb(255, 0, 0)});
    QImage red(100, 50, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    const Picture big = PictureObject::FromImage(red);
    {
        // The painter lives in its own block so that it has ended before the canvas pixels are
        // read.
        QPainter p(&canvas);
        PicEditServices::PaintPicture(&p, big, 1.0);
    }
    // A 100 x 50 picture on a 300 x 300 canvas starts at (300 - 100) / 2 = 100 and (300 - 50) / 2
    // = 125, so it covers columns 100 to 199 and rows 125 to 174. The five points sit just inside
    // and just outside those edges.
    EXPECT_EQ(canvas.pixelColor(100, 125), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(199, 174), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(99, 125), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(100, 124), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(200, 175), QColor(Qt::white));
    PicEditServices::PaintPicture(nullptr, pic, 1.0);
    // Declared after the canvas and so destroyed before it, since a painter must not outlive the
    // device it draws on.
    QPainter p(&canvas);
    PicEditServices::PaintPicture(&p, pic, 0.0); // draws nothing
    PicEditServices::PaintPicture(&p, nullptr, 1.0);
}

} // namespace
} // namespace kavio
