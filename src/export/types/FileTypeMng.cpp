/*
 * Parses a small text table of image types into four dictionaries and answers questions about
 * extensions and type codes from them. Most answers chain two lookups: a reverse dictionary turns
 * the key into a type name, and a forward one turns that name into the primary code or extension.
 * Questions about a path are first reduced to its extension. The set is built by Init or by the
 * first query that finds none, and is published whole under a mutex.
 */
#include "export/types/FileTypeMng.h"

#include "core/errors/ErrMng.h"
#include "platform/files/BasicFileInfo.h"

#include <QtCore/QStringList>
#include <atomic>
#include <mutex>

namespace kavio::FileTypeMng {

namespace {

// Rows are separated by a carriage return; each row is "name,codes,extensions"
// with "/" between the items of a list. A blank at the end of a code belongs
// to it.
const char* const kTable =
    "BMP,BMP /BMPf,bmp/bitmap\r"
    "TIFF,TIFF,tif/tiff\r"
    "GIF,GIFf,gif/giff\r"
    "JPEG,JPEG/JFIF,jpg/jpeg/jpe\r"
    "PICT,PICT,pict/pct\r"
    "PNG,PNGf,png\r"
    "QTImage,qtif,qtif\r"
    "TGA,TPIC,tga\r"
    "SGI,.SGI,sgi\r"
    "PhotoshopPSD,8BPS,psd\r"
    "MacPaint,PNTG,pntg\r"
    "PDF,PDF ,pdf/ai\r"
    "EPS,EPS ,eps";

// The forward dictionaries, typeList and exList, hold only the first item of each list; the
// reverse ones hold an entry for every code and extension.
struct TableSet {
    DictionaryRef typeList, exList, rvTypeList, rvExList;
};

// Published as a whole: readers take the pointer under the lock and then use
// the dictionaries, which never change after publication.
std::mutex gFileTypeMngMutex;
std::shared_ptr<const TableSet> gTables;
std::atomic<int> gBuilds{0};

// The lock is dropped before Init because Init takes the same mutex to publish. Two threads that
// both find no set may therefore both build one; the contents are equal, the later one stays
// published, and BuildCount shows both builds.
std::shared_ptr<const TableSet> Tables() {
    {
        std::lock_guard lock(gFileTypeMngMutex);
        if (gTables) return gTables;
    }
    Init();
    std::lock_guard lock(gFileTypeMngMutex);
    return gTables;
}

// An empty key is answered without a lookup, and an unknown one falls back to the empty default,
// so callers need to test only for an empty name.
QString TypeNameFor(const DictionaryRef& reverse, const QString& key) {
    if (key.isEmpty()) return {};
    return reverse->Lookup(key, QString()).StringValue();
}

} // namespace

void Init() {
    auto set = std::make_shared<TableSet>();
    set->typeList = Dictionary::Create();
    set->exList = Dictionary::Create();
    set->rvTypeList = Dictionary::Create();
    set->rvExList = Dictionary::Create();
    const QStringList rows = QString::fromLatin1(kTable).split(QLatin1Char('\r'));
    for (const QString& row : rows) {
        const QStringList fields = row.split(QLatin1Char(','));
        // A malformed row is logged and skipped, and the remaining rows are still loaded.
        if (fields.size() != 3) {
            ErrMng::LogError(QStringLiteral("FileTypeMng"), QStringLiteral("invalid img-type definition :") + row);
            continue;
        }
        const QString& name = fields[0];
        const QStringList codes = fields[1].split(QLatin1Char('/'));
        const QStringList exts = fields[2].split(QLatin1Char('/'));
        // The first item of a list is the primary one, so its order in the table matters: "BMP
        // /BMPf" makes "BMP " the code written for BMP. Nothing is trimmed, which keeps the blank
        // that belongs to the code.
        set->typeList->SetValue(name, codes.first());
        set->exList->SetValue(name, exts.first());
        for (const QString& c : codes) set->rvTypeList->SetValue(c, name);
        for (const QString& e : exts) set->rvExList->SetValue(e, name);
    }
    gBuilds.fetch_add(1);
    std::lock_guard lock(gFileTypeMngMutex);
    // Replacing the pointer does not disturb a reader that still holds the previous set; its
    // shared_ptr keeps that set alive.
    gTables = std::move(set);
}

int BuildCount() { return gBuilds.load(); }

DictionaryRef GetTypeList() { return Tables()->typeList; }
DictionaryRef GetExList() { return Tables()->exList; }
DictionaryRef GetRvTypeList() { return Tables()->rvTypeList; }
DictionaryRef GetRvExList() { return Tables()->rvExList; }

QString GetFileExtension(const QString& path) {
    // Without a slash the index is -1 and the whole path is taken as the name. Cutting at the
    // slash first keeps periods in folder names out of the answer: "/a.b/photo" gives an empty
    // extension, not "b/photo".
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    const QString name = path.mid(slash + 1);
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot <= 0) return {}; // no period, or only a leading one
    return name.mid(dot + 1);
}

QString GetImgMacTypeForExtension(const QString& extension) {
    // One snapshot serves both lookups, so a rebuild in between cannot mix two sets. For "jpe" the
    // first gives the name "JPEG" and the second the code "JPEG".
    const auto t = Tables();
    const QString name = TypeNameFor(t->rvExList, extension);
    if (name.isEmpty()) return {};
    return t->typeList->Lookup(name, QString()).StringValue();
}

QString GetImgFileMacType(const QString& path) {
    if (path.isEmpty()) return {};
    return GetImgMacTypeForExtension(GetFileExtension(path));
}

QString GetImgExtensionForMacType(const QString& macType) {
    const auto t = Tables();
    const QString name = TypeNameFor(t->rvTypeList, macType);
    if (name.isEmpty()) return {};
    return t->exList->Lookup(name, QString()).StringValue();
}

QString GetImgTypeNameForMacType(const QString& macType) {
    if (macType.isEmpty()) return {};
    // The lookup uses the code untrimmed, since the blank in "PDF " is part of the key; only the
    // fallback for an unknown code is trimmed.
    const QString name = Tables()->rvTypeList->Lookup(macType, macType.trimmed()).StringValue();
    // Two of the table's names are words of the table, not of users.
    static const std::pair<const char*, const char*> kShown[] = {
        {"PhotoshopPSD", "Photoshop (PSD)"},
        {"QTImage", "QuickTime image"},
    };
    for (const auto& [table, shown] : kShown) {
        if (name == QLatin1String(table)) return QString::fromLatin1(shown);
    }
    return name;
}

QString GetImgUTIForExtension(const QString& extension) {
    const QString name = TypeNameFor(Tables()->rvExList, extension);
    static const std::pair<const char*, const char*> kUtis[] = {
        {"BMP", "com.microsoft.bmp"}, {"JPEG", "public.jpeg"},
        {"PDF", "com.adobe.pdf"},     {"PNG", "public.png"},
        {"PhotoshopPSD", "com.adobe.photoshop-image"}, {"TIFF", "public.tiff"},
    };
    // An unknown extension arrives here as an empty name and matches no entry, and neither does a
    // known type outside the list, such as GIF.
    for (const auto& [type, uti] : kUtis) {
        if (name.compare(QLatin1String(type), Qt::CaseInsensitive) == 0) return QString::fromLatin1(uti);
    }
    return {};
}

void InstallImageFileTest() {
    BasicFileInfo::SetImageFileTest([](const FolderItem& item, bool viewerOnly) {
        return !item.IsNull() && IsImageFile(item.Name(), viewerOnly);
    });
}

bool IsImageFile(const QString& path, bool viewerOnly) {
    const QString code = GetImgFileMacType(path);
    if (code.isEmpty()) return false;
    if (!viewerOnly) return true;
    // The primary code is mapped back to its type name for the comparison. "a.gif" yields "GIFf",
    // then "GIF", which is in the table but not in the list below, so it passes only when
    // viewerOnly is false.
    const QString name = TypeNameFor(Tables()->rvTypeList, code);
    static const char* const kEditable[] = {"BMP", "JPEG", "PICT", "PNG", "PhotoshopPSD", "QTImage", "TIFF"};
    for (const char* e : kEditable) {
        if (name.compare(QLatin1String(e), Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

} // namespace kavio::FileTypeMng
