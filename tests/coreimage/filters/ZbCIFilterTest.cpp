// The filter binding: recorded inputs and the archive, relative and absolute
// points, the point record byte for byte, outputs and their bounds.
#include "FilterFixtures.h"

#include "core/archive/DictionaryServices.h"
#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/GeometryFilters.h"
#include "platform/cocoa/ZbCocoaUtil.h"
#include "platform/imaging/CoreImage.h"
#include "runtime/RuntimeException.h"
#include "support/DevLogCapture.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace kavio;
using namespace kavio::ZbCoreImage;
using namespace kavio::CocoaLibMod;

namespace {

const QString kCenter = QStringLiteral("inputCenter");
const QString kRadius = QStringLiteral("inputRadius");

// Reads the point held by the Core Image filter itself, not the recorded one, so a relative point
// shows up here as the absolute position worked out for it. The filter must be bound, since
// GetCIFilter is dereferenced.
QPointF CenterGiven(const ZbCIFilter& f) { return f.GetCIFilter()->valueForKey(kCenter).AsVector().ToPoint(); }

CIImageRef Image(int w, int h) { return CIImage::ImageWithZbPicture(test::SolidPicture(w, h, Qt::gray)); }

// Keeps the dictionary's order and any repeats. Comparing with a QStringList therefore checks the
// order of the entries too, and count() can show that a key occurs once.
QStringList ZbCIFilterTestKeys(const DictionaryRef& d) {
    QStringList keys;
    for (const Variant& k : d->Keys()) keys << k.StringValue();
    return keys;
}

// Decodes the archive bytes rather than asking for GetSettings, so the tests see what was really
// written.
DictionaryRef ZbCIFilterTestArchiveOf(const ZbCIFilter& f) { return DictionaryServices::Dictionary_InitDictWithArchive(f.Archive()); }

} // namespace

TEST(ZbCIFilterTest, RelativePointsFollowTheInputAndAbsoluteOnesStay) {
    test::ScopedCenterFilter registered;
    const ZbCIFilterRef f = test::Bound(test::ScopedCenterFilter::kName);

    // Set before any input: (0, 0), corrected at the first output after one.
    f->SetValueForKey(std::make_shared<PointVector>(0.5f, 0.5f, true), kCenter);
    EXPECT_EQ(CenterGiven(*f), QPointF(0, 0));
    f->SetInputCIImage(Image(640, 480));
    f->GetOutputCIImage();
    // Half of 640 by 480.
    EXPECT_EQ(CenterGiven(*f), QPointF(320, 240));
    // The fraction survives the first correction: 0.5 of 100 by 50 gives (50, 25). Had (320, 240)
    // replaced the recorded point, a second image could not move it.
    f->SetInputCIImage(Image(100, 50));
    f->GetOutputCIImage();
    EXPECT_EQ(CenterGiven(*f), QPointF(50, 25));

    // The extent's origin is not added.
    f->SetInputCIImage(CIImage::imageWithTileRenderer(QRectF(-10, -10, 100, 100), [](const QRect&, QImage&) {}));
    f->GetOutputCIImage();
    // 0.5 * 100 is 50 on both axes; adding the origin of -10 would give 40.
    EXPECT_EQ(CenterGiven(*f), QPointF(50, 50));

    // The recorded point is the object itself: a later change shows.
    const auto same = f->GetSettings()->Value(kCenter).ObjectAs<PointVector>();
    ASSERT_TRUE(same);
    same->x = 0.1f;
    f->GetOutputCIImage();
    // The expected x repeats the rounding: 0.1f is widened to double, multiplied by the width of
    // 100, then narrowed to float, which gives 10. The y fraction was not touched and stays at 50.
    EXPECT_EQ(CenterGiven(*f), QPointF(double(float(double(0.1f) * 100.0)), 50));

    // Replaces the recorded relative point, so the new image size no longer matters. Both
    // coordinates are exact in binary, so no rounding enters the comparison.
    f->SetValueForKey(std::make_shared<PointVector>(12.5f, 7.25f, false), kCenter);
    f->SetInputCIImage(Image(640, 480));
    f->GetOutputCIImage();
    EXPECT_EQ(CenterGiven(*f), QPointF(12.5, 7.25));
}

TEST(ZbCIFilterTest, RecordedInputsMakeTheArchive) {
    test::ScopedCenterFilter registered;
    const ZbCIFilterRef f = test::Bound(test::ScopedCenterFilter::kName);
    // Freshly bound: exactly the class entry and the two names.
    EXPECT_EQ(ZbCIFilterTestKeys(ZbCIFilterTestArchiveOf(*f)), (QStringList{"class:ZbCoreImage.ZbCIFilter", "FilterName", "DisplayName"}));

    f->SetValueForKey(3.0, QString()); // an empty key changes nothing
    // Still the class entry and the two names.
    EXPECT_EQ(ZbCIFilterTestKeys(ZbCIFilterTestArchiveOf(*f)).size(), 3);
    f->SetValueForKey(4.0, kRadius);
    f->SetValueForKey(9.0, kRadius);
    const DictionaryRef d = ZbCIFilterTestArchiveOf(*f);
    EXPECT_EQ(ZbCIFilterTestKeys(d).count(kRadius), 1);
    // The value must come back as a double; a whole number such as 9.0 must not turn into an
    // integer on the way through the archive.
    EXPECT_EQ(d->Value(kRadius).VarType(), Variant::TypeDouble);
    EXPECT_EQ(d->Value(kRadius).DoubleValue(), 9.0);

    // SetDefaults resets Core Image's inputs, not the record; restoring sets
    // the recorded inputs again.
    const QByteArray before = f->Archive();
    f->SetDefaults();
    // From here the two sides differ: Core Image holds the default of 10 while the record still
    // says 9. The restored filter below must show 9, which proves that it was set from the record.
    EXPECT_EQ(f->GetCIFilter()->valueForKey(kRadius).AsNumber().doubleValue(), 10.0);
    EXPECT_EQ(f->Archive(), before);
    const ZbCIFilterRef back = test::Rebuilt(*f);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetCIFilter()->valueForKey(kRadius).AsNumber().doubleValue(), 9.0);
    EXPECT_EQ(back->Archive(), before);
}

TEST(ZbCIFilterTest, ArchivesOfOtherClassesEmptyOrBrokenOnesAreRefused) {
    ZbCIExposureAdjust exposure;
    exposure.inputEV(1.5f);
    ZbCIGammaAdjust gamma;
    gamma.inputPower(2.0f);
    const QByteArray gammaArchive = gamma.Archive();

    // An archive of another class is passed over without raising, and the filter keeps its binding
    // and its record.
    gamma.InitWithArchive(exposure.Archive());
    EXPECT_EQ(gamma.Archive(), gammaArchive);
    EXPECT_EQ(gamma.GetFilterName(), QStringLiteral("CIGammaAdjust"));
    ZbCIFilter plain;
    // The class must match exactly: even the plain base class does not take an archive written by
    // a derived filter, and it stays unbound.
    plain.InitWithArchive(exposure.Archive());
    EXPECT_FALSE(plain.GetCIFilter());
    gamma.InitWithArchive(QByteArray());
    EXPECT_EQ(gamma.Archive(), gammaArchive);

    // The right class without "FilterName" raises before anything changes.
    const DictionaryRef noName = DictionaryServices::CreateSignedDict(gamma);
    noName->SetValue(QStringLiteral("DisplayName"), QStringLiteral("x"));
    EXPECT_THROW(gamma.InitWithArchive(DictionaryServices::Dictionary_Description(noName)), KeyNotFoundException);
    EXPECT_EQ(gamma.Archive(), gammaArchive);

    // A name Core Image lacks: the Cocoa error; the binding stays.
    EXPECT_THROW(gamma.InitWithFilterName(QStringLiteral("CINoSuchFilter"), QStringLiteral("x")),
                 ZbCocoaUtil::CocoaException);
    // The name is already the new one when Core Image refuses it, so after the exception
    // GetFilterName differs from the name of the filter still bound. The archive keeps the old
    // name.
    EXPECT_EQ(gamma.GetFilterName(), QStringLiteral("CINoSuchFilter"));
    EXPECT_EQ(gamma.GetCIFilter()->name(), QStringLiteral("CIGammaAdjust"));
    EXPECT_EQ(gamma.Archive(), gammaArchive);
}

TEST(ZbCIFilterTest, RestoreSkipsInputsTheFilterRefusesAndShortPointRecords) {
    test::ScopedCenterFilter registered;
    test::DevLogCapture log;
    const ZbCIFilterRef f = test::Bound(test::ScopedCenterFilter::kName);
    const DictionaryRef d = DictionaryServices::Dictionary_InitDictWithArchive(f->Archive());
    // Three kinds of refusal follow: a key the filter does not have, a text for a number, and a
    // type without a setter. Each must be skipped without ending the restore.
    d->SetValue(QStringLiteral("inputNoSuchKey"), 1.0);
    d->SetValue(kRadius, QStringLiteral("not a number"));
    d->SetValue(QStringLiteral("inputCount"), int64_t(3)); // an Integer: no setter takes it
    // A point record of 16 bytes inside an otherwise sound archive.
    QByteArray archive = DictionaryServices::Dictionary_Description(d);
    const DictionaryRef withPoint = DictionaryServices::Dictionary_InitDictWithArchive(archive);
    withPoint->SetValue(kCenter, Variant(std::make_shared<PointVector>(1, 2, false)));
    archive = DictionaryServices::Dictionary_Description(withPoint);
    // The same point archived alone gives the bytes to search for: x in bytes 0 to 7, y in 8 to 15
    // and the relative flag in byte 16.
    const QByteArray record = PointVector(1, 2, false).Archive();
    const int at = int(archive.indexOf(record));
    ASSERT_GT(at, 0);
    // Shorten the record by one byte and every length around it.
    archive.remove(at + 16, 1);
    // Lowers a four-byte length, stored in the machine's byte order, by one. memcpy is used
    // because the offset need not be aligned.
    auto shrink = [&](int offset) {
        uint32_t n = 0;
        std::memcpy(&n, archive.constData() + offset, 4);
        --n;
        std::memcpy(archive.data() + offset, &n, 4);
    };
    shrink(0);                                            // the dictionary record
    // Searches backwards from the point for the nearest type name; the length to correct starts 6
    // bytes before it. The removed byte lay behind this position, so the offset is still right.
    shrink(int(archive.lastIndexOf("ZbCoreImage.PointVector:", at)) - 6); // the object record

    const ZbCIFilterRef back = test::Bound(test::ScopedCenterFilter::kName);
    back->InitWithArchive(archive);
    EXPECT_EQ(ZbCIFilterTestKeys(back->GetSettings()), (QStringList{"class:ZbCoreImage.ZbCIFilter", "FilterName", "DisplayName"}));
    // The refused point never reached Core Image, or this would be (1, 2); the centre is still the
    // one the filter had when bound.
    EXPECT_EQ(CenterGiven(*back), QPointF(150, 150));
    const auto count = [&](const char* sender) { return log.Rows().filter(QString::fromLatin1(sender)).size(); };
    // Rows can arrive after the call that logged them, so the count is polled.
    EXPECT_TRUE(test::WaitUntil([&] { return count("ZbCoreImage.ZbCIFilter.InitWithArchive|") >= 2; }))
        << log.Rows().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count("ZbCoreImage.PointVector.InitWithArchive|"), 1);
}

TEST(ZbCIFilterTest, PointRecordByteForByteInBothOrders) {
    sPointVector r;
    r.x = 1.0;
    r.y = 2.0;
    // False writes each double with its most significant byte first, true with the least
    // significant first. The flag is a single byte at the end, the same in both orders.
    EXPECT_EQ(test::Hex(r.StringValue(false)),
              QStringLiteral("3F F0 00 00 00 00 00 00 40 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(test::Hex(r.StringValue(true)), QStringLiteral("00 00 00 00 00 00 F0 3F 00 00 00 00 00 00 00 40 00"));
    sPointVector swapped = r;
    swapped.EndianSwap();
    EXPECT_EQ(swapped.StringValue(true), r.StringValue(false));

    sPointVector read;
    ASSERT_TRUE(read.SetStringValue(r.StringValue(false), false));
    EXPECT_EQ(read.x, 1.0);
    EXPECT_EQ(read.y, 2.0);
    // Only exactly 17 bytes are accepted. These buffers hold zeros, so x still being 1.0 below
    // shows that a refused record overwrites nothing.
    EXPECT_FALSE(read.SetStringValue(QByteArray(16, '\0'), true));
    EXPECT_FALSE(read.SetStringValue(QByteArray(18, '\0'), true));
    EXPECT_EQ(read.x, 1.0);
    ASSERT_TRUE(read.SetStringValue(QByteArray(16, '\0') + char(7), true));
    // The flag byte is kept as read, not reduced to 0 or 1.
    EXPECT_EQ(read.relative, 7);

    const PointVector p(0.1f, 0.2f, true);
    const QByteArray archive = p.Archive();
    ASSERT_EQ(archive.size(), 17);
    EXPECT_EQ(archive.at(16), 1);
    PointVector back;
    back.InitWithArchive(archive);
    // The floats are stored as doubles, which hold every float exactly, so plain equality is right
    // after narrowing back.
    EXPECT_EQ(back.x, 0.1f);
    EXPECT_EQ(back.y, 0.2f);
    EXPECT_TRUE(back.IsRelative);
    back.InitWithArchive(archive.left(16));
    EXPECT_TRUE(back.WasRefused());
    EXPECT_EQ(back.x, 0.1f);
}

TEST(ZbCIFilterTest, UnboundFilterRaisesAndGivesNoPicture) {
    ZbCIFilter f;
    EXPECT_THROW(f.SetValueForKey(1.0, kRadius), NilObjectException);
    EXPECT_THROW(f.SetValueForKey(QStringLiteral("x"), kRadius), NilObjectException);
    EXPECT_THROW(f.SetValueForKey(Color{1, 2, 3, 255}, kRadius), NilObjectException);
    EXPECT_THROW(f.SetValueForKey(std::make_shared<PointVector>(), kCenter), NilObjectException);
    EXPECT_THROW(f.SetDefaults(), NilObjectException);
    EXPECT_THROW(f.SetInputCIImage(Image(2, 2)), NilObjectException);
    EXPECT_THROW(f.GetOutputCIImage(), NilObjectException);
    // The failed calls above must leave no trace: an input is not recorded when there is no filter
    // to take it.
    EXPECT_EQ(ZbCIFilterTestKeys(f.GetSettings()), QStringList{"class:ZbCoreImage.ZbCIFilter"});
    // Asking for a picture gives null where GetOutputCIImage raises.
    EXPECT_FALSE(f.GetOutputPicture());
    f.SetInputPicture(nullptr); // nothing
    ZbCIGammaAdjust bound;
    // A null image raises even on a bound filter, unlike a null picture, which is ignored.
    EXPECT_THROW(bound.SetInputCIImage(nullptr), NilObjectException);
    EXPECT_FALSE(bound.GetOutputCIImage()); // no input: no output
}

TEST(ZbCIFilterTest, OutputPicturesAndDrawingKeepToTheExtent) {
    struct Case {
        const char* label;
        QRectF extent;
        QSize picture; // empty: none
    };
    const Case cases[] = {
        {"fractions cut off", QRectF(0, 0, 300.7, 200.2), QSize(300, 200)},
        {"too wide", QRectF(0, 0, 32001, 2), QSize()},
        {"half a pixel", QRectF(0, 0, 0.5, 10), QSize()},
    };
    for (const Case& c : cases) {
        CIFilterDefinition d;
        d.name = QStringLiteral("KVTestExtent");
        d.inputs = {{QStringLiteral("inputImage"), CIValue::Kind::Image, CIValue()}};
        // Copied into both lambdas, because the tile renderer may run after the output function
        // has returned.
        const QRectF extent = c.extent;
        d.output = [extent](const CIFilterArguments&) {
            return CIImage::imageWithTileRenderer(extent, [](const QRect&, QImage& into) { into.fill(qRgb(255, 0, 0)); });
        };
        CIFilterRegistry::Register(std::move(d));
        const ZbCIFilterRef f = test::Bound(QStringLiteral("KVTestExtent"));
        const Picture p = f->GetOutputPicture();
        // A missing picture counts as QSize(), the value the table uses for none.
        EXPECT_EQ(p ? p->Image().size() : QSize(), c.picture) << c.label;
        if (p) {
            EXPECT_EQ(p->HorizontalResolution(), 72.0);
            EXPECT_EQ(p->Image().pixel(0, 0), qRgb(255, 0, 0));
            // The last whole pixel of 300 by 200; the cut-off fractions must not leave a blended
            // edge here.
            EXPECT_EQ(p->Image().pixel(299, 199), qRgb(255, 0, 0));
        }
        QImage target(4, 4, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished before the target's
            // pixels are read.
            QPainter painter(&target);
            f->PlotOutputAtPoint(CIContext::contextWithCGContext(&painter), 0, 0);
        }
        // Row 3 is the bottom one, where an image drawn at (0, 0) from the lower left begins. The
        // 32001 by 2 output would cover it if drawn, so white shows that an extent without a
        // picture is not drawn either.
        EXPECT_EQ(target.pixel(0, 3), c.picture.isEmpty() ? qRgb(255, 255, 255) : qRgb(255, 0, 0)) << c.label;
        // The next case registers the same name with another extent.
        CIFilterRegistry::Unregister(QStringLiteral("KVTestExtent"));
    }
}
