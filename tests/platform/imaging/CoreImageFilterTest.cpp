// The filter registry: known and unknown names, typed inputs with defaults,
// and outputs made from the inputs of the moment.
#include "platform/cocoa/ZbCocoaUtil.h"
#include "platform/imaging/CoreImageFilter.h"
#include "runtime/RuntimeException.h"

#include <gtest/gtest.h>

using namespace kavio;
using namespace kavio::CocoaLibMod;

namespace {

// Several tests register this same name, so each must drop it again before the next one starts;
// ScopedFilter sees to that.
const QString kTint = QStringLiteral("KVTestTint");

// A filter that covers its input's extent, moved by inputOffset, with
// inputColor at inputAmount opacity.
CIFilterDefinition TintDefinition(const QString& name = kTint) {
    CIFilterDefinition d;
    d.name = name;
    d.categories = {QStringLiteral("KVCategoryTest"), QStringLiteral("CICategoryColorEffect")};
    // One input for each of six kinds, in the order that inputKeys must report. Tests reach inputs
    // 1 and 2 by index to spoil them, so moving entries here changes what those cases check.
    d.inputs = {
        {QStringLiteral("inputImage"), CIValue::Kind::Image, CIValue()},
        {QStringLiteral("inputColor"), CIValue::Kind::Color, CIColor::colorWithRedGreenBlue(1, 0, 0)},
        {QStringLiteral("inputAmount"), CIValue::Kind::Number, 0.5},
        {QStringLiteral("inputOffset"), CIValue::Kind::Vector, CIVector::vectorWithXY(0, 0)},
        {QStringLiteral("inputTransform"), CIValue::Kind::Transform, NSAffinTransform::transform()},
        {QStringLiteral("inputLabel"), CIValue::Kind::String, NSString::stringWithString(QStringLiteral("tint"))},
    };
    // The function runs when an output is asked for and reads the arguments at that point. Without
    // an input image it returns null before it looks at the other inputs, so a missing colour goes
    // unnoticed until an image is set.
    d.output = [](const CIFilterArguments& a) -> CIImageRef {
        const CIImageRef input = a.Image(QStringLiteral("inputImage"));
        if (!input) return nullptr;
        QColor color = a.Color(QStringLiteral("inputColor")).ToQColor();
        color.setAlphaF(float(a.Number(QStringLiteral("inputAmount"))));
        const QRectF extent = input->extent().translated(a.Vector(QStringLiteral("inputOffset")).ToPoint());
        // Colour and extent are captured by value. The image may be rendered long after the
        // filter's inputs have changed, and it must still show what they were when it was made.
        return CIImage::imageWithRenderer(extent, [color, extent](const QRect& region) {
            QImage out(region.size(), QImage::Format_ARGB32_Premultiplied);
            out.fill(Qt::transparent);
            // The region asked for may reach past the extent; only the overlap is painted and the
            // rest stays transparent.
            const QRect inside = region.intersected(CIImage::IntegralRect(extent));
            // Places count upwards while QImage rows count downwards, hence the turned row. For a
            // region with y 1 and height 2, place y = 1 goes to row 1 and y = 2 to row 0.
            for (int y = inside.y(); y < inside.y() + inside.height(); ++y)
                for (int x = inside.x(); x < inside.x() + inside.width(); ++x)
                    out.setPixelColor(x - region.x(), region.y() + region.height() - 1 - y, color);
            return out;
        });
    };
    return d;
}

// Holds a definition in the registry for one scope. The destructor also runs when a failed ASSERT
// leaves the test early, so the name does not stay taken for the tests after it.
class ScopedFilter {
public:
    // The name is copied in the initialiser list, which runs before the body moves the definition
    // away.
    explicit ScopedFilter(CIFilterDefinition d) : name_(d.name) { CIFilterRegistry::Register(std::move(d)); }
    ~ScopedFilter() { CIFilterRegistry::Unregister(name_); }

private:
    QString name_;
};

// Makes an opaque white image of the given size. The tint filter uses only its extent, so the
// colour does not show in any output.
CIImageRef CoreImageFilterTestPixels(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return CIImage::imageWithCGImage(image);
}

} // namespace

TEST(CoreImageFilterTest, KnownAndUnknownNames) {
    ScopedFilter tint(TintDefinition());
    const CIFilterRef filter = CIFilter::filterWithName(kTint);
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->name(), kTint);
    EXPECT_EQ(filter->inputKeys(), (QStringList{"inputImage", "inputColor", "inputAmount", "inputOffset",
                                                "inputTransform", "inputLabel"}));
    EXPECT_TRUE(CIFilterRegistry::FilterNames().contains(kTint));
    EXPECT_TRUE(CIFilter::FilterNamesInCategory(QStringLiteral("KVCategoryTest")).contains(kTint));
    EXPECT_FALSE(CIFilter::FilterNamesInCategory(QStringLiteral("CICategoryBlur")).contains(kTint));

    // Names are matched exactly: another case, a leading space and an empty name are all refused
    // with an exception, not answered with a null filter.
    for (const QString& unknown :
         {QStringLiteral("CINoSuchFilter"), QStringLiteral("kvtesttint"), QString(), QStringLiteral(" KVTestTint")})
        EXPECT_THROW(CIFilter::filterWithName(unknown), ZbCocoaUtil::CocoaException) << unknown.toStdString();
}

TEST(CoreImageFilterTest, TypedInputsWithDefaults) {
    ScopedFilter tint(TintDefinition());
    const CIFilterRef f = CIFilter::filterWithName(kTint);
    // A new filter starts at its defaults; an image has none.
    EXPECT_DOUBLE_EQ(f->valueForKey(QStringLiteral("inputAmount")).AsNumber().doubleValue(), 0.5);
    EXPECT_EQ(f->valueForKey(QStringLiteral("inputLabel")).AsString().ZbString(), QStringLiteral("tint"));
    // The image input has no default, so it reads as nil instead of throwing as an unknown key
    // does.
    EXPECT_TRUE(f->valueForKey(QStringLiteral("inputImage")).IsNil());

    f->setValueForKey(NSNumber::numberWithDouble(0.25), QStringLiteral("inputAmount"));
    f->setValueForKey(CIVector::vectorWithXY(12.5f, 7.25f), QStringLiteral("inputOffset"));
    f->setValueForKey(CIColor::ColorWithZbColor(Color{0, 0, 255, 255}), QStringLiteral("inputColor"));
    EXPECT_DOUBLE_EQ(f->valueForKey(QStringLiteral("inputAmount")).AsNumber().doubleValue(), 0.25);
    EXPECT_EQ(f->valueForKey(QStringLiteral("inputOffset")).AsVector().ToPoint(), QPointF(12.5, 7.25));

    // A value of the wrong kind, or a key the filter lacks, changes nothing.
    struct Bad {
        CIValue value;
        const char* key;
    };
    // Each value is well formed but of another kind than its key takes; the number 2.0, for
    // instance, is not widened into a vector.
    const Bad wrongKind[] = {
        {CIVector::vectorWithXY(1, 2), "inputAmount"},
        {2.0, "inputOffset"},
        {NSString::stringWithString(QStringLiteral("red")), "inputColor"},
        {CoreImageFilterTestPixels(1, 1), "inputTransform"},
        {CIColor(), "inputImage"},
    };
    for (const Bad& b : wrongKind)
        EXPECT_THROW(f->setValueForKey(b.value, QString::fromLatin1(b.key)), TypeMismatchException) << b.key;
    // A key the filter lacks raises a different exception from a value of the wrong kind, for
    // reading as well as writing, and keys are case-sensitive: inputamount is not inputAmount.
    EXPECT_THROW(f->setValueForKey(1.0, QStringLiteral("inputRadius")), InvalidArgumentException);
    EXPECT_THROW(f->setValueForKey(1.0, QStringLiteral("inputamount")), InvalidArgumentException);
    EXPECT_THROW(f->valueForKey(QStringLiteral("inputRadius")), InvalidArgumentException);
    // Still the 0.25 set earlier, so the refused vector left the stored value untouched.
    EXPECT_DOUBLE_EQ(f->valueForKey(QStringLiteral("inputAmount")).AsNumber().doubleValue(), 0.25);

    // setDefaults resets what has a default and keeps the image.
    f->setValueForKey(CoreImageFilterTestPixels(4, 4), QStringLiteral("inputImage"));
    f->setDefaults();
    EXPECT_DOUBLE_EQ(f->valueForKey(QStringLiteral("inputAmount")).AsNumber().doubleValue(), 0.5);
    EXPECT_EQ(f->valueForKey(QStringLiteral("inputOffset")).AsVector().ToPoint(), QPointF(0, 0));
    EXPECT_FALSE(f->valueForKey(QStringLiteral("inputImage")).IsNil());

    // Nothing clears an input; the output then reports what is missing.
    f->setValueForKey(CIValue(), QStringLiteral("inputColor"));
    // Nil is accepted whatever the input's kind, and it does not bring the default back.
    EXPECT_TRUE(f->valueForKey(QStringLiteral("inputColor")).IsNil());
    // The image set above is needed here. Without it the tint function would return null before it
    // asks for the colour, and nothing would be thrown.
    EXPECT_THROW(f->outputImage(), NilObjectException);
}

TEST(CoreImageFilterTest, OutputsFollowTheInputsOfTheirMoment) {
    ScopedFilter tint(TintDefinition());
    const CIFilterRef f = CIFilter::filterWithName(kTint);
    EXPECT_EQ(f->outputImage(), nullptr); // no input image yet
    // The output can also be read as a key, though it is not among the input keys; with no output
    // it reads as nil.
    EXPECT_TRUE(f->valueForKey(QStringLiteral("outputImage")).IsNil());

    f->setValueForKey(CoreImageFilterTestPixels(4, 2), QStringLiteral("inputImage"));
    f->setValueForKey(CIVector::vectorWithXY(1, 1), QStringLiteral("inputOffset"));
    // Full opacity makes the rendered pixels the pure colour, so they can be compared exactly.
    f->setValueForKey(1.0, QStringLiteral("inputAmount"));
    const CIImageRef first = f->outputImage();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->extent(), QRectF(1, 1, 4, 2));
    EXPECT_EQ(f->valueForKey(QStringLiteral("outputImage")).AsImage()->extent(), QRectF(1, 1, 4, 2));

    // Later changes make a different output and leave the first as it was.
    f->setValueForKey(CIColor::colorWithRedGreenBlue(0, 1, 0), QStringLiteral("inputColor"));
    f->setValueForKey(CIVector::vectorWithXY(-2, 0), QStringLiteral("inputOffset"));
    const CIImageRef second = f->outputImage();
    EXPECT_EQ(second->extent(), QRectF(-2, 0, 4, 2));
    // The first image is rendered only now, after colour and offset have changed, and still shows
    // red at its old place.
    EXPECT_EQ(first->RenderRegion(QRect(1, 1, 1, 1)).pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(second->RenderRegion(QRect(-2, 0, 1, 1)).pixel(0, 0), qRgb(0, 255, 0));

    // The output of one filter feeds another.
    const CIFilterRef next = CIFilter::filterWithName(kTint);
    // A second filter of the same definition has inputs of its own: its offset is the default 0,
    // so the extent stays at x = -2. An offset shared with the first filter would move it to -4.
    next->setValueForKey(second, QStringLiteral("inputImage"));
    EXPECT_EQ(next->outputImage()->extent(), QRectF(-2, 0, 4, 2));
}

TEST(CoreImageFilterTest, RegistryRefusesIllFormedDefinitions) {
    struct Case {
        const char* why;
        std::function<void(CIFilterDefinition&)> spoil;
    };
    // Each case breaks one rule in a definition that is otherwise valid, so a missing exception
    // points to that rule. Input 1 is the colour and input 2 the amount.
    const Case cases[] = {
        {"no name", [](CIFilterDefinition& d) { d.name.clear(); }},
        {"no output", [](CIFilterDefinition& d) { d.output = nullptr; }},
        {"empty key", [](CIFilterDefinition& d) { d.inputs[1].key.clear(); }},
        {"key twice", [](CIFilterDefinition& d) { d.inputs[2].key = d.inputs[1].key; }},
        {"input of nothing", [](CIFilterDefinition& d) { d.inputs[2].kind = CIValue::Kind::Nil; }},
        {"default of another kind", [](CIFilterDefinition& d) { d.inputs[2].defaultValue = CIVector::vectorWithX(1); }},
    };
    for (const Case& c : cases) {
        CIFilterDefinition d = TintDefinition(QStringLiteral("KVTestSpoilt"));
        c.spoil(d);
        EXPECT_THROW(CIFilterRegistry::Register(std::move(d)), InvalidArgumentException) << c.why;
        // A refused definition must leave no entry behind, not even a partial one.
        EXPECT_FALSE(CIFilterRegistry::Find(QStringLiteral("KVTestSpoilt"))) << c.why;
    }

    ScopedFilter tint(TintDefinition());
    EXPECT_THROW(CIFilterRegistry::Register(TintDefinition()), InvalidArgumentException); // taken

    // Filters made before a definition goes keep working.
    CIFilterRegistry::Register(TintDefinition(QStringLiteral("KVTestGone")));
    // The filter is made while its definition is still registered and is used after it has gone,
    // so its inputs and its output function must not depend on a new lookup by name.
    const CIFilterRef kept = CIFilter::filterWithName(QStringLiteral("KVTestGone"));
    // Unregister reports whether it removed something: true the first time, false once the name is
    // gone.
    EXPECT_TRUE(CIFilterRegistry::Unregister(QStringLiteral("KVTestGone")));
    EXPECT_FALSE(CIFilterRegistry::Unregister(QStringLiteral("KVTestGone")));
    EXPECT_THROW(CIFilter::filterWithName(QStringLiteral("KVTestGone")), ZbCocoaUtil::CocoaException);
    kept->setValueForKey(CoreImageFilterTestPixels(2, 2), QStringLiteral("inputImage"));
    EXPECT_TRUE(kept->outputImage());
}
