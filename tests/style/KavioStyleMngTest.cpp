// The style document and the cascaded property lookup.
#include "style/ImagePatt.h"
#include "style/ImageTemplate.h"
#include "style/KavioStyleMng.h"
#include "StyleTestSupport.h"
#include "support/FileTreeSupport.h"

#include <QtCore/QBuffer>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kavio {
namespace {

using namespace KavioStyleMng;
using test::Rgb;

// Checks that a style document is loaded, refused or replaced as a whole, and that a dotted path
// plus a property name resolves to a typed value. A test writes entries of the form
// path.*name=[text] into a theme folder, makes that theme current with LoadStyle, then asks
// GetProp, which walks from the longest path towards "app" until an entry can be read as the
// wanted type. When no entry fits, the built-in default of the name answers, or Nil if there is
// none. The current style is shared by the whole process, so the fixture resets it before and
// after each test.
class KavioStyleMngTest : public ::testing::Test {
protected:
    void SetUp() override { ResetForTesting(); }
    void TearDown() override { ResetForTesting(); }

    // Makes a theme "T" with the entries current.
    void Load(const QStringList& entries, const QString& theme = QStringLiteral("T")) {
        themes.WriteStyle(theme, entries);
        // ASSERT_TRUE returns from this helper only. After a failed load the calling test goes on,
        // so its own expectations fail too.
        ASSERT_TRUE(LoadStyle(themes.StyleFile(theme)));
    }

    // gtest builds a new fixture object for each test, so a theme written by one test does not
    // come from another's folder object.
    test::ThemeFolder themes;
};

// A theme whose folder names are not UTF-8 (a lone 0xFF, a Latin-1 "é"), as
// another program left them: its style document, its patterns and its
// frames are read by their bytes.
TEST_F(KavioStyleMngTest, AThemeWhoseFolderNamesAreNotUtf8IsRead) {
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    // One grey image serves as the pattern piece and as the three parts of the frame.
    ASSERT_TRUE(test::Filled(8, 8, QColor(128, 128, 128)).save(&png, "PNG"));
    auto write = [](const QByteArray& path, const QByteArray& bytes) { ASSERT_TRUE(test::WriteBytes(path, bytes)); };
    for (const QByteArray& theme : {QByteArray("T\xff"), QByteArray("L\xe9")}) {
        SCOPED_TRACE(theme.toHex().toStdString());
        // The path stays a QByteArray from here on, because a lone 0xFF or 0xE9 is not valid UTF-8
        // and would not survive a round trip through a QString.
        const QByteArray folder = QFile::encodeName(themes.Root()) + '/' + theme;
        const QByteArray pattern = folder + "/P\xe9", frame = folder + "/F\xff";
        // mkdir makes one level at a time, so the theme folder has to come first in this list,
        // before the two folders inside it.
        for (const QByteArray& f : {folder, pattern, frame}) ASSERT_EQ(::mkdir(f.constData(), 0700), 0);
        const test::ScopedTreeRemoval removal(folder);
        write(folder + "/style.ppref", "!Format=[PlanePrefs]\n!DocumentName=[Class:KavioStyle]\napp.*textSize=[12]\n");
        write(pattern + "/patt.ppref", "!Format=[PlanePrefs]\n!DocumentName=[Class:ImagePatt]\nImgExtension=[png]\n"
                                      "Info_Creator=[me]\n");
        // The number in the file name is the piece number: this is the file that Piece(5) must
        // find below.
        write(pattern + "/5.png", png.data());
        write(frame + "/template.ppref", "!Format=[PlanePrefs]\n!DocumentName=[Class:ImageTemplate]\n"
                                        "ImgFrameRGB=[c.png]\nImgFrameMask=[c.png]\nImgPictureMask=[c.png]\n");
        write(frame + "/c.png", png.data());

        ASSERT_TRUE(LoadStyle(FolderItem::FromNativeBytes(folder + "/style.ppref")));
        EXPECT_EQ(GetValueForKey("app.*textSize"), "12");
        const ImagePatt patt(FolderItem::FromNativeBytes(pattern + "/patt.ppref"));
        EXPECT_TRUE(patt.IsInited());
        EXPECT_EQ(patt.Info_Creator, "me");
        EXPECT_TRUE(patt.Piece(5));
        EXPECT_TRUE(ImageTemplate(FolderItem::FromNativeBytes(frame + "/template.ppref")).IsInited());
    }
}

TEST_F(KavioStyleMngTest, WithoutAStyleEveryLookupGivesTheDefaultOfItsName) {
    // 1000 and 3 are types the lookup has no reading for. They belong in the list because the
    // default depends on the name alone, not on the type asked for.
    for (int type : {int(TypeInteger), int(TypeColor), int(TypeString), 1000, 3}) {
        for (const char* path : {"app", "app.folderView.tab.active"}) {
            EXPECT_EQ(GetProp(path, "fillColor", type).ColorValue(), Rgb(0xEE, 0xEE, 0xEE));
            EXPECT_EQ(GetProp(path, "lineColor", type).ColorValue(), Rgb(0x80, 0x80, 0x80));
            EXPECT_EQ(GetProp(path, "textColor", type).ColorValue(), Rgb(0, 0, 0));
            // The name is matched without regard to case, and the answer stays an Integer even
            // when a colour or a string was asked for.
            const Variant width = GetProp(path, "LINEWIDTH", type);
            EXPECT_EQ(width.VarType(), Variant::TypeInteger);
            EXPECT_EQ(width.IntegerValue(), 1);
            // textSize has no built-in default, so the fallback is Nil instead of a number.
            EXPECT_TRUE(GetProp(path, "textSize", type).IsNil());
        }
    }
    EXPECT_EQ(GetStyleName(), "");
    EXPECT_EQ(GetValueForKey("app.*fillColor"), "");
    EXPECT_TRUE(GetFileForName("anything").IsNull());
}

TEST_F(KavioStyleMngTest, TheLongestPathWithAnAcceptableValueWins) {
    Load({"app.*textColor=[&c102030]", "app.*textSize=[12]", "app.folderView.panel.*textSize=[large]",
          "app.folderView.*textSize=[-0.2]", "app.folderView.tab.*textColor=[&c405060]"});
    // There is no entry for app.folderView.tab.active itself. Dropping the last part gives
    // app.folderView.tab, whose entry wins over the more general one at app.
    EXPECT_EQ(GetProp("app.folderView.tab.active", "textColor", TypeColor).ColorValue(), Rgb(0x40, 0x50, 0x60));
    EXPECT_EQ(GetProp("app.folderView.panel", "textColor", TypeColor).ColorValue(), Rgb(0x10, 0x20, 0x30));
    // Letters at the panel and -0.2 at folderView are passed over.
    EXPECT_EQ(GetProp("app.folderView.panel", "textSize", TypeInteger).IntegerValue(), 12);
    // The same key serves every kind; the reading decides.
    EXPECT_EQ(GetProp("app.folderView.panel", "textSize", TypeString).StringValue(), "large");
    EXPECT_EQ(GetStyleName(), "T");
    EXPECT_EQ(GetValueForKey("APP.*TEXTSIZE"), "12");
}

// Each case is the only entry of its document and "p" has no built-in default. The answer is
// therefore either the reading of that one text or Nil.
TEST_F(KavioStyleMngTest, ValuesReadByKind) {
    struct Case {
        int type;
        const char* text;
        Variant expected; // Nil: not accepted, so the lookup answers Nil
    };
    // Integers are read up to the first character that does not fit: "9.99" gives 9 and "0x10"
    // gives 0, while "&h1F" is hexadecimal, 1 * 16 + 15 = 31. Text without leading digits is
    // refused, and so is "-0.2", although "0" and "-4" pass. Colours need the &c prefix. Each pair
    // of digits is read on its own up to a bad digit, so "G1" gives 0 and "FG" gives 15, and a
    // fourth pair does not change the colour.
    const std::vector<Case> cases = {
        {TypeInteger, "0", int64_t(0)},
        {TypeInteger, "0x10", int64_t(0)},
        {TypeInteger, "-4", int64_t(-4)},
        {TypeInteger, "9.99", int64_t(9)},
        {TypeInteger, "&h1F", int64_t(31)},
        {TypeInteger, ".5", Variant()},
        {TypeInteger, "abc", Variant()},
        {TypeInteger, "-0.2", Variant()},
        {TypeDouble, ".5", 0.5},
        {TypeDouble, "0", 0.0},
        {TypeDouble, "-2.25e1", -22.5},
        {TypeDouble, "abc", Variant()},
        {TypeString, "Helvetica Neue", "Helvetica Neue"},
        {TypeBoolean, "TRUE", true},
        {TypeBoolean, "False", false},
        {TypeBoolean, "yes", Variant()},
        {TypeBoolean, "1", Variant()},
        {TypeColor, "&cFF8000", Rgb(255, 128, 0)},
        {TypeColor, "&CFF8000", Rgb(255, 128, 0)},
        {TypeColor, "&cFF800080", Rgb(255, 128, 0)},
        {TypeColor, "&cG18000", Rgb(0, 128, 0)},
        {TypeColor, "&cFG8000", Rgb(15, 128, 0)},
        {TypeColor, "#FF8000", Variant()},
        {TypeColor, "FF8000", Variant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("type %1, text %2").arg(c.type).arg(c.text).toStdString());
        Load({QStringLiteral("app.part.*p=[%1]").arg(c.text)});
        const Variant got = GetProp("app.part", "p", c.type);
        EXPECT_EQ(got.VarType(), c.expected.VarType());
        // Colours are compared by their colour value. A refused colour is Nil and goes to the
        // other branch, where it must equal the expected Nil.
        if (c.type == TypeColor && !got.IsNil()) {
            EXPECT_EQ(got.ColorValue(), c.expected.ColorValue());
        } else {
            EXPECT_TRUE(got.Equals(c.expected)) << got.StringValue().toStdString();
        }
    }
}

TEST_F(KavioStyleMngTest, AShortColourIsLoggedAndPassedOver) {
    test::SyslogCapture log;
    // The nearer entry has the prefix but only four digits, and the farther one has no prefix.
    // Neither is usable, so the built-in black answers.
    Load({"app.folderView.*textColor=[&cFF80]", "app.*textColor=[#FF8000]"});
    EXPECT_EQ(GetProp("app.folderView.tab", "textColor", TypeColor).ColorValue(), Rgb(0, 0, 0));
    // Only the short value is logged. A text without the &c prefix is passed over silently.
    ASSERT_EQ(log.Lines().size(), 1);
    EXPECT_EQ(log.Lines().at(0),
              "[err] sender=KavioStyleMng,msg=Exception at GetProp, key=app.folderView.*textColor,type=16");
}

TEST_F(KavioStyleMngTest, TypesOutsideTheTableGiveTheDefaultOfTheName) {
    Load({"app.*lineWidth=[3]", "app.*size=[3]"});
    // The document says 3, but for a type outside the table its entry is not used, so the built-in
    // 1 answers.
    EXPECT_EQ(GetProp("app.x", "lineWidth", 3).IntegerValue(), 1);
    EXPECT_TRUE(GetProp("app.x", "size", 3).IsNil());
    // "lineWidth" asked as a Double without a usable entry: the Integer 1.
    Load({"app.*lineWidth=[wide]"});
    const Variant width = GetProp("app.x", "lineWidth", TypeDouble);
    EXPECT_EQ(width.VarType(), Variant::TypeInteger);
    EXPECT_EQ(width.IntegerValue(), 1);
}

TEST_F(KavioStyleMngTest, PicturesPatternsAndFramesComeFromTheThemeFolder) {
    themes.WritePng("T/close.png", test::Filled(4, 3, Qt::red));
    themes.WritePng("T/sub/deep.png", test::Filled(4, 3, Qt::red));
    themes.WritePng("outside.png", test::Filled(4, 3, Qt::red));
    themes.WriteDoc("T/Patt/patt.ppref", "Class:ImagePatt", {"ColorBackground=[&c00FF00]"});
    // The right document class under the wrong file name: a pattern folder needs patt.ppref.
    // BadPatt below is the reverse, the right file name with the wrong class.
    themes.WriteDoc("T/NoPatt/other.ppref", "Class:ImagePatt", {});
    themes.WriteDoc("T/BadPatt/patt.ppref", "Class:Other", {});
    themes.WritePng("T/Frame/f.png", test::Filled(8, 8, Qt::gray));
    themes.WriteDoc("T/Frame/template.ppref", "Class:ImageTemplate",
                    {"ImgFrameRGB=[f.png]", "ImgFrameMask=[f.png]", "ImgPictureMask=[f.png]"});
    // The entries at app are good, and those nearer to the asked paths are broken in different
    // ways: a missing file, a name that leads out of the folder or into a subfolder, a folder
    // without its document, a plain file where a folder is needed. The lookup must pass over them
    // and arrive at app, just as it does for unreadable text.
    Load({"app.*img=[close.png]", "app.a.*img=[missing.png]", "app.b.*img=[../outside.png]",
          "app.c.*img=[sub/deep.png]", "app.d.*img=[..]", "app.*patt=[Patt]", "app.a.*patt=[NoPatt]",
          "app.b.*patt=[BadPatt]", "app.c.*patt=[close.png]", "app.*frame=[Frame]", "app.a.*frame=[Patt]"});

    for (const char* path : {"app.a", "app.b", "app.c", "app.d"}) {
        SCOPED_TRACE(path);
        const Picture picture = GetProp(path, "img", TypePicture).ObjectAs<PictureObject>();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->Width(), 4);
        const auto pattern = GetProp(path, "patt", TypePattern).ObjectAs<ImagePatt>();
        ASSERT_TRUE(pattern);
        // The colour comes from T/Patt/patt.ppref, which shows that the pattern at app answered. A
        // pattern with a background colour and no pieces is accepted.
        EXPECT_EQ(pattern->BGColor, Rgb(0, 255, 0));
        const auto frame = GetProp(path, "frame", TypeTemplate).ObjectAs<ImageTemplate>();
        ASSERT_TRUE(frame);
        EXPECT_TRUE(frame->IsInited());
    }
    // Made anew by every lookup.
    EXPECT_NE(GetProp("app", "img", TypePicture).ObjectValue(), GetProp("app", "img", TypePicture).ObjectValue());
    // Names never leave the theme folder.
    for (const char* name : {"../outside.png", "sub/deep.png", "..", ".", "", "/etc/passwd"}) {
        EXPECT_TRUE(GetFileForName(name).IsNull()) << name;
    }
    EXPECT_EQ(GetFileForName("close.png").NativePath(), themes.Path("T/close.png"));
    EXPECT_EQ(GetStyleFolder().NativePath(), themes.Path("T"));

    Load({"app.*img=[missing.png]"}, "U");
    // Here no entry nearer to the root can step in, and a picture has no built-in default, so the
    // answer is Nil.
    EXPECT_TRUE(GetProp("app.a", "img", TypePicture).IsNil());
}

TEST_F(KavioStyleMngTest, ARefusedDocumentKeepsThePreviousStyle) {
    Load({"app.*textColor=[&c010203]"});
    // Kept to show that a refused load leaves the serial alone, while the successful one at the
    // end raises it.
    const uint64_t serial = GetStyleSerial();
    // Four ways to be refused follow: a wrong document class, a text without the header lines, a
    // file that does not exist, and a null item.
    themes.WriteDoc("Other/style.ppref", "Class:ImagePatt", {"app.*textColor=[&c0A0B0C]"});
    themes.WriteText("Plain/style.ppref", "app.*textColor=[&c0A0B0C]\n");
    EXPECT_FALSE(LoadStyle(themes.StyleFile("Other")));
    EXPECT_FALSE(LoadStyle(themes.StyleFile("Plain")));
    EXPECT_FALSE(LoadStyle(themes.StyleFile("Missing")));
    EXPECT_FALSE(LoadStyle(FolderItem()));
    EXPECT_EQ(GetStyleName(), "T");
    EXPECT_EQ(GetStyleSerial(), serial);
    EXPECT_EQ(GetProp("app.x", "textColor", TypeColor).ColorValue(), Rgb(1, 2, 3));

    // Letter case of the document name does not matter.
    themes.WriteDoc("Lower/style.ppref", "class:kaviostyle", {"app.*textColor=[&c0A0B0C]"});
    EXPECT_TRUE(LoadStyle(themes.StyleFile("Lower")));
    EXPECT_EQ(GetStyleName(), "Lower");
    EXPECT_GT(GetStyleSerial(), serial);
}

} // namespace
} // namespace kavio
