/*
 * Gathers an item's metadata and image properties into dictionaries and turns single values and
 * group keys into the text of a row. The two readers leave the file access to OSLib, and only the
 * size is formatted while reading; other values stay Variants until ValueText renders them.
 */
#include "fileinfo/FileInfoProps.h"

#include "core/util/Helpers.h"
#include "core/util/NumberFormat.h"
#include "messages/MC.h"
#include "platform/imaging/ImageFile.h"
#include "platform/imaging/Spotlight.h"

#include <QtCore/QLocale>
#include <cmath>

namespace kavio::FileInfoProps {

namespace {
const QString kFInfoPropsSizeAttribute = QStringLiteral("kMDItemFSSize");
} // namespace

const QStringList& MetadataAttributes() {
    static const QStringList names{QStringLiteral("kMDItemKind"), kFInfoPropsSizeAttribute,
                                   QStringLiteral("kMDItemFSCreationDate"),
                                   QStringLiteral("kMDItemFSContentChangeDate"),
                                   QStringLiteral("kMDItemLastUsedDate")};
    return names;
}

DictionaryRef MetadataOf(const FolderItem& item) {
    DictionaryRef out = Dictionary::Create();
    if (item.IsNull()) return out;
    const DictionaryRef found = OSLib::GetFileMetaDataProps(item, MetadataAttributes(), false);
    if (!found) return out;
    // Walks the fixed list, not the dictionary found, so rows keep the list's order whatever order
    // the reader returned.
    for (const QString& name : MetadataAttributes()) {
        if (!found->HasKey(name)) continue;
        Variant value = found->Value(name);
        // Compared by attribute name, before the display name replaces it as the key.
        if (name == kFInfoPropsSizeAttribute)
            value = TypeExchanger::TCast_MakeSizeText(value.IntegerValue(), QStringLiteral("####.0"));
        QString shown = OSLib::MDSchema::CopyDisplayNameForAttribute(name);
        if (shown.isEmpty()) shown = name;
        out->SetValue(shown, value);
    }
    return out;
}

DictionaryRef ImagePropertiesOf(const FolderItem& item) {
    if (item.IsNull() || item.IsFolder()) return nullptr;
    return OSLib::GetImageSourceCopyProperties(item, true);
}

QString ValueText(const Variant& value) {
    QString text;
    switch (value.VarType()) {
    case Variant::TypeDate: {
        const QLocale locale;
        // Converted before it is split, so the date and the time both belong to the local day.
        const QDateTime when = value.DateValue().toLocalTime();
        text = locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
               locale.toString(when.time(), QLocale::ShortFormat);
        break;
    }
    case Variant::TypeDouble: {
        const double v = value.DoubleValue();
        // Rounded to two decimals first, so that -0.001 shows as .0, unsigned.
        const double rounded = std::round(v * 100.0) / 100.0;
        text = FormatNumber(std::fabs(rounded), QStringLiteral("#######.0#"));
        // The sign is added after formatting the absolute value: -1.236 rounds to -1.24, is
        // formatted as 1.24 and becomes "-1.24".
        if (rounded < 0) text.prepend(QLatin1Char('-'));
        break;
    }
    default: text = value.StringValue(); break;
    }
    // Placed after the switch so that it covers every kind of value.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The characters dropped are not checked, so the key must be a bracketed one; "{}" leaves an empty
// name.
QString GroupTitle(const QString& key) { return MC::FillMsg(MC::InfoOf(), key.mid(1, key.size() - 2)); }

} // namespace kavio::FileInfoProps
