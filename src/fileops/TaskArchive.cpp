#include "fileops/TaskArchive.h"

namespace kavio::TaskArchive {

Variant PathValue(const FolderItem& item) { return Variant(item.NativePath()); }

FolderItem ItemFromValue(const Variant& value) {
    if (value.VarType() != Variant::TypeString) return {};
    return FolderItem(value.StringValue());
}

} // namespace kavio::TaskArchive
