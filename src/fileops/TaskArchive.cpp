#include "fileops/TaskArchive.h"

#include <QtCore/QFile>

namespace kavio::TaskArchive {

Variant PathValue(const FolderItem& item) {
    const QString text = item.NativePath();
    // A name that is no UTF-8 has no text form: its "file:" URL keeps the bytes.
    if (QFile::encodeName(text) != item.PathBytes()) return Variant(item.URLPath());
    return Variant(text);
}

FolderItem ItemFromValue(const Variant& value) {
    if (value.VarType() != Variant::TypeString) return {};
    const QString text = value.StringValue();
    // Native paths begin with "/": a "file:" text can only be a URL.
    if (text.startsWith(QLatin1String("file:"))) return FolderItem::FromURLPath(text);
    return FolderItem(text);
}

} // namespace kavio::TaskArchive
