// The image-type table's look-ups.
#include "export/types/FileTypeMng.h"

#include "platform/files/BasicFileInfo.h"

#include <gtest/gtest.h>

namespace kavio::FileTypeMng {
namespace {

// GetFileExtension keeps the letters as written, while the look-ups by extension ignore case, so
// "IMG_0001.JPG" gives "JPG" yet still finds "JPEG". An empty code means that the table does not
// know the extension.
TEST(FileTypeMngTest, FileNamesToCodesAndPictureTests) {
    struct Row {
        const char* path;
        const char* extension;
        const char* code;
        bool picture;
        bool editable;
        const char* uti; // for the extension
    };
    // The extension starts after the last dot of the last path part: "archive.tar.gz" gives "gz",
    // and the dot in "/folder.jpg/inner" does not count. A dot that begins the name starts no
    // extension, so ".jpg" has none while ".hidden.png" has "png".
    const Row rows[] = {
        {"/photos/IMG_0001.JPG", "JPG", "JPEG", true, true, "public.jpeg"},
        {"photo.Jpeg", "Jpeg", "JPEG", true, true, "public.jpeg"},
        {"scan.bitmap", "bitmap", "BMP ", true, true, "com.microsoft.bmp"},
        {"anim.gif", "gif", "GIFf", true, false, ""},
        {"drawing.ai", "ai", "PDF ", true, false, "com.adobe.pdf"},
        {"clip.qtif", "qtif", "qtif", true, true, ""},
        {"layers.psd", "psd", "8BPS", true, true, "com.adobe.photoshop-image"},
        {"old.pntg", "pntg", "PNTG", true, false, ""},
        {"x.pct", "pct", "PICT", true, true, ""},
        {"a.TIFF", "TIFF", "TIFF", true, true, "public.tiff"},
        {"b.png", "png", "PNGf", true, true, "public.png"},
        {"c.tga", "tga", "TPIC", true, false, ""},
        {"d.sgi", "sgi", ".SGI", true, false, ""},
        {"e.eps", "eps", "EPS ", true, false, ""},
        {"new.webp", "webp", "", false, false, ""},
        {"new.heic", "heic", "", false, false, ""},
        {"new.jp2", "jp2", "", false, false, ""},
        {"archive.tar.gz", "gz", "", false, false, ""},
        {".jpg", "", "", false, false, ""},
        {"/home/u/.hidden.png", "png", "PNGf", true, true, "public.png"},
        {"ends.with.", "", "", false, false, ""},
        {"noperiod", "", "", false, false, ""},
        {"/folder.jpg/inner", "", "", false, false, ""},
        {"", "", "", false, false, ""},
    };
    for (const Row& r : rows) {
        const QString path = QString::fromUtf8(r.path);
        EXPECT_EQ(GetFileExtension(path), QString::fromLatin1(r.extension)) << r.path;
        EXPECT_EQ(GetImgFileMacType(path), QString::fromLatin1(r.code)) << r.path;
        EXPECT_EQ(IsImageFile(path, false), r.picture) << r.path;
        // With true the test is stricter: gif, ai, pntg, tga, sgi and eps are pictures but fail
        // it.
        EXPECT_EQ(IsImageFile(path, true), r.editable) << r.path;
        // An empty result does not mean an unknown type: "gif" and "pct" have codes but no UTI
        // here.
        EXPECT_EQ(GetImgUTIForExtension(QString::fromLatin1(r.extension)), QString::fromLatin1(r.uti)) << r.path;
    }
}

TEST(FileTypeMngTest, CodesAndExtensionsNormaliseThroughTheTypeName) {
    // Codes ignore case but are compared at full length: "GIFF" finds the entry written "GIFf",
    // while "BMP" without its fourth character, a space, finds nothing.
    const std::pair<const char*, const char*> codeToExt[] = {
        {"JPEG", "jpg"}, {"JFIF", "jpg"}, {"jfif", "jpg"}, {"TIFF", "tif"}, {"BMPf", "bmp"}, {"BMP ", "bmp"},
        {"BMP", ""},     {"8BPS", "psd"}, {"PNTG", "pntg"}, {"GIFF", "gif"}, {"qtif", "qtif"}, {"????", ""},
        {"", ""},        {"PDF ", "pdf"}, {".SGI", "sgi"},
    };
    for (const auto& [code, ext] : codeToExt) {
        EXPECT_EQ(GetImgExtensionForMacType(QString::fromLatin1(code)), QString::fromLatin1(ext)) << code;
    }
    // Extensions ignore case but are not trimmed, so "jpg " with a space and ".jpg" with its dot
    // find nothing.
    const std::pair<const char*, const char*> extToCode[] = {
        {"jpe", "JPEG"}, {"JPEG", "JPEG"}, {"bitmap", "BMP "}, {"ai", "PDF "}, {"tiff", "TIFF"},
        {"giff", "GIFf"}, {"", ""},        {"jpg ", ""},       {".jpg", ""},
    };
    for (const auto& [ext, code] : extToCode) {
        EXPECT_EQ(GetImgMacTypeForExtension(QString::fromLatin1(ext)), QString::fromLatin1(code)) << ext;
    }
    // Round trips settle on the primary forms.
    EXPECT_EQ(GetImgMacTypeForExtension(GetImgExtensionForMacType(QStringLiteral("JFIF"))), QStringLiteral("JPEG"));
    EXPECT_EQ(GetImgExtensionForMacType(GetImgMacTypeForExtension(QStringLiteral("tiff"))), QStringLiteral("tif"));
}

// The names that questions show: a format as users know it, never one of
// the table's run-together words.
TEST(FileTypeMngTest, TypeNamesAreTheOnesUsersKnow) {
    // A code unknown to the table comes back as it is, as "WEBP" does, so a question still has a
    // name to show.
    const std::pair<const char*, const char*> cases[] = {
        {"PNGf", "PNG"}, {"JFIF", "JPEG"}, {"BMP ", "BMP"}, {"8BPS", "Photoshop (PSD)"},
        {"qtif", "QuickTime image"}, {"PNTG", "MacPaint"}, {"WEBP", "WEBP"}, {"", ""},
    };
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(GetImgTypeNameForMacType(QString::fromLatin1(code)), QString::fromLatin1(name)) << code;
    }
}

TEST(FileTypeMngTest, TheDictionariesAndTheOneTimeBuild) {
    const int before = BuildCount();
    const DictionaryRef types = GetTypeList();
    const int built = BuildCount();
    // The table is built on first use: the rise is 1 if this test runs alone and 0 if an earlier
    // one in the same process has already used it.
    EXPECT_LE(built - before, 1);
    EXPECT_EQ(types->Count(), 13);
    EXPECT_EQ(GetExList()->Count(), 13);
    EXPECT_EQ(GetRvTypeList()->Count(), 15); // JPEG and BMP have two codes each
    EXPECT_EQ(GetRvExList()->Count(), 20);
    EXPECT_EQ(types->Key(0).StringValue(), QStringLiteral("BMP"));
    EXPECT_EQ(types->Value(QStringLiteral("bmp")).StringValue(), QStringLiteral("BMP "));
    EXPECT_EQ(GetExList()->Value(QStringLiteral("JPEG")).StringValue(), QStringLiteral("jpg"));
    IsImageFile(QStringLiteral("x.png"), true);
    EXPECT_EQ(BuildCount(), built); // later look-ups find it built
    Init();
    // Init builds again even when the table is there, and the entries are not doubled by it: the
    // count stays 13.
    EXPECT_EQ(BuildCount(), built + 1);
    EXPECT_EQ(GetTypeList()->Count(), 13);
}

// Once installed, the file services' picture test is this table's: the same
// answers for the types the built-in list and the table disagree on.
TEST(FileTypeMngTest, FileServicesAskTheTableOnceInstalled) {
    InstallImageFileTest();
    struct Row {
        const char* path;
        bool picture;
        bool editable;
    };
    // The test goes by the name alone, as none of these files is created. "pic" is missing from
    // this table although the default type image/pict lists it, so "/p/x.pic" is no picture here.
    const Row rows[] = {
        {"/p/IMG_0001.JPG", true, true}, {"/p/drawing.ai", true, false}, {"/p/old.pntg", true, false},
        {"/p/figure.eps", true, false},  {"/p/new.webp", false, false},  {"/p/new.heic", false, false},
        {"/p/x.pic", false, false},      {"/p/anim.gif", true, false},   {"/p/.jpg", false, false},
    };
    for (const Row& r : rows) {
        const FolderItem item(QString::fromLatin1(r.path));
        EXPECT_EQ(BasicFileInfo::FInfo_IsImageFile(item, false), r.picture) << r.path;
        EXPECT_EQ(BasicFileInfo::FInfo_IsImageFile(item, true), r.editable) << r.path;
    }
    EXPECT_FALSE(BasicFileInfo::FInfo_IsImageFile(FolderItem(), false));
    // The setting outlives this test, so it is taken back for later ones in the process. The
    // checks above are EXPECTs, which do not leave the function, so this line runs after a failed
    // row too.
    BasicFileInfo::SetImageFileTest(nullptr);
}

} // namespace
} // namespace kavio::FileTypeMng
