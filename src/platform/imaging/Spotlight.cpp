/*
 * Gathers a file's metadata as named attributes and hands them out singly or as dictionaries. The
 * MDItem constructor does all the reading: file facts, MIME type and, for images, the picture's
 * properties. Values that are not nil go into `attributes_` in a fixed order. The copying methods
 * work from that list alone, so an item shows the file as it was when constructed. Display names
 * are put in place of the attribute names only at the end, when a caller asks for them.
 */
#include "platform/imaging/Spotlight.h"

#include "core/errors/ErrMng.h"
#include "messages/MC.h"
#include "platform/files/FdFile.h"
#include "platform/imaging/ExifReader.h"
#include "platform/imaging/ImageFile.h"

#include <QtCore/QDateTime>
#include <QtCore/QMimeDatabase>
#include <QtCore/QUrl>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>

namespace kavio::OSLib {

namespace {

// Both texts are UTF-8 literals and must be read with fromUtf8; `en` also serves every language
// other than Japanese.
struct SchemaEntry {
    const char* en;
    const char* ja;
};

// Built at the first call and constant from then on. An attribute without a row here, such as
// kMDItemContentTypeTree, is shown under its raw name. The texts of one language must differ from
// each other, because ByDisplayNames uses them as dictionary keys.
const std::map<QString, SchemaEntry>& Schema() {
    static const std::map<QString, SchemaEntry> schema = {
        {QStringLiteral("kMDItemDisplayName"), {"Name", "名前"}},
        {QStringLiteral("kMDItemFSName"), {"Filename", "ファイル名"}},
        {QStringLiteral("kMDItemKind"), {"Kind", "種類"}},
        {QStringLiteral("kMDItemContentType"), {"Content type", "コンテンツタイプ"}},
        {QStringLiteral("kMDItemFSSize"), {"Size", "サイズ"}},
        {QStringLiteral("kMDItemFSCreationDate"), {"Created", "作成日"}},
        {QStringLiteral("kMDItemFSContentChangeDate"), {"Modified", "変更日"}},
        {QStringLiteral("kMDItemContentCreationDate"), {"Content created", "コンテンツ作成日"}},
        {QStringLiteral("kMDItemContentModificationDate"), {"Content modified", "コンテンツ変更日"}},
        {QStringLiteral("kMDItemLastUsedDate"), {"Last opened", "最後に開いた日"}},
        {QStringLiteral("kMDItemFSOwnerUserID"), {"Owner ID", "所有者ID"}},
        {QStringLiteral("kMDItemFSOwnerGroupID"), {"Group ID", "グループID"}},
        {QStringLiteral("kMDItemFSInvisible"), {"Invisible", "不可視"}},
        {QStringLiteral("kMDItemPixelWidth"), {"Pixel width", "ピクセル幅"}},
        {QStringLiteral("kMDItemPixelHeight"), {"Pixel height", "ピクセル高さ"}},
        {QStringLiteral("kMDItemPixelCount"), {"Pixel count", "ピクセル数"}},
        {QStringLiteral("kMDItemOrientation"), {"Orientation", "方向"}},
        {QStringLiteral("kMDItemResolutionWidthDPI"), {"Resolution width", "解像度（幅）"}},
        {QStringLiteral("kMDItemResolutionHeightDPI"), {"Resolution height", "解像度（高さ）"}},
        {QStringLiteral("kMDItemColorSpace"), {"Color space", "カラースペース"}},
        {QStringLiteral("kMDItemBitsPerSample"), {"Bits per sample", "サンプルあたりのビット数"}},
        {QStringLiteral("kMDItemHasAlphaChannel"), {"Alpha channel", "アルファチャンネル"}},
        {QStringLiteral("kMDItemAcquisitionMake"), {"Device make", "デバイスメーカー"}},
        {QStringLiteral("kMDItemAcquisitionModel"), {"Device model", "デバイスモデル"}},
        {QStringLiteral("kMDItemCreator"), {"Content creator", "作成アプリケーション"}},
        {QStringLiteral("kMDItemExposureTimeSeconds"), {"Exposure time", "露出時間"}},
        {QStringLiteral("kMDItemFNumber"), {"F number", "F値"}},
        {QStringLiteral("kMDItemAperture"), {"Aperture value", "絞り値"}},
        {QStringLiteral("kMDItemFocalLength"), {"Focal length", "焦点距離"}},
        {QStringLiteral("kMDItemISOSpeed"), {"ISO speed", "ISO感度"}},
        {QStringLiteral("kMDItemFlashOnOff"), {"Flash", "フラッシュ"}},
        {QStringLiteral("kMDItemWhiteBalance"), {"White balance", "ホワイトバランス"}},
        {QStringLiteral("kMDItemExposureProgram"), {"Exposure program", "露出プログラム"}},
        {QStringLiteral("kMDItemExposureMode"), {"Exposure mode", "露出モード"}},
        {QStringLiteral("kMDItemLatitude"), {"Latitude", "緯度"}},
        {QStringLiteral("kMDItemLongitude"), {"Longitude", "経度"}},
        {QStringLiteral("kMDItemAltitude"), {"Altitude", "高度"}},
        {QStringLiteral("kMDItemEXIFVersion"), {"EXIF version", "EXIFバージョン"}},
    };
    return schema;
}

// EXIF dates "YYYY:MM:DD HH:MM:SS" are local times.
QDateTime ExifDate(const Variant& v) {
    // A missing tag arrives as nil and ends here. Text that does not fit the pattern gives an
    // invalid date below, so callers test isValid.
    if (v.VarType() != Variant::TypeString) return {};
    return QDateTime::fromString(v.StringValue(), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

// Looks up a key inside a nested dictionary, such as Make in {TIFF}. Missing properties, a missing
// group and a missing key all give nil, which the constructor's `add` then leaves out.
Variant GroupValue(const DictionaryRef& props, const QString& group, const QString& key) {
    if (!props) return {};
    const DictionaryRef g = props->Lookup(group, Variant()).DictionaryValue();
    return g ? g->Lookup(key, Variant()) : Variant();
}

// The kind of the item by its name and, for a plain file, its first bytes,
// read through its own path bytes. Nothing else is opened: a FIFO or a
// device is named by its kind alone.
QMimeType MimeTypeOf(const FolderItem& file, const FileStat& facts) {
    const QMimeDatabase db;
    if (facts.isFolder) return db.mimeTypeForName(QStringLiteral("inode/directory"));
    if (!facts.isRegular) {
        // The file type bits of the mode are compared as a whole, since they are a code and not
        // separate flags.
        const uint32_t type = facts.mode & S_IFMT;
        const char* kind = type == S_IFIFO   ? "inode/fifo"
                           : type == S_IFCHR ? "inode/chardevice"
                           : type == S_IFBLK ? "inode/blockdevice"
                           : type == S_IFSOCK ? "inode/socket"
                                              : nullptr;
        // A kind not listed above is judged by the name's extension, still without opening it.
        return kind ? db.mimeTypeForName(QString::fromLatin1(kind)) : db.mimeTypeForFile(file.Name(), QMimeDatabase::MatchExtension);
    }
    FdFile content;
    // O_NONBLOCK keeps the open from hanging should the path have become a FIFO since it was
    // examined, and O_NOCTTY keeps a terminal from becoming the controlling one. O_CLOEXEC keeps
    // the descriptor out of programs started meanwhile.
    const int fd = ::open(file.PathBytes().constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // A file that may not be read still gets a type, from its extension alone.
    if (fd < 0 || !content.OpenFd(fd, QIODevice::ReadOnly))
        return db.mimeTypeForFile(file.Name(), QMimeDatabase::MatchExtension);
    return db.mimeTypeForFileNameAndData(file.Name(), &content);
}

} // namespace

MDItem::MDItem(const FolderItem& file) {
    if (file.IsNull()) return;
    // A link is seen as its target; one that leads nowhere as itself.
    const FileStat facts = file.Stat(StatLinks::Follow);
    // Returning before `empty_` is changed leaves an item without attributes; the same happens for
    // a null file, but without the log entry.
    if (!facts.exists) {
        ErrMng::LogError(QStringLiteral("MDItem"), QStringLiteral("MDItemCreate fail -- path = ") + file.URLPath());
        return;
    }
    empty_ = false;
    // Nil values are never stored, so a nil answer from CopyAttribute means that the attribute is
    // absent.
    auto add = [this](const char* name, const Variant& value) {
        if (!value.IsNil()) attributes_.emplace_back(QString::fromLatin1(name), value);
    };

    const QMimeType mime = MimeTypeOf(file, facts);
    // The list starts with the type itself, followed by its ancestors.
    QStringList tree{mime.name()};
    tree << mime.allAncestors();

    const QDateTime modified = facts.Modified();
    const QDateTime created = facts.Created();

    add("kMDItemDisplayName", file.Name());
    add("kMDItemFSName", file.Name());
    add("kMDItemKind", mime.comment());
    add("kMDItemContentType", mime.name());
    add("kMDItemContentTypeTree", imaging::PrintedList(tree));
    add("kMDItemFSSize", facts.length);
    add("kMDItemFSCreationDate", created);
    add("kMDItemFSContentChangeDate", modified);
    add("kMDItemFSOwnerUserID", int64_t(facts.uid));
    add("kMDItemFSOwnerGroupID", int64_t(facts.gid));
    add("kMDItemFSInvisible", !file.IsVisible());

    // Starts as the file's creation date and is replaced only by a valid EXIF date, so it is added
    // after the image block.
    QDateTime contentCreated = created;
    // The picture's properties are read only for a plain file whose type is an image; other items
    // skip the whole block.
    if (facts.isRegular && mime.name().startsWith(QLatin1String("image/"))) {
        const DictionaryRef props = GetImageSourceCopyProperties(file, true);
        if (props) {
            const Variant w = props->Lookup(QStringLiteral("PixelWidth"), Variant());
            const Variant h = props->Lookup(QStringLiteral("PixelHeight"), Variant());
            // Without an orientation the picture counts as upright (1).
            const int64_t orient = props->Lookup(QStringLiteral("Orientation"), 1).IntegerValue();
            if (!w.IsNil() && !h.IsNil()) {
                // EXIF orientations 5 to 8 turn the picture by a quarter, so width and height
                // change places. A picture stored as 4000 by 3000 with orientation 6 is reported
                // as 3000 wide and 4000 high, with 12000000 pixels and kMDItemOrientation 1.
                const bool turned = orient >= 5 && orient <= 8;
                const int64_t uw = turned ? h.IntegerValue() : w.IntegerValue();
                const int64_t uh = turned ? w.IntegerValue() : h.IntegerValue();
                add("kMDItemPixelWidth", uw);
                add("kMDItemPixelHeight", uh);
                add("kMDItemPixelCount", uw * uh);
                // This is not the EXIF value: 1 means higher than wide, and 0 means wide or
                // square.
                add("kMDItemOrientation", int64_t(uh > uw ? 1 : 0));
            }
            add("kMDItemResolutionWidthDPI", props->Lookup(QStringLiteral("DPIWidth"), Variant()));
            add("kMDItemResolutionHeightDPI", props->Lookup(QStringLiteral("DPIHeight"), Variant()));
            add("kMDItemColorSpace", props->Lookup(QStringLiteral("ColorModel"), Variant()));
            add("kMDItemBitsPerSample", props->Lookup(QStringLiteral("Depth"), Variant()));
            add("kMDItemHasAlphaChannel", props->Lookup(QStringLiteral("HasAlpha"), Variant()));
            const QString tiff = QStringLiteral("{TIFF}"), exif = QStringLiteral("{Exif}"), gps = QStringLiteral("{GPS}");
            add("kMDItemAcquisitionMake", GroupValue(props, tiff, QStringLiteral("Make")));
            add("kMDItemAcquisitionModel", GroupValue(props, tiff, QStringLiteral("Model")));
            add("kMDItemCreator", GroupValue(props, tiff, QStringLiteral("Software")));
            add("kMDItemExposureTimeSeconds", GroupValue(props, exif, QStringLiteral("ExposureTime")));
            add("kMDItemFNumber", GroupValue(props, exif, QStringLiteral("FNumber")));
            add("kMDItemAperture", GroupValue(props, exif, QStringLiteral("ApertureValue")));
            add("kMDItemFocalLength", GroupValue(props, exif, QStringLiteral("FocalLength")));
            add("kMDItemISOSpeed", GroupValue(props, exif, QStringLiteral("ISOSpeedRatings")));
            const Variant flash = GroupValue(props, exif, QStringLiteral("Flash"));
            // The lowest bit of the EXIF value says whether the flash fired; the others describe
            // its mode and are dropped. So 25 gives 1 and 24 gives 0.
            if (!flash.IsNil()) add("kMDItemFlashOnOff", int64_t(flash.IntegerValue() & 1));
            add("kMDItemWhiteBalance", GroupValue(props, exif, QStringLiteral("WhiteBalance")));
            add("kMDItemExposureProgram", GroupValue(props, exif, QStringLiteral("ExposureProgram")));
            add("kMDItemExposureMode", GroupValue(props, exif, QStringLiteral("ExposureMode")));
            add("kMDItemEXIFVersion", GroupValue(props, exif, QStringLiteral("ExifVersion")));
            // EXIF keeps a coordinate without a sign and its hemisphere as a letter. A latitude of
            // 33.5 with reference S, in either case, becomes -33.5, and with N it stays 33.5.
            // Without a coordinate the answer is nil and nothing is added.
            const auto signedCoord = [&](const char* key, const char* ref, const char* negative) -> Variant {
                const Variant v = GroupValue(props, gps, QString::fromLatin1(key));
                if (v.IsNil()) return {};
                const QString r = GroupValue(props, gps, QString::fromLatin1(ref)).StringValue();
                return r.compare(QLatin1String(negative), Qt::CaseInsensitive) == 0 ? -v.DoubleValue() : v.DoubleValue();
            };
            add("kMDItemLatitude", signedCoord("Latitude", "LatitudeRef", "S"));
            add("kMDItemLongitude", signedCoord("Longitude", "LongitudeRef", "W"));
            const Variant alt = GroupValue(props, gps, QStringLiteral("Altitude"));
            if (!alt.IsNil()) {
                // An altitude reference of 1 means below sea level, so 120 is then stored as -120.
                const bool below = GroupValue(props, gps, QStringLiteral("AltitudeRef")).IntegerValue() == 1;
                add("kMDItemAltitude", below ? -alt.DoubleValue() : alt.DoubleValue());
            }
            const QDateTime taken = ExifDate(GroupValue(props, exif, QStringLiteral("DateTimeOriginal")));
            // A missing or unreadable date keeps the file's own creation date.
            if (taken.isValid()) contentCreated = taken;
        }
    }
    add("kMDItemContentCreationDate", contentCreated);
    add("kMDItemContentModificationDate", modified);
    struct stat opened;
    // The date of last use is the file's access time. Links are followed here as they were for the
    // other facts; if the call fails, the attribute is left out.
    if (::stat(file.PathBytes().constData(), &opened) == 0)
        add("kMDItemLastUsedDate", FileTime{int64_t(opened.st_atim.tv_sec), int32_t(opened.st_atim.tv_nsec)}.ToDateTime());
}

// Names come in the order in which the constructor added them, and only for attributes that have a
// value.
QStringList MDItem::CopyAttributeNames() const {
    QStringList names;
    for (const auto& [name, value] : attributes_) names << name;
    return names;
}

// Searches the list from the start and compares names exactly, case included; an unknown name
// gives nil.
Variant MDItem::CopyAttribute(const QString& name) const {
    for (const auto& [n, value] : attributes_) {
        if (n == name) return value;
    }
    return {};
}

DictionaryRef MDItem::CopyAttributes(const QStringList& names) const {
    // Null means that there is no item at all. An existing item that has none of the names gives
    // an empty dictionary instead.
    if (empty_) return nullptr;
    DictionaryRef d = Dictionary::Create();
    for (const QString& name : names) {
        const Variant v = CopyAttribute(name);
        // Names the item has no value for are skipped, so the result can be smaller than the list
        // asked for.
        if (!v.IsNil()) d->SetValue(name, v);
    }
    return d;
}

namespace {
DictionaryRef ByDisplayNames(const DictionaryRef& source) {
    DictionaryRef out = Dictionary::Create();
    for (const Variant& key : source->Keys()) {
        QString name = MDSchema::CopyDisplayNameForAttribute(key.StringValue());
        // An attribute without a display name keeps its raw name, so its value is not lost.
        if (name.isEmpty()) name = key.StringValue();
        out->SetValue(name, source->Value(key));
    }
    return out;
}
} // namespace

DictionaryRef MDItem::ZbGetAllAttributes(bool displayNames) const {
    DictionaryRef result = CopyAttributes(CopyAttributeNames());
    // Turns the null of an empty item into an empty dictionary, so callers of this overload need
    // no null check.
    if (!result) return Dictionary::Create();
    return displayNames ? ByDisplayNames(result) : result;
}

// Without a list of names the result is empty, unlike the other overload, which gives every
// attribute. Names without a value are passed over.
DictionaryRef MDItem::ZbGetAllAttributes(const std::optional<QStringList>& names, bool displayNames) const {
    DictionaryRef result = Dictionary::Create();
    if (names) {
        for (const QString& name : *names) {
            const Variant v = CopyAttribute(name);
            if (v.IsNil()) continue;
            // A value that is itself a dictionary is replaced by a fixed text, so the result stays
            // flat.
            result->SetValue(name, v.DictionaryValue() ? Variant(QStringLiteral("(Dictionary)")) : v);
        }
    }
    return displayNames ? ByDisplayNames(result) : result;
}

QString MDSchema::CopyDisplayNameForAttribute(const QString& name) {
    const auto it = Schema().find(name);
    // An empty answer tells the caller that the name is unknown; ByDisplayNames then falls back to
    // the raw name.
    if (it == Schema().end()) return {};
    // The language is asked at each call, so a change of language shows in the next lookup.
    return QString::fromUtf8(MC::ActiveLanguage() == QLatin1String("ja") ? it->second.ja : it->second.en);
}

// Reads the file anew at each call through a temporary item. A null or missing file gives an empty
// dictionary, not null; to ask for several sets of names, keep one MDItem instead.
DictionaryRef GetFileMetaDataProps(const FolderItem& file, const std::optional<QStringList>& names,
                                   bool displayNames) {
    return MDItem(file).ZbGetAllAttributes(names, displayNames);
}

} // namespace kavio::OSLib
