#include "coreimage/filters/PreviewCopy.h"

#include "core/archive/ArchiveService.h"
#include "coreimage/filters/ZbCICustom.h"

namespace kavio::ZbCoreImage {

using namespace CocoaLibMod;

namespace {

// The Core Image inputs of one binding that scale with the picture.
void ScaleInputs(ZbCIFilter& copy, double scale) {
    if (auto* chain = dynamic_cast<ZbCICustom*>(&copy)) {
        for (const ZbCIFilterRef& member : chain->Members())
            if (member) ScaleInputs(*member, scale);
        return;
    }
    const CIFilterRef& filter = copy.GetCIFilter();
    if (!filter) return;
    for (const QString& key : filter->inputKeysScalingWithImage()) {
        const CIValue value = filter->valueForKey(key);
        if (value.kind() == CIValue::Kind::Number) {
            filter->setValueForKey(CIValue(value.AsNumber().doubleValue() * scale), key);
        } else if (value.kind() == CIValue::Kind::Vector) {
            // A relative point is worked out again against the copy's input
            // before every output; an absolute one is scaled here.
            const CIVector v = value.AsVector();
            filter->setValueForKey(CIVector::vectorWithXY(float(v.X() * scale), float(v.Y() * scale)), key);
        }
    }
}

} // namespace

ZbCIFilterRef PreviewCopy(const ZbCIFilter& filter, float scale) {
    if (!ArchiveService::IsRegistered(filter.FullTypeName())) return nullptr;
    const auto copy = std::dynamic_pointer_cast<ZbCIFilter>(ArchiveService::ObjByArchive(ArchiveService::ArchiveObj(filter)));
    if (!copy) return nullptr;
    ScaleInputs(*copy, double(scale));
    return copy;
}

} // namespace kavio::ZbCoreImage
