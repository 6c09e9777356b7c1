// The mod, page-curl and flash transitions: the input at time 0 and the
// target at 1 byte for byte, a frame between unlike both, the same bytes on
// one thread and on many, Core Image's input keys and defaults, and what
// each kernel's definition says a frame between shows.
#include "CIFilterChecks.h"

#include "platform/imaging/CoreImageFilter.h"
#include "platform/imaging/PixelPool.h"

#include <QtCore/QMap>
#include <gtest/gtest.h>
#include <cmath>

using namespace kavio;
using namespace kavio::CocoaLibMod;

namespace {

using CITransitionsTestNumbers = QMap<QString, double>;
using imaging::PixelPool;

const QStringList kNames{QStringLiteral("CIModTransition"), QStringLiteral("CIPageCurlTransition"),
                         QStringLiteral("CIFlashTransition")};

struct Frame {
    QImage image;
    QRect extent;
    // Pixel (x, y) by Core Image place (y upwards).
    QRgb At(int x, int y) const { return image.pixel(x - extent.x(), extent.y() + extent.height() - 1 - y); }
};

// The transition's frame between a and b, with the numbers and the centre
// (when given) set; the effect's extent is the pictures' own.
Frame Render(const QString& name, const QImage& a, const QImage& b, const CITransitionsTestNumbers& numbers,
             const QPointF* centre = nullptr) {
    const CIFilterRef f = CIFilter::filterWithName(name);
    f->setValueForKey(CIImage::imageWithCGImage(a), QStringLiteral("inputImage"));
    f->setValueForKey(CIImage::imageWithCGImage(b), QStringLiteral("inputTargetImage"));
    if (f->inputKeys().contains(QStringLiteral("inputExtent")))
        f->setValueForKey(CIVector::vectorWithXYZW(0, 0, float(a.width()), float(a.height())), QStringLiteral("inputExtent"));
    for (auto it = numbers.begin(); it != numbers.end(); ++it) f->setValueForKey(it.value(), it.key());
    if (centre && f->inputKeys().contains(QStringLiteral("inputCenter")))
        f->setValueForKey(CIVector::vectorWithXY(float(centre->x()), float(centre->y())), QStringLiteral("inputCenter"));
    const CIImageRef out = f->outputImage();
    if (!out) return {};
    return {CIContext::context()->createCGImageFromRect(out, out->extent()), CIImage::IntegralRect(out->extent())};
}

// The inputs each transition is tried with: small holes and curls, so that a
// 64 × 48 picture shows several of them.
CITransitionsTestNumbers Shape(const QString& name) {
    if (name == QLatin1String("CIModTransition")) return {{"inputRadius", 6}, {"inputCompression", 10}};
    if (name == QLatin1String("CIPageCurlTransition")) return {{"inputRadius", 5}, {"inputAngle", 0.7}};
    return {};
}

CITransitionsTestNumbers CITransitionsTestAt(const QString& name, double t) {
    CITransitionsTestNumbers n = Shape(name);
    n.insert(QStringLiteral("inputTime"), t);
    return n;
}

// The share of pixels equal to those of the image.
double SameShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 0;
    int same = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) same += a.pixel(x, y) == b.pixel(x, y);
    return double(same) / double(a.width() * a.height());
}

struct Pictures {
    QImage a = test::NoisyImage(64, 48, 71);
    QImage b = test::NoisyImage(64, 48, 73);
    QPointF centre{32, 24};
};

} // namespace

TEST(CITransitionsTest, EachIsTheInputAtZeroTheTargetAtOneAndNeitherBetween) {
    const Pictures p;
    for (const QString& name : kNames) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(Render(name, p.a, p.b, CITransitionsTestAt(name, 0), &p.centre).image, p.a);
        EXPECT_EQ(Render(name, p.a, p.b, CITransitionsTestAt(name, 1), &p.centre).image, p.b);
        // Times past the ends are limited.
        EXPECT_EQ(Render(name, p.a, p.b, CITransitionsTestAt(name, -2), &p.centre).image, p.a);
        EXPECT_EQ(Render(name, p.a, p.b, CITransitionsTestAt(name, 7), &p.centre).image, p.b);
        for (const double t : {0.3, 0.5, 0.9}) {
            const Frame mid = Render(name, p.a, p.b, CITransitionsTestAt(name, t), &p.centre);
            ASSERT_EQ(mid.extent, QRect(0, 0, 64, 48)) << t;
            // Near the ends only a little may have changed yet.
            const double limit = t == 0.5 ? 0.95 : 0.995;
            EXPECT_LT(SameShare(mid.image, p.a), limit) << t;
            EXPECT_LT(SameShare(mid.image, p.b), limit) << t;
        }
        // Without both pictures there is nothing to show.
        const CIFilterRef f = CIFilter::filterWithName(name);
        f->setValueForKey(CIImage::imageWithCGImage(p.a), QStringLiteral("inputImage"));
        EXPECT_EQ(f->outputImage(), nullptr);
    }
}

TEST(CITransitionsTest, FramesAreTheSameOnOneThreadAndOnMany) {
    // Large enough that the pool cuts it into tiles of single rows. The
    // flash's centre on a pixel's corner, its centre and neither: a tile that
    // holds rows mirrored about it works them out together.
    const QImage a = test::NoisyImage(160, 120, 5), b = test::NoisyImage(160, 120, 6);
    for (const QPointF centre : {QPointF(70, 40), QPointF(70.5, 40.5), QPointF(70.25, 40.75)}) {
        for (const QString& name : kNames) {
            for (const double t : {0.2, 0.55, 0.95}) {
                QImage one, many;
                {
                    PixelPool::ScopedLimits scope(PixelPool::Limits{1, 0, 0});
                    one = Render(name, a, b, CITransitionsTestAt(name, t), &centre).image;
                }
                {
                    PixelPool::ScopedLimits scope(PixelPool::Limits{8, 0, 1});
                    many = Render(name, a, b, CITransitionsTestAt(name, t), &centre).image;
                }
                EXPECT_FALSE(one.isNull());
                EXPECT_EQ(one, many) << name.toStdString() << " at " << t << ", centre " << centre.x() << "," << centre.y();
            }
        }
    }
}

TEST(CITransitionsTest, PageCurlAtAngleZeroIsThePagePlaceByPlace) {
    // Angle 0 plans a tile's columns once; an angle too small to turn the
    // page (its sine is not 0, its cosine is 1) takes each place on its own.
    // Both must give the same pixels, with the page's back and the cylinder
    // in view, with and without a picture for the back, over a field larger
    // than the pictures.
    const QImage a = test::NoisyImage(90, 40, 11), b = test::NoisyImage(90, 40, 12);
    for (const bool backside : {false, true}) {
        for (const double t : {0.1, 0.4, 0.6, 0.9}) {
            auto render = [&](double angle) {
                const CIFilterRef f = CIFilter::filterWithName(QStringLiteral("CIPageCurlTransition"));
                f->setValueForKey(CIImage::imageWithCGImage(a), QStringLiteral("inputImage"));
                f->setValueForKey(CIImage::imageWithCGImage(b), QStringLiteral("inputTargetImage"));
                if (backside)
                    f->setValueForKey(CIImage::imageWithCGImage(test::NoisyImage(90, 40, 13)), QStringLiteral("inputBacksideImage"));
                f->setValueForKey(CIVector::vectorWithXYZW(-5, 3, 100, 30), QStringLiteral("inputExtent"));
                f->setValueForKey(t, QStringLiteral("inputTime"));
                f->setValueForKey(angle, QStringLiteral("inputAngle"));
                f->setValueForKey(12.0, QStringLiteral("inputRadius"));
                const CIImageRef out = f->outputImage();
                return CIContext::context()->createCGImageFromRect(out, out->extent());
            };
            const QImage planned = render(0);
            EXPECT_EQ(planned, render(1e-300)) << "t " << t << (backside ? ", backside" : "");
            EXPECT_NE(planned, a) << t;
        }
    }
}

TEST(CITransitionsTest, InputsAreCoreImagesKeysWithTheirDefaults) {
    struct Expected {
        const char* filter;
        const char* key;
        CIValue value;
    };
    const std::vector<Expected> rows = {
        {"CIModTransition", "inputCenter", CIVector::vectorWithXY(150, 150)},
        {"CIModTransition", "inputTime", 0.0},
        {"CIModTransition", "inputAngle", 2.0},
        {"CIModTransition", "inputRadius", 150.0},
        {"CIModTransition", "inputCompression", 300.0},
        {"CIPageCurlTransition", "inputExtent", CIVector::vectorWithXYZW(0, 0, 300, 300)},
        {"CIPageCurlTransition", "inputTime", 0.0},
        {"CIPageCurlTransition", "inputAngle", 0.0},
        {"CIPageCurlTransition", "inputRadius", 100.0},
        {"CIFlashTransition", "inputCenter", CIVector::vectorWithXY(150, 150)},
        {"CIFlashTransition", "inputExtent", CIVector::vectorWithXYZW(0, 0, 300, 300)},
        {"CIFlashTransition", "inputColor", CIColor::colorWithRedGreenBlue(1, 0.8f, 0.6f)},
        {"CIFlashTransition", "inputTime", 0.0},
        {"CIFlashTransition", "inputMaxStriationRadius", 2.58},
        {"CIFlashTransition", "inputStriationStrength", 0.5},
        {"CIFlashTransition", "inputStriationContrast", 1.375},
        {"CIFlashTransition", "inputFadeThreshold", 0.85},
    };
    for (const Expected& e : rows) {
        SCOPED_TRACE(std::string(e.filter) + "." + e.key);
        const CIValue v = CIFilter::filterWithName(QString::fromLatin1(e.filter))->valueForKey(QString::fromLatin1(e.key));
        ASSERT_EQ(v.kind(), e.value.kind());
        switch (v.kind()) {
        case CIValue::Kind::Number: EXPECT_DOUBLE_EQ(v.AsNumber().doubleValue(), e.value.AsNumber().doubleValue()); break;
        case CIValue::Kind::Vector: EXPECT_EQ(v.AsVector(), e.value.AsVector()); break;
        case CIValue::Kind::Color: EXPECT_EQ(v.AsColor(), e.value.AsColor()); break;
        default: ADD_FAILURE() << "unexpected kind";
        }
    }
    for (const char* image : {"inputBacksideImage", "inputShadingImage"})
        EXPECT_TRUE(CIFilter::filterWithName(QStringLiteral("CIPageCurlTransition"))->inputKeys().contains(QString::fromLatin1(image)));
}

TEST(CITransitionsTest, ModHolesShowTheTargetAndOnlyOpenWider) {
    // Every pixel of a frame is the input, the target or a mix of the two at
    // its place; the share of the target only grows with the time.
    const Pictures p;
    const QString name = QStringLiteral("CIModTransition");
    double last = -1;
    for (const double t : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        const Frame f = Render(name, p.a, p.b, CITransitionsTestAt(name, t), &p.centre);
        int between = 0, target = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const QRgb o = f.image.pixel(x, y), s = p.a.pixel(x, y), d = p.b.pixel(x, y);
                target += o == d;
                bool inside = true;
                for (int c = 0; c < 32; c += 8) {
                    const int lo = std::min((s >> c) & 0xff, (d >> c) & 0xff), hi = std::max((s >> c) & 0xff, (d >> c) & 0xff);
                    const int v = int((o >> c) & 0xff);
                    inside = inside && v >= lo - 1 && v <= hi + 1;
                }
                between += inside;
            }
        EXPECT_EQ(between, 64 * 48) << t;
        const double share = target / double(64 * 48);
        EXPECT_GT(share, last) << t;
        last = share;
    }
}

TEST(CITransitionsTest, PageCurlUncoversTheTargetFromTheSideItsAngleFaces) {
    // Angle 0: lifted from the right. Half way, the right edge shows the
    // target, the left edge still the input, and the page's lightened back
    // lies between.
    const QImage a = test::FilledImage(80, 20, qRgb(0, 0, 200)), b = test::FilledImage(80, 20, qRgb(0, 150, 0));
    const QString name = QStringLiteral("CIPageCurlTransition");
    const Frame f = Render(name, a, b, {{"inputTime", 0.5}, {"inputRadius", 4}});
    EXPECT_EQ(f.At(79, 10), qRgb(0, 150, 0));
    EXPECT_EQ(f.At(0, 10), qRgb(0, 0, 200));
    bool back = false;
    for (int x = 0; x < 80; ++x) back = back || qRed(f.At(x, 10)) > 150; // the blue page 70% towards white
    EXPECT_TRUE(back);
    // Angle π: lifted from the left.
    const Frame g = Render(name, a, b, {{"inputTime", 0.5}, {"inputRadius", 4}, {"inputAngle", 3.14159265}});
    EXPECT_EQ(g.At(0, 10), qRgb(0, 150, 0));
    EXPECT_EQ(g.At(79, 10), qRgb(0, 0, 200));
}

TEST(CITransitionsTest, FlashRimIsAMixOfTheInputAndTheColour) {
    // Over a black input every pixel of the growing flash is the colour
    // weighed by its cover: red at least green at least blue (within
    // rounding), none past the colour. Just inside the core's soft rim a
    // ray's cover must not pass 1 (a weight past 256 wrapped the mix into
    // stray colours there).
    const QImage a = test::FilledImage(100, 60, qRgb(0, 0, 0)), b = test::FilledImage(100, 60, qRgb(0, 0, 255));
    const QPointF centre(43.3, 27.8);
    for (const double t : {0.05, 0.1, 0.17, 0.25, 0.4}) {
        const Frame frame = Render(QStringLiteral("CIFlashTransition"), a, b, {{"inputTime", t}}, &centre);
        int stray = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x) {
                const QRgb p = frame.At(x, y);
                if (qRed(p) + 1 < qGreen(p) || qGreen(p) + 1 < qBlue(p) || qGreen(p) > 204 || qBlue(p) > 153) ++stray;
            }
        EXPECT_EQ(stray, 0) << t;
    }
}

TEST(CITransitionsTest, FlashGrowsFromItsCentreThenFadesIntoTheTarget) {
    const QImage a = test::FilledImage(100, 60, qRgb(0, 0, 0)), b = test::FilledImage(100, 60, qRgb(0, 0, 255));
    const QString name = QStringLiteral("CIFlashTransition");
    const QPointF centre(20, 40);
    const QRgb flash = qRgb(255, 204, 153); // (1, 0.8, 0.6)
    // Early: the colour at the centre, the input far away.
    const Frame early = Render(name, a, b, {{"inputTime", 0.1}}, &centre);
    EXPECT_TRUE(test::NearPixel(early.At(20, 40), flash, 1));
    EXPECT_EQ(early.At(99, 0), qRgb(0, 0, 0));
    // At the fade threshold the flash covers the whole picture.
    const Frame full = Render(name, a, b, {{"inputTime", 0.8499}}, &centre);
    EXPECT_TRUE(test::NearPixel(full.At(99, 0), flash, 2));
    EXPECT_TRUE(test::NearPixel(full.At(0, 59), flash, 2));
    // Half way through the fade: half the colour, half the target, everywhere.
    const Frame fading = Render(name, a, b, {{"inputTime", 0.925}}, &centre);
    for (const QPoint at : {QPoint(0, 0), QPoint(50, 30), QPoint(99, 59)})
        EXPECT_TRUE(test::NearPixel(fading.At(at.x(), at.y()), qRgb(128, 102, 204), 1)) << at.x() << "," << at.y();
}
