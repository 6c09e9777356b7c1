/*
 * Builds the file type objects once from a constant table and hands them out by position; the
 * accessors go through Types(), which runs the one-time set-up before it touches the list.
 */
#include "picture/edit/KavioImgSaveFileTypes.h"

#include <mutex>

namespace kavio::KavioImgSaveFileTypes {

namespace {

struct Row {
    const char* name;
    const char* extensions;
    const char* macType;
    const char* macCreator;
    const char* uti;
};

// The accessors below pick by index, so the order of the rows matters: a row put in front would
// make Jpeg() answer another type.
constexpr Row kRows[] = {
    {"image/jpeg", ".jpg;.jpeg", "JPEG", "prvw", "public.jpeg"},
    {"image/png", ".png", "PNGf", "ogle", "public.png"},
    {"image/tiff", ".tif;.tiff", "TIFF", "????", "public.tiff"},
    {"image/x-bmp", ".bmp", "BMPf", "ogle", "com.microsoft.bmp"},
};

std::once_flag g_once;
std::vector<FileTypeRef> g_types;

const std::vector<FileTypeRef>& Types() {
    _Initialize();
    return g_types;
}

} // namespace

void _Initialize() {
    // Threads that arrive during the first run wait here until the list is full.
    std::call_once(g_once, [] {
        for (const Row& r : kRows) {
            FileTypeRef t = FileType::CreateImported(QString::fromLatin1(r.name), QString::fromLatin1(r.extensions),
                                                     QString::fromLatin1(r.macType), QString::fromLatin1(r.macCreator),
                                                     QString::fromLatin1(r.uti));
            t->ToString(); // registers the type
            g_types.push_back(std::move(t));
        }
    });
}

FileTypeRef Jpeg() { return Types()[0]; }
FileTypeRef Png() { return Types()[1]; }
FileTypeRef ImageTiff() { return Types()[2]; }
FileTypeRef ImageXBmp() { return Types()[3]; }
// Answers a copy of the list, so a caller may reorder it without upsetting the indexes above.
std::vector<FileTypeRef> AllFileTypes() { return Types(); }

} // namespace kavio::KavioImgSaveFileTypes
