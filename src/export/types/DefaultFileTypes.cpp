/*
 * Builds one shared FileType object for each row of a constant table, once per process, and hands
 * the objects out by row position. Initialization fills an array for the named accessors and a
 * list for enumeration, both guarded by one mutex that the readers take too. Until it has run, the
 * accessors give null and the list is empty.
 */
#include "export/types/DefaultFileTypes.h"

#include <array>
#include <mutex>

namespace kavio::DefaultFileTypes {

namespace {

// Extensions carry their period and are joined by semicolons; an empty string means the type has
// none.
struct Row {
    const char* name;
    const char* extensions;
    const char* macType;
    const char* macCreator;
};

constexpr std::array<Row, 14> kRows = {{
    {"Folder", "", "fold", "MACS"},
    {"image/jpeg", ".jpeg;.jpg;.jpe", "JPEG", "ogle"},
    {"Any", "", "????", "????"},
    {"AliasFile", "", "????", "adrp"},
    {"Volume", "", "disk", "????"},
    {"kavioPickupFolder", ".pickup", "????", "????"},
    {"Application", ".app", "????", "APPL"},
    {"PlanePref", ".ppref", "????", "????"},
    {"image/gif", ".gif", "GIFf", "prvw"},
    {"image/jpeg2000", ".jp2", "jp2 ", "????"},
    {"image/pict", ".pict;.pic;.pct", "PICT", "ttxt"},
    {"image/png", ".png", "PNGf", "ogle"},
    {"image/x-quicktime", ".qtif;.qti", "qtif", "ogle"},
    {"image/tiff", ".jfx;.tif;.tiff", "TIFF", "????"},
}};

// Each enumerator is the position of its row in kRows, so a row inserted or moved there needs the
// same change here, or the accessors hand out a neighbouring type.
enum Index { kFolder, kJpeg, kAny, kAlias, kVolume, kPickup, kApp, kPlanePref, kGif, kJpeg2000, kPict, kPng, kQt, kTiff };

std::mutex gMutex;
std::array<FileTypeRef, 14> gTypes;
std::vector<FileTypeRef> gAll;

FileTypeRef Get(Index i) {
    std::lock_guard lock(gMutex);
    return gTypes[size_t(i)];
}

} // namespace

void _Initialize() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (size_t i = 0; i < kRows.size(); ++i) {
            const Row& row = kRows[i];
            FileTypeRef t =
                FileType::CreateImported(QString::fromLatin1(row.name), QString::fromLatin1(row.extensions),
                                         QString::fromLatin1(row.macType), QString::fromLatin1(row.macCreator));
            {
                // The lock covers only the two stores. It must be released before Get below, which
                // takes the same non-recursive mutex.
                std::lock_guard lock(gMutex);
                gTypes[i] = t;
                gAll.push_back(t);
            }
            (void)Get(Index(i))->ToString(); // registers it
        }
    });
}

FileTypeRef Folder() { return Get(kFolder); }
FileTypeRef ImageJpeg() { return Get(kJpeg); }
FileTypeRef Any() { return Get(kAny); }
FileTypeRef AliasFile() { return Get(kAlias); }
FileTypeRef Volume() { return Get(kVolume); }
FileTypeRef Pickup() { return Get(kPickup); }
FileTypeRef Application() { return Get(kApp); }
FileTypeRef PlanePref() { return Get(kPlanePref); }
FileTypeRef ImageGif() { return Get(kGif); }
FileTypeRef ImageJpeg2000() { return Get(kJpeg2000); }
FileTypeRef ImagePict() { return Get(kPict); }
FileTypeRef ImagePng() { return Get(kPng); }
FileTypeRef ImageXQuicktime() { return Get(kQt); }
FileTypeRef ImageTiff() { return Get(kTiff); }

std::vector<FileTypeRef> AllFileTypes() {
    std::lock_guard lock(gMutex);
    // The list is copied under the lock, so callers iterate without holding it.
    return gAll;
}

} // namespace kavio::DefaultFileTypes
