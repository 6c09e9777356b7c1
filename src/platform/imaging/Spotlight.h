// Spotlight-style metadata of one file: attribute values keyed by the
// attribute names the rest of the program asks for ("kMDItemKind",
// "kMDItemFSSize", ...), gathered from the file system, the shared MIME
// database and, for pictures, the image properties (exiv2). Display names
// come from a built-in schema in the active language. The file is its item:
// its facts and content are read by the bytes of its path.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Variant.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace kavio::OSLib {

class MDItem {
public:
    // The metadata of the file. A nil item gives an empty item; a missing
    // file logs "MDItemCreate fail -- path = " + its file URL under "MDItem"
    // and gives an empty item too.
    explicit MDItem(const FolderItem& file);

    bool IsEmpty() const { return empty_; }
    // The names of every attribute the item has (empty for an empty item).
    QStringList CopyAttributeNames() const;
    // The values of the given attributes the item has; nullptr for an empty item.
    DictionaryRef CopyAttributes(const QStringList& names) const;
    // One attribute's value; Nil for an empty item or an attribute it lacks.
    Variant CopyAttribute(const QString& name) const;
    // Every attribute, keyed by name or, with displayNames, by display name.
    // Never nullptr.
    DictionaryRef ZbGetAllAttributes(bool displayNames) const;
    // The named attributes the item has, in the order asked (a name given
    // twice stored once); std::nullopt names give an empty Dictionary. A
    // Dictionary value stands as the text "(Dictionary)". Never nullptr.
    DictionaryRef ZbGetAllAttributes(const std::optional<QStringList>& names, bool displayNames) const;

private:
    bool empty_ = true;
    std::vector<std::pair<QString, Variant>> attributes_;
};

namespace MDSchema {
// The display name of an attribute in the active language; empty when the
// schema has none.
QString CopyDisplayNameForAttribute(const QString& name);
} // namespace MDSchema

// The named attributes of a file (see MDItem::ZbGetAllAttributes).
DictionaryRef GetFileMetaDataProps(const FolderItem& file, const std::optional<QStringList>& names,
                                   bool displayNames);

} // namespace kavio::OSLib
