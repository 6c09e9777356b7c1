// The data behind the two property lists of the file-information window:
// the five metadata attributes of an item under their display names (the
// size as a short size text), its image properties with groups as nested
// dictionaries, and the one-line text a value is listed with.
//
// Any thread; nothing is cached. Errors of the readers pass to the caller.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Variant.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace kavio::FileInfoProps {

// The metadata attributes listed, in their order.
const QStringList& MetadataAttributes();

// The attributes the item has, keyed by display name (the attribute name
// where the schema has none), in the order above; "kMDItemFSSize" as a size
// text. Never nullptr (empty for a missing item).
DictionaryRef MetadataOf(const FolderItem& item);

// The image properties of the item's first image, groups nested; nullptr for
// a missing item, a folder or a file without a readable image.
DictionaryRef ImagePropertiesOf(const FolderItem& item);

// A plain row's value text: a date in the short date and time forms, a
// floating-point number as "-#######.0#" (sign only when negative, no
// leading zero, one decimal always, a second when not zero), anything else
// in its ordinary text form; line feeds become blanks.
QString ValueText(const Variant& value);

// The title of a group row: MC.InfoOf filled with the key less its first and
// last character ("{Exif}" gives "Exifの情報").
QString GroupTitle(const QString& key);

} // namespace kavio::FileInfoProps
