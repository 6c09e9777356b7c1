/*
 * Carries file items through Variants and back: a nil item becomes a default Variant, and a
 * Variant holding no file item gives nil.
 */
#include "runtime/FolderItemObject.h"

namespace kavio {

Variant FolderItemObject::ToVariant(const FolderItem& item) {
    if (item.IsNull()) return Variant();
    return Variant(std::make_shared<FolderItemObject>(item));
}

FolderItem FolderItemObject::FromVariant(const Variant& value) {
    if (!value.IsObject()) return {};
    auto object = value.ObjectAs<FolderItemObject>();
    return object ? object->Item() : FolderItem();
}

} // namespace kavio
