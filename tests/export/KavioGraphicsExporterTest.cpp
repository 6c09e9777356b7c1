// The picture writer: names, the settings string, writing and its failures.
#include "export/writer/KavioGraphicsExporter.h"

#include "core/errors/LogMng.h"
#include "picture/edit/MPicMng.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// Draws 4-pixel cells in two colours by the parity of (x + y) / 4: the cell at (4, 0) gives 1 and
// is red, the one at (4, 4) gives 2 and is blue. The hard edges make the JPEG size depend strongly
// on the quality.
Picture Checkerboard(int w, int h) {
    Picture p = MPicMng::NewMPicture(w, h, 32, 1, 1);
    QPainter painter(&p->Image());
    for (int y = 0; y < h; y += 4) {
        for (int x = 0; x < w; x += 4) {
            painter.fillRect(x, y, 4, 4, ((x + y) / 4) % 2 ? QColor(200, 40, 40) : QColor(20, 60, 220));
        }
    }
    return p;
}

using test::ReadAll;
TEST(KavioGraphicsExporterTest, NamesThatMakeAWriter) {
    // A writer made without a name is a TIFF writer with the default quality (-1) and no size
    // limit.
    const KavioGraphicsExporter plain;
    EXPECT_EQ(plain.Format(), QStringLiteral("public.tiff"));
    EXPECT_EQ(plain.OutputFileType(), QStringLiteral("TIFF"));
    EXPECT_EQ(plain.DefaultExtension(), QStringLiteral("tif"));
    EXPECT_EQ(plain.Quality, -1);
    EXPECT_EQ(plain.MaxSizePx, 0);
    EXPECT_FALSE(plain.IsLimitMaxSizePx);
    EXPECT_TRUE(plain.HasSettingsDialog());

    struct Row {
        const char* name;
        const char* format;
        const char* shortName;
        const char* extension;
        int code;
    };
    // A name may be the short one, a four-letter code or the full identifier, with case ignored;
    // all of them settle on one identifier, from which the short name, extension and number
    // follow.
    const Row rows[] = {
        {"png", "public.png", "PNG", "png", 150},          {"PNGf", "public.png", "PNG", "png", 150},
        {"public.png", "public.png", "PNG", "png", 150},   {"Png", "public.png", "PNG", "png", 150},
        {"TIFF", "public.tiff", "TIFF", "tif", 403},       {"public.tiff", "public.tiff", "TIFF", "tif", 403},
        {"JFIF", "public.jpeg", "JPEG", "jpg", 151},       {"jpeg", "public.jpeg", "JPEG", "jpg", 151},
        {"BMPf", "com.microsoft.bmp", "BMP", "bmp", 350},  {"bmp", "com.microsoft.bmp", "BMP", "bmp", 350},
    };
    for (const Row& r : rows) {
        const KavioGraphicsExporter w(r.name);
        EXPECT_EQ(w.Format(), QString::fromLatin1(r.format)) << r.name;
        EXPECT_EQ(w.OutputFileType(), QString::fromLatin1(r.shortName)) << r.name;
        EXPECT_EQ(w.DefaultExtension(), QString::fromLatin1(r.extension)) << r.name;
        EXPECT_EQ(KavioGraphicsExporter::FormatName2Id(w.Format()), r.code) << r.name;
        EXPECT_FALSE(w.IsFormatChangableInSettingsDialog);
        EXPECT_FALSE(w.IsSizeChangableInSettingsDialog);
    }
    // File extensions such as "jpg" and "tif" are not names here, GIF is refused by the
    // constructor, "EXPORTER" is only the start of the settings prefix, and " png" shows that
    // spaces are not trimmed.
    for (const char* bad : {"jpg", "tif", "webp", "GIF", "GIFf", "com.compuserve.gif", "EXPORTER", " png"}) {
        try {
            // The constructor has to throw, so the next line is reached only when a bad name was
            // accepted. An exception of another type passes the catch and fails the test as well.
            KavioGraphicsExporter w(bad);
            ADD_FAILURE() << bad << " made a writer";
        } catch (const UnsupportedFormatException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Format=[%1]").arg(QLatin1String(bad)));
        }
    }
    // True gives the short names and false the identifiers; GIF is in neither the constructor's
    // names nor this list.
    EXPECT_EQ(KavioGraphicsExporter::SupportedFormats(true),
              (QStringList{QStringLiteral("BMP"), QStringLiteral("JPEG"), QStringLiteral("PNG"), QStringLiteral("TIFF")}));
    EXPECT_EQ(KavioGraphicsExporter::SupportedFormats(false).first(), QStringLiteral("com.microsoft.bmp"));
    EXPECT_EQ(KavioGraphicsExporter::FormatName2Id(QString()), -1);

    KavioGraphicsExporter w("png");
    w.SetOutputFileType(QStringLiteral("JFIF"));
    EXPECT_EQ(w.Format(), QStringLiteral("public.jpeg"));
    w.SetFormat(QStringLiteral("GIFf"));
    EXPECT_EQ(w.Format(), QStringLiteral("com.compuserve.gif")); // the setters take GIF
    EXPECT_EQ(w.DefaultExtension(), QStringLiteral("gif"));
    // An unknown name given to a setter does not throw, as it does in the constructor, and does
    // not keep the former format: it leaves the writer with none.
    w.SetOutputFileType(QStringLiteral("nonsense"));
    EXPECT_EQ(w.Format(), QString());
    EXPECT_EQ(w.DefaultExtension(), QString());
    // Reading this property is what writes the log line checked next, so the two checks must stay
    // in this order.
    EXPECT_EQ(w.OutputFileCreator(), QString());
    EXPECT_EQ(LogMng::LastErrLog(), QStringLiteral("KavioGraphicsExporter.OutputFileCreator.Get,Dep Function"));
}

TEST(KavioGraphicsExporterTest, SettingsStringBytes) {
    KavioGraphicsExporter w("PNG");
    w.Quality = 80;
    w.IsLimitMaxSizePx = true;
    w.MaxSizePx = 1024;
    const QByteArray s = w.SettingsDescription();
    // The length is 17 bytes of prefix, 64 of format name, 8 of quality, 8 of maximum size and 1
    // for the limit flag: 98.
    ASSERT_EQ(s.size(), 98);
    // "public.png" has 10 characters, so 54 zero bytes fill its field. The numbers are stored low
    // byte first: 80 is 50 and seven zeros, 1024 (0x0400) is 00 04 and six zeros, and the last 01
    // is the flag.
    const QByteArray expected = QByteArray("EXPORTER_SETTINGS") + QByteArray("public.png") + QByteArray(54, '\0') +
                                test::FromHex(QStringLiteral("50 00 00 00 00 00 00 00 00 04 00 00 00 00 00 00 01"));
    EXPECT_EQ(test::Hex(s), test::Hex(expected));

    // Made again from it: the same four values, byte for byte the same string.
    const auto again = KavioGraphicsExporter::GetKavioGraphicsExporter(s);
    EXPECT_EQ(again->Format(), QStringLiteral("public.png"));
    EXPECT_EQ(again->Quality, 80);
    EXPECT_EQ(again->MaxSizePx, 1024);
    EXPECT_TRUE(again->IsLimitMaxSizePx);
    EXPECT_EQ(again->SettingsDescription(), s);

    // Quality -1 is eight 0xFF bytes; the Latin-1 text form carries them unchanged.
    KavioGraphicsExporter jpeg("JPEG");
    jpeg.MaxSizePx = -5;
    const QByteArray raw = jpeg.SettingsDescription();
    // The quality starts at byte 81, after the prefix and the name field.
    EXPECT_EQ(raw.mid(17 + 64, 8), QByteArray(8, '\xff'));
    const QString text = jpeg.SettingsDescriptionText();
    // Latin-1 maps each byte value to one character and back, which a UTF-8 conversion would not
    // do for 0xFF. Text holding a settings string must therefore go through Latin-1.
    EXPECT_EQ(text.toLatin1(), raw);
    const KavioGraphicsExporter fromText(text);
    EXPECT_EQ(fromText.SettingsDescription(), raw);
    EXPECT_EQ(fromText.Quality, -1);
    // A negative maximum also survives the round trip; it is neither clamped nor refused here.
    EXPECT_EQ(fromText.MaxSizePx, -5);
}

TEST(KavioGraphicsExporterTest, SettingsStringEdgeCases) {
    KavioGraphicsExporter::ExporterSettings rec;
    rec.Format = "public.jpeg";
    // Eight different bytes, so that a wrong byte order cannot go unnoticed.
    rec.Quality = 0x0102030405060708;
    rec.MaxSizePx = 300;
    rec.IsLimitMaxSizePx = true;
    const QByteArray be = rec.StringValue(false);
    // The record itself has no prefix, so its numbers start at byte 64, here high byte first: 300
    // is 0x012C and ends in 01 2C. The flag is a single byte and stays last.
    EXPECT_EQ(test::Hex(be.mid(64)), QStringLiteral("01 02 03 04 05 06 07 08 00 00 00 00 00 00 01 2C 01"));
    KavioGraphicsExporter::ExporterSettings swapped = rec;
    // Swapping the numbers in memory and then writing low byte first must give the same bytes as
    // writing the unswapped record high byte first; the name and the flag are untouched.
    swapped.EndianSwap();
    EXPECT_EQ(swapped.StringValue(true), be);
    KavioGraphicsExporter::ExporterSettings back;
    // The flag must match the one the bytes were written with, or the two numbers come back
    // reversed.
    back.SetStringValue(be, false);
    EXPECT_EQ(back.Format, rec.Format);
    EXPECT_EQ(back.Quality, rec.Quality);
    rec.Format = QByteArray(70, 'x'); // cut to 64, read back whole without a zero byte
    back.SetStringValue(rec.StringValue(true), true);
    // A name of 64 characters fills its field with no room for a zero byte, so reading has to stop
    // at the end of the field and not run on into the quality.
    EXPECT_EQ(back.Format, QByteArray(64, 'x'));

    // A lower-case prefix is accepted.
    QByteArray s = KavioGraphicsExporter("TIFF").SettingsDescription();
    s.replace(0, 17, "exporter_settings");
    EXPECT_EQ(KavioGraphicsExporter(s).Format(), QStringLiteral("public.tiff"));

    // A record naming no known format: no format, default extension, code -1.
    KavioGraphicsExporter::ExporterSettings odd;
    odd.Format = "public.heic";
    odd.Quality = 150;
    // Unlike an unknown name, a settings string with an unknown format makes a writer and does not
    // throw.
    const KavioGraphicsExporter unknown(QByteArray("EXPORTER_SETTINGS") + odd.StringValue(true));
    EXPECT_EQ(unknown.Format(), QString());
    EXPECT_EQ(unknown.DefaultExtension(), QString());
    // The range is checked only when a picture is saved, where 150 is refused.
    EXPECT_EQ(unknown.Quality, 150); // taken as it is

    // A record naming GIF gives a GIF writer.
    KavioGraphicsExporter::ExporterSettings gif;
    gif.Format = "com.compuserve.gif";
    const KavioGraphicsExporter gifWriter(QByteArray("EXPORTER_SETTINGS") + gif.StringValue(true));
    EXPECT_EQ(gifWriter.DefaultExtension(), QStringLiteral("gif"));
    EXPECT_EQ(KavioGraphicsExporter::FormatName2Id(gifWriter.Format()), 402);

    // A short record reads its missing bytes as zero.
    const KavioGraphicsExporter shortOne(QByteArray("EXPORTER_SETTINGSpublic.png"));
    EXPECT_EQ(shortOne.Format(), QStringLiteral("public.png"));
    // A cut record gives quality 0, a real value in the range, and not the -1 that stands for the
    // default.
    EXPECT_EQ(shortOne.Quality, 0);
    EXPECT_FALSE(shortOne.IsLimitMaxSizePx);
}

TEST(KavioGraphicsExporterTest, MaximumSize) {
    struct Row {
        int w, h;
        bool limit;
        int64_t max;
        QSize expected;
    };
    // The longer side is brought down to the limit and the other follows in proportion, with the
    // fraction dropped: for 1001x10 the height is 10 * 1000 / 1001 = 9.99, so 9. For 5000x2 at 100
    // it would be 0.04 and is raised to 1. A maximum of 0 means no limit even when the flag is
    // set.
    const Row rows[] = {
        {4000, 3000, true, 1000, {1000, 750}}, {3000, 4000, true, 1000, {750, 1000}},
        {800, 1000, true, 1000, {800, 1000}},  {800, 600, true, 1000, {800, 600}},
        {1001, 10, true, 1000, {1000, 9}},     {4000, 3000, false, 1000, {4000, 3000}},
        {4000, 3000, true, 0, {4000, 3000}},   {5000, 2, true, 100, {100, 1}}, // never below one pixel
    };
    for (const Row& r : rows) {
        KavioGraphicsExporter w("PNG");
        w.IsLimitMaxSizePx = r.limit;
        w.MaxSizePx = r.max;
        const Picture src = MPicMng::NewMPicture(r.w, r.h, 32, 1, 1);
        const Picture out = w.Resize(src);
        ASSERT_TRUE(out);
        EXPECT_EQ(QSize(out->Width(), out->Height()), r.expected) << r.w << "x" << r.h << " limit " << r.max;
    }
    KavioGraphicsExporter w("PNG");
    w.IsLimitMaxSizePx = true;
    w.MaxSizePx = 1000;
    const Picture same = MPicMng::NewMPicture(800, 600, 32, 1, 1);
    // Pictures compare by reference, so this shows that no copy is made: drawing on the result
    // would change the source too.
    EXPECT_EQ(w.Resize(same), same); // within the limit: the picture itself
    const Picture edge = MPicMng::NewMPicture(800, 1000, 32, 1, 1);
    EXPECT_NE(w.Resize(edge), edge); // the height at the limit: drawn again at scale 1
}

// Each test gets its own empty folder, removed with the fixture, so the listings below show only
// what that test wrote.
class WriterFilesTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(WriterFilesTest, EachFormatWritesItsFile) {
    const Picture pic = Checkerboard(64, 48);
    pic->SetHorizontalResolution(300);
    pic->SetVerticalResolution(300);
    struct Row {
        const char* name;
        const char* readerFormat;
        bool lossless;
    };
    for (const Row& r : {Row{"BMP", "bmp", true}, Row{"JPEG", "jpeg", false}, Row{"PNG", "png", true},
                         Row{"TIFF", "tiff", true}}) {
        const KavioGraphicsExporter w(r.name);
        const QString path = Path(QStringLiteral("out.") + w.DefaultExtension());
        ASSERT_TRUE(w.SavePicture(path, pic)) << r.name;
        // The writer chose the extension, and the reader reports the format it recognises in the
        // file, so a mismatch between name and encoder would show.
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), QByteArray(r.readerFormat)) << r.name;
        const QImage back = reader.read();
        ASSERT_EQ(back.size(), QSize(64, 48)) << r.name;
        // JPEG changes pixel values, so only its size and resolution are compared. The others must
        // match exactly once both images are in one pixel layout.
        if (r.lossless) {
            EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), pic->Image().convertToFormat(QImage::Format_RGB32))
                << r.name;
        }
        // The image keeps whole dots per metre: 300 dots per inch is 300 / 0.0254 = 11811.02, so
        // 11811 comes back as slightly under 300, and the tolerance of 1 allows for it.
        EXPECT_NEAR(back.dotsPerMeterX() * 0.0254, 300.0, 1.0) << r.name;
    }
}

TEST_F(WriterFilesTest, JpegQualityAndLimitAreApplied) {
    const Picture pic = Checkerboard(256, 128);
    KavioGraphicsExporter low("JPEG");
    low.Quality = 5;
    KavioGraphicsExporter high("JPEG");
    high.Quality = 100;
    ASSERT_TRUE(low.SavePicture(Path(QStringLiteral("low.jpg")), pic));
    ASSERT_TRUE(high.SavePicture(Path(QStringLiteral("high.jpg")), pic));
    // Asking for less than half the size leaves room for differences between encoder releases,
    // while a quality that was ignored would give equal files.
    EXPECT_LT(QFileInfo(Path(QStringLiteral("low.jpg"))).size(), QFileInfo(Path(QStringLiteral("high.jpg"))).size() / 2);

    KavioGraphicsExporter limited("PNG");
    limited.IsLimitMaxSizePx = true;
    limited.MaxSizePx = 64;
    ASSERT_TRUE(limited.SavePicture(Path(QStringLiteral("small.png")), pic));
    // SavePicture applies the limit by itself: 256 goes down to 64, a quarter, and 128 to 32.
    EXPECT_EQ(QImage(Path(QStringLiteral("small.png"))).size(), QSize(64, 32));

    // A writer without a format writes the platform's default format (PNG).
    KavioGraphicsExporter none("PNG");
    none.SetFormat(QString());
    ASSERT_TRUE(none.SavePicture(Path(QStringLiteral("noformat")), pic));
    // The file name has no extension, so the format can only be told from the bytes.
    EXPECT_EQ(QImageReader(Path(QStringLiteral("noformat"))).format(), QByteArray("png"));
}

TEST_F(WriterFilesTest, FailuresWriteNothingAndKeepTheOldFile) {
    const QString target = Path(QStringLiteral("keep.jpg"));
    ASSERT_TRUE(QFile(target).open(QIODevice::WriteOnly));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("OLD CONTENT");
    }
    KavioGraphicsExporter jpeg("JPEG");
    EXPECT_FALSE(jpeg.SavePicture(target, nullptr));

    // The encoder fails (wider than JPEG allows) after the write has begun.
    EXPECT_FALSE(jpeg.SavePicture(target, MPicMng::NewMPicture(70000, 1, 32, 1, 1)));
    // The old bytes survive a failure in the middle of encoding, so the target must not be opened
    // for writing before the new file is complete.
    EXPECT_EQ(ReadAll(target), QByteArray("OLD CONTENT"));
    EXPECT_EQ(LogMng::LastSender(), QStringLiteral("KavioGraphicsExporter.SavePicture"));
    // Only the start is compared, as the cause follows it.
    EXPECT_TRUE(LogMng::LastErrLog().startsWith(
        QStringLiteral("KavioGraphicsExporter.SavePicture,failed to save picture : ")));

    // Quality outside 0-100 is refused.
    jpeg.Quality = 150;
    EXPECT_FALSE(jpeg.SavePicture(target, Checkerboard(8, 8)));
    EXPECT_EQ(LogMng::LastErrLog(), QStringLiteral("KavioGraphicsExporter.SavePicture,failed to save picture : "
                                                   "quality 150 is out of range (0 to 100, or -1 for the default)"));
    EXPECT_EQ(ReadAll(target), QByteArray("OLD CONTENT"));

    // No GIF encoder here: refused, nothing written.
    KavioGraphicsExporter::ExporterSettings gif;
    // The settings string is used because the constructor throws for the name "GIF"; this way a
    // writer exists whose format cannot be written.
    gif.Format = "com.compuserve.gif";
    const KavioGraphicsExporter gifWriter(QByteArray("EXPORTER_SETTINGS") + gif.StringValue(true));
    EXPECT_FALSE(gifWriter.SavePicture(Path(QStringLiteral("x.gif")), Checkerboard(8, 8)));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("x.gif"))));

    // A folder in the way, and a folder that is not there.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("sub.png")));
    EXPECT_FALSE(KavioGraphicsExporter("PNG").SavePicture(Path(QStringLiteral("sub.png")), Checkerboard(8, 8)));
    // A missing folder is an error; the writer does not create it.
    EXPECT_FALSE(KavioGraphicsExporter("PNG").SavePicture(Path(QStringLiteral("none/x.png")), Checkerboard(8, 8)));

    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.jpg")});

    // And a successful write replaces the old file whole.
    jpeg.Quality = 90;
    // The quality was still 150 from the check above, so without the new value this write would be
    // refused as well.
    ASSERT_TRUE(jpeg.SavePicture(target, Checkerboard(8, 8)));
    EXPECT_EQ(QImage(target).size(), QSize(8, 8));
}

// A new picture in a folder while another program takes names there: the
// name proposed first is taken just after it was proposed, so the picture
// goes to the next one; the racer's file keeps its bytes. A failed write
// leaves nothing, and no name proposed means no file.
TEST_F(WriterFilesTest, ANewPictureNeverReplacesWhatARacerPutUnderItsName) {
    const FolderItem folder(dir_.path());
    // The list is a record and also the state of the proposal below: while it is empty, the call
    // is the first one.
    QStringList proposed;
    const auto racingProposal = [&] {
        const QString name = proposed.isEmpty() ? QStringLiteral("NewImg.png") : QStringLiteral("NewImg_2.png");
        // The racer writes the first proposed name as soon as it was found free.
        if (proposed.isEmpty()) test::WriteAll(Path(name), "the racer's");
        // The name is added after the racer has written; added earlier, the list would no longer
        // be empty and the racer would never act.
        proposed << name;
        return name;
    };
    const KavioGraphicsExporter png("PNG");
    const FolderItem made = png.SaveNewPicture(folder, racingProposal, Checkerboard(16, 8));
    // Exactly two proposals: the taken name makes the writer ask again, and it stops at the first
    // name it can use.
    EXPECT_EQ(proposed, (QStringList{QStringLiteral("NewImg.png"), QStringLiteral("NewImg_2.png")}));
    EXPECT_EQ(made.NativePath(), Path(QStringLiteral("NewImg_2.png")));
    EXPECT_EQ(ReadAll(Path(QStringLiteral("NewImg.png"))), QByteArray("the racer's"));
    EXPECT_EQ(QImage(made.NativePath()).size(), QSize(16, 8));
    EXPECT_TRUE(QFileInfo(made.NativePath()).permissions() & QFileDevice::ReadOther)
        << "a new file as any other, not one readable by its owner alone";

    // The encoder fails, and there is no free name: nothing is left.
    const QStringList before = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
    // A failed encoding ends the attempt with a null item instead of asking for another name, and
    // the name already claimed must be given up again.
    EXPECT_TRUE(KavioGraphicsExporter("JPEG")
                    .SaveNewPicture(folder, [] { return QStringLiteral("wide.jpg"); },
                                    MPicMng::NewMPicture(70000, 1, 32, 1, 1))
                    .IsNull());
    // An empty name means that none is free; it ends the search with a null item.
    EXPECT_TRUE(png.SaveNewPicture(folder, [] { return QString(); }, Checkerboard(8, 8)).IsNull());
    // Hidden files are listed too, so a forgotten temporary file would show.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), before);
}

} // namespace
} // namespace kavio
