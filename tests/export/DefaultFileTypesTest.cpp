// The fourteen default file types.
#include "export/types/DefaultFileTypes.h"

#include <gtest/gtest.h>

namespace kavio::DefaultFileTypes {
namespace {

// The checks before _Initialize hold only while nothing else in this process has registered the
// types, so a further test that calls _Initialize would have to run after this one.
TEST(DefaultFileTypesTest, RegisteredInTableOrder) {
    // Before start-up has run, nothing is there.
    EXPECT_FALSE(Folder());
    EXPECT_FALSE(ImageTiff());
    EXPECT_TRUE(AllFileTypes().empty());
    EXPECT_TRUE(FileTypeRegistry::Lookup(QStringLiteral("PlanePref")).empty());

    _Initialize();

    struct Row {
        FileTypeRef type;
        const char* name;
        const char* extensions;
        const char* macType;
        const char* creator;
    };
    // Built after _Initialize because each row copies the reference its accessor returns at that
    // moment; built earlier, the rows would hold the empty references checked above.
    const Row rows[] = {
        {Folder(), "Folder", "", "fold", "MACS"},
        {ImageJpeg(), "image/jpeg", ".jpeg;.jpg;.jpe", "JPEG", "ogle"},
        {Any(), "Any", "", "????", "????"},
        {AliasFile(), "AliasFile", "", "????", "adrp"},
        {Volume(), "Volume", "", "disk", "????"},
        {Pickup(), "kavioPickupFolder", ".pickup", "????", "????"},
        {Application(), "Application", ".app", "????", "APPL"},
        {PlanePref(), "PlanePref", ".ppref", "????", "????"},
        {ImageGif(), "image/gif", ".gif", "GIFf", "prvw"},
        {ImageJpeg2000(), "image/jpeg2000", ".jp2", "jp2 ", "????"},
        {ImagePict(), "image/pict", ".pict;.pic;.pct", "PICT", "ttxt"},
        {ImagePng(), "image/png", ".png", "PNGf", "ogle"},
        {ImageXQuicktime(), "image/x-quicktime", ".qtif;.qti", "qtif", "ogle"},
        {ImageTiff(), "image/tiff", ".jfx;.tif;.tiff", "TIFF", "????"},
    };
    const std::vector<FileTypeRef> all = AllFileTypes();
    // An ASSERT, since the loop below indexes the list up to 13 and must not run on a shorter one.
    ASSERT_EQ(all.size(), 14u);
    for (size_t i = 0; i < 14; ++i) {
        const Row& r = rows[i];
        ASSERT_TRUE(r.type) << r.name;
        EXPECT_EQ(all[i], r.type) << r.name;
        EXPECT_EQ(r.type->Name(), QString::fromLatin1(r.name));
        EXPECT_EQ(r.type->Extensions(), QString::fromLatin1(r.extensions)) << r.name;
        EXPECT_EQ(r.type->MacType(), QString::fromLatin1(r.macType)) << r.name;
        EXPECT_EQ(r.type->MacCreator(), QString::fromLatin1(r.creator)) << r.name;
        EXPECT_TRUE(r.type->MimeType().isEmpty());
        EXPECT_TRUE(r.type->ConformsTo().isEmpty());
        EXPECT_TRUE(r.type->UTI().isEmpty());
        EXPECT_TRUE(r.type->Imported());
        EXPECT_TRUE(r.type->IsRegistered()) << r.name;
        const auto found = FileTypeRegistry::Lookup(QString::fromLatin1(r.name));
        ASSERT_EQ(found.size(), 1u) << r.name;
        EXPECT_EQ(found[0], r.type);
    }
    // The match ignores case and the folders before the name: ".ppref" fits "pluginsetting.PPREF".
    EXPECT_TRUE(PlanePref()->MatchesFileName(QStringLiteral("/plugins/x/pluginsetting.PPREF")));
    EXPECT_FALSE(PlanePref()->MatchesFileName(QStringLiteral("script.zbs")));
    // The text ".jfx;.tif;.tiff" is split at the semicolons, keeps its order and loses its dots.
    EXPECT_EQ(ImageTiff()->ExtensionList(), (QStringList{QStringLiteral("jfx"), QStringLiteral("tif"),
                                                         QStringLiteral("tiff")}));

    // Changing a registered type withdraws it until it is turned into text again.
    const FileTypeRef extra = FileType::Create();
    extra->SetName(QStringLiteral("Folder"));
    // ToString is more than a check here: it registers the type, which is why the look-up that
    // follows finds it.
    EXPECT_EQ(extra->ToString(), QStringLiteral("Folder"));
    // Two types may carry one name: the default "Folder" and this one both come back, and the
    // lower-case query shows that case is ignored.
    EXPECT_EQ(FileTypeRegistry::Lookup(QStringLiteral("folder")).size(), 2u);
    extra->SetMacType(QStringLiteral("xxxx"));
    EXPECT_FALSE(extra->IsRegistered());
    // Only the default "Folder" is left.
    EXPECT_EQ(FileTypeRegistry::Lookup(QStringLiteral("Folder")).size(), 1u);
}

} // namespace
} // namespace kavio::DefaultFileTypes
