/*
 * Both directions work on raw path bytes; the type check turns non-String values into a nil item.
 */
#include "fileops/TaskArchive.h"

namespace kavio::TaskArchive {

Variant PathValue(const FolderItem& item) { return Variant::FromBytes(item.PathBytes()); }

FolderItem ItemFromValue(const Variant& value) {
    if (value.VarType() != Variant::TypeString) return {};
    return FolderItem::FromNativeBytes(value.ToBytes());
}

} // namespace kavio::TaskArchive
