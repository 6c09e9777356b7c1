/*
 * Keeps a Core Image filter and a dictionary of the values given to it side by side.
 * InitWithFilterName binds the filter; after that the recording setters convert a value, hand it
 * to the filter and then note it in Settings. That record serves twice: UpdatePointVector reads
 * relative points from it before an output is asked for, and InitWithArchive replays an archived
 * one through the same setters. Pictures come out by way of GetOutputPicture, PlotOutputAtPoint
 * and GetOutputCIImage.
 */
#include "coreimage/filters/ZbCIFilter.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "coreimage/filters/FilterClasses.h"
#include "picture/edit/MPicMng.h"
#include "platform/cocoa/Foundation.h"
#include "platform/imaging/CoreGraphics.h"
#include "runtime/RuntimeException.h"

#include <QtGui/QPainter>

namespace kavio::ZbCoreImage {

using namespace CocoaLibMod;

namespace {

const QString kFilterName = QStringLiteral("FilterName");
const QString kDisplayName = QStringLiteral("DisplayName");

// Outputs wider than this are not rendered here.
constexpr double kMaxOutputWidth = 32000;

} // namespace

ZbCIFilter::ZbCIFilter() : ZbCIFilter(kFullTypeName) {}

// The type name is passed in and stored because a virtual call made during this constructor cannot
// reach a subclass. It is initialised before the body runs, so FullTypeName() already answers
// correctly when the dictionary is tagged from *this.
ZbCIFilter::ZbCIFilter(const char* fullTypeName) : typeName_(QString::fromLatin1(fullTypeName)) {
    FilterClasses::RegisterClasses();
    Settings = DictionaryServices::CreateSignedDict(*this);
}

ZbCIFilter::ZbCIFilter(const char* fullTypeName, const QString& filterName, const QString& displayName)
    : ZbCIFilter(fullTypeName) {
    ZbCIFilter::InitWithFilterName(filterName, displayName);
}

CIFilter& ZbCIFilter::Bound() const {
    if (!Filter) throw NilObjectException(QStringLiteral("%1: no Core Image filter is bound").arg(typeName_));
    return *Filter;
}

void ZbCIFilter::InitWithFilterName(const QString& name, const QString& displayName) {
    FilterName = name;
    // Made and set to its defaults in a local first: if either call raises, the previous Filter
    // and the recorded names stay.
    CIFilterRef made = CIFilter::filterWithName(name);
    made->setDefaults();
    Filter = std::move(made);
    Settings->SetValue(kFilterName, name);
    Settings->SetValue(kDisplayName, displayName);
    DisplayName = displayName;
}

void ZbCIFilter::SetValueForKey(double value, const QString& key) {
    // Tested before Bound(), so an empty key does not raise even while no filter is bound.
    if (key.isEmpty()) return;
    // The filter comes first and the record second. If it refuses the key or the value, the
    // exception skips the record, and the archive holds no input that was turned down.
    Bound().setValueForKey(CIValue(NSNumber::numberWithDouble(value)), key);
    Settings->SetValue(key, value);
}

void ZbCIFilter::SetValueForKey(Color value, const QString& key) {
    if (key.isEmpty()) return;
    Bound().setValueForKey(CIColor::ColorWithZbColor(value), key);
    Settings->SetValue(key, value);
}

void ZbCIFilter::SetValueForKey(const QString& value, const QString& key) {
    if (key.isEmpty()) return;
    Bound().setValueForKey(NSString::stringWithString(value), key);
    Settings->SetValue(key, value);
}

void ZbCIFilter::SetValueForKey(const CIValue& object, const QString& key) { Bound().setValueForKey(object, key); }

void ZbCIFilter::SetValueForKey(const PointVectorRef& point, const QString& key) {
    if (key.isEmpty()) return;
    const CIVector vector = PointVectorToCIVector(point);
    Bound().setValueForKey(vector, key);
    // The point itself is recorded, not the vector worked out from it; its relative form is needed
    // again when the input image changes size.
    Settings->SetValue(key, Variant(point));
}

// A relative point (0.5, 0.25) on an 800 × 600 input gives (400, 150); an absolute one passes
// unchanged. The product is formed in double and cut to float at the end.
CIVector ZbCIFilter::PointVectorToCIVector(const PointVectorRef& point) {
    if (!point) throw NilObjectException(QStringLiteral("%1: no point").arg(typeName_));
    if (!point->IsRelative) return CIVector::vectorWithXY(point->x, point->y);
    if (!InputCIImage) return CIVector::vectorWithXY(0, 0);
    const QRectF extent = InputCIImage->extent();
    return CIVector::vectorWithXY(float(double(point->x) * extent.width()), float(double(point->y) * extent.height()));
}

void ZbCIFilter::UpdatePointVector() {
    for (const Variant& key : Settings->Keys()) {
        const Variant value = Settings->Value(key);
        if (!value.IsObject()) continue;
        const auto point = value.ObjectAs<PointVector>();
        // Absolute points do not depend on the input and are passed over. The setter works the
        // vector out anew and records the same point under its own key.
        if (point && point->IsRelative) SetValueForKey(point, key.StringValue());
    }
}

void ZbCIFilter::SetInputPicture(const Picture& picture) {
    if (!picture) return;
    // Goes through the virtual SetInputCIImage, so a chain links its members here too. If no image
    // can be made, the former input stays.
    if (CIImageRef image = CIImage::ImageWithZbPicture(picture)) SetInputCIImage(image);
}

void ZbCIFilter::SetInputCIImage(const CIImageRef& image) {
    if (!image) throw NilObjectException(QStringLiteral("%1.SetInputCIImage: no image").arg(typeName_));
    Bound().setValueForKey(CIValue(image), QStringLiteral("inputImage"));
    InputCIImage = image;
}

CIImageRef ZbCIFilter::GetOutputCIImage() {
    // Must come before the output is asked for: a relative x of 0.5 set on an 800 wide input would
    // otherwise stay at 400 on one 1200 wide, where 600 is due.
    UpdatePointVector();
    return Bound().valueForKey(QStringLiteral("outputImage")).AsImage();
}

void ZbCIFilter::PlotOutputAtPoint(const CIContextRef& context, int64_t x, int64_t y) {
    const CIImageRef image = GetOutputCIImage();
    if (!image) return;
    const QRectF extent = image->extent();
    // Tested before the context, so an output outside these limits returns quietly even when there
    // is no context.
    if (extent.width() > kMaxOutputWidth || extent.width() < 1 || extent.height() < 1) return;
    if (!context) throw NilObjectException(QStringLiteral("%1.PlotOutputAtPoint: no context").arg(typeName_));
    // Adding the extent's origin keeps the output's own (0, 0) at (x, y): an extent that starts at
    // -10 is drawn from x - 10.
    const OSLib::CGPoint at = OSLib::GetCGPoint(float(double(x) + extent.x()), float(double(y) + extent.y()));
    context->drawImageAtPointFromRect(image, QPointF(at.x, at.y), extent);
}

Picture ZbCIFilter::GetOutputPicture() {
    try {
        const CIImageRef image = GetOutputCIImage();
        if (!image) return nullptr;
        const QRectF extent = image->extent();
        // Written as !(width > 0) so that a NaN size is turned away as well.
        if (extent.width() > kMaxOutputWidth || !(extent.width() > 0) || !(extent.height() > 0)) return nullptr;
        // The conversion cuts fractions: an extent 100.9 wide gives a picture 100 wide.
        Picture picture = MPicMng::NewMPicture(int64_t(extent.width()), int64_t(extent.height()), 32, 1, 1);
        QPainter painter(&picture->Image());
        PlotOutputAtPoint(CIContext::contextWithCGContext(&painter), 0, 0);
        return picture;
    } catch (const std::exception& e) {
        ErrMng::LogError(typeName_ + QStringLiteral(".GetOutputPicture"), e);
        return nullptr;
    }
}

void ZbCIFilter::SetDefaults() { Bound().setDefaults(); }

QByteArray ZbCIFilter::Archive() const { return DictionaryServices::Dictionary_Description(Settings); }

void ZbCIFilter::InitWithArchive(const QByteArray& archive) {
    const DictionaryRef dict = DictionaryServices::Dictionary_InitDictWithArchive(archive);
    if (!dict || !DictionaryServices::CheckSignedDict(dict, *this)) return;
    // Both names are read before anything is bound, so a missing one raises while this object is
    // still unchanged.
    const QString name = dict->Value(kFilterName).StringValue();
    const QString displayName = dict->Value(kDisplayName).StringValue();
    // Has to precede the loop: the setters need a bound filter, and binding sets defaults that
    // would overwrite restored inputs.
    InitWithFilterName(name, displayName);
    // Walks the archive's dictionary, not Settings, which the setters write to during the loop.
    for (const Variant& key : dict->Keys()) {
        const QString text = key.StringValue();
        // The two names are strings like text inputs; without this test they would be handed to
        // the filter as inputs.
        if (text.isEmpty() || text.compare(kFilterName, Qt::CaseInsensitive) == 0 ||
            text.compare(kDisplayName, Qt::CaseInsensitive) == 0)
            continue;
        RestoreEntry(key, dict->Value(key));
    }
}

void ZbCIFilter::RestoreEntry(const Variant& key, const Variant& value) {
    const QString name = key.StringValue();
    // The try block covers a single entry, so one refused input does not stop those after it. An
    // exception that is not a RuntimeException still ends the restore.
    try {
        switch (value.VarType()) {
        case Variant::TypeDouble: SetValueForKey(value.DoubleValue(), name); break;
        case Variant::TypeString: SetValueForKey(value.StringValue(), name); break;
        case Variant::TypeColor: SetValueForKey(value.ColorValue(), name); break;
        case Variant::TypeObject:
            if (const auto point = value.ObjectAs<PointVector>(); point && !point->WasRefused())
                SetValueForKey(point, name);
            break;
        default: break; // the class entry, and kinds no setter takes
        }
    } catch (const RuntimeException& e) {
        ErrMng::LogError(QStringLiteral("ZbCoreImage.ZbCIFilter.InitWithArchive"), e);
    }
}

} // namespace kavio::ZbCoreImage
