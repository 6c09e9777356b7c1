// The status of a picture tab: its editable picture made once, the picture
// that stands for the tab, and its stored form.
#include "StatusFixture.h"

#include "core/archive/DictionaryServices.h"
#include "model/FileIconImages.h"
#include "runtime/RuntimeException.h"
#include "support/AsUser.h"
#include "support/CoordinatesPrint.h"
#include "support/MainThreadFsCalls.h"
#include "support/ScopedLanguage.h"
#include "support/Pixels.h"
#include "support/SyslogCapture.h"
#include "viewers/PictureViewerSettings.h"
#include "viewers/status/PictureViewerStatus.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>

#include <sys/stat.h>

namespace kavio {
namespace {

using namespace status_test;
using sRect = Coordinates::sRect;
using sPoint = Coordinates::sPoint;

// Drives a picture tab's status through real files in a temporary home and checks what it hands to
// its window. A status gets its File first; GetImg then reads that file and records any fault,
// which ReadFaultText puts into words, while GetThumbnail yields the picture for the tab. Archive
// and InitWithArchive carry the stored fields to another status, checked against bytes built by
// the fixture's own record writer. The undo depth lives in settings shared by the whole process,
// so it is put back before and after a test.
class PictureViewerStatusTest : public StatusFixture {
protected:
    void SetUp() override {
        StatusFixture::SetUp();
        PictureViewerSettings::ResetForTesting();
        // Set after the reset, which would otherwise wipe it. A depth of 3 differs from the 5 and
        // 1 used below, so a status that took its depth too early or too late would show.
        PictureViewerSettings::SetMaxUndoCount(3);
    }
    void TearDown() override {
        PictureViewerSettings::ResetForTesting();
        StatusFixture::TearDown();
    }
    // A picture file of one colour below the temporary home.
    QString Png(const QString& name, int w, int h, QColor c = Qt::red) {
        const QString path = xdg_.Root() + QLatin1Char('/') + name;
        // EXPECT and not ASSERT: the fatal gtest macros return without a value, which a helper
        // returning a QString cannot do. If saving fails, the path is still returned and the test
        // goes on.
        EXPECT_TRUE(test::Filled(w, h, c).save(path, "PNG"));
        return path;
    }
};

TEST_F(PictureViewerStatusTest, ANewStatusShowsNothing) {
    test::ScopedLanguage japanese;
    PictureViewerStatus s;
    EXPECT_EQ(s.ImgSize, 1.0);
    EXPECT_EQ(s.Scale, 0.0);
    EXPECT_EQ(s.Selection, sRect{});
    EXPECT_EQ(s.ScrollPosition, sPoint{});
    EXPECT_EQ(s.GetDisplayName(), QStringLiteral("ファイルが見つかりません"));
    // Without a File the two ways to the editable picture differ: GetImg has to make one and
    // throws, while Img hands out what is already there and so gives null.
    EXPECT_THROW(s.GetImg(), NilObjectException);
    EXPECT_FALSE(s.Img());
}

TEST_F(PictureViewerStatusTest, TheEditablePictureIsMadeOnceAtTheDepthOfItsTime) {
    PictureViewerStatus s;
    s.File = KavioFile::New(FolderItem(Png("a.png", 40, 30)));
    // The status was built while the depth was 3. The six slots checked below are 5 + 1, so the
    // depth is taken at the first GetImg and not at construction.
    PictureViewerSettings::SetMaxUndoCount(5);
    const EditablePictureRef img = s.GetImg();
    ASSERT_TRUE(img);
    EXPECT_EQ(img->SlotCount(), 6);
    EXPECT_EQ(img->Width(), 40);
    // A lower depth must not reach a picture already made: the same object comes back, still with
    // six slots.
    PictureViewerSettings::SetMaxUndoCount(1);
    EXPECT_EQ(s.GetImg(), img);
    // Releasing keeps the object and its slots, so a reference handed out earlier stays the one
    // the status uses.
    s.ReleaseImg();
    EXPECT_EQ(s.GetImg(), img);
    EXPECT_EQ(img->SlotCount(), 6);
    ASSERT_TRUE(img->Picture(false)) << "read again from the file";
    EXPECT_EQ(img->Picture(false)->Width(), 40);

    PictureViewerStatus gone;
    gone.File = KavioFile::New(FolderItem(Png("b.png", 4, 4)));
    // Deleted after the KavioFile was made and before the first GetImg, so the read itself is what
    // meets the missing file. GetImg does not throw here, unlike for a status with no File at all.
    ASSERT_EQ(gone.File->TrueFolderItem().Delete(), 0);
    ASSERT_TRUE(gone.GetImg());
    EXPECT_FALSE(gone.GetImg()->Picture(false)) << "a missing file gives an editable picture without a picture";
}

TEST_F(PictureViewerStatusTest, APictureThatCannotBeShownWholeSaysWhyInWords) {
    // Detail in every row: the compressed data spans several reads, so a
    // file cut short still gives its first rows.
    QImage noise(200, 150, QImage::Format_RGB32);
    // The three channels follow different formulas so that rows do not repeat and the data
    // compresses badly. At x = 10, y = 20 the pixel is red (370 + 220) % 256 = 78, green 200 and
    // blue 10 ^ 20 = 30.
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256));
    const QString whole = xdg_.Root() + QStringLiteral("/whole.png");
    ASSERT_TRUE(noise.save(whole, "PNG"));
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString root = xdg_.Root() + QLatin1Char('/');
    // 65000 × 65000 is 4,225,000,000 pixels, about 17 GB at four bytes each. The refusal must
    // still name both sides, so they have to be known without the picture being decoded.
    ASSERT_TRUE(test::WriteAll(root + "huge.png", test::CraftedPng(65000, 65000)));
    // Multiplied before divided, since 2 / 3 alone is 0 in integers. The kept front part holds the
    // PNG header, so the size of the picture is still readable and rows can be shown.
    ASSERT_TRUE(test::WriteAll(root + "cut.png", bytes.left(bytes.size() * 2 / 3)));
    ASSERT_TRUE(test::WriteAll(root + "text.png", "not a picture at all"));
    ASSERT_TRUE(test::WriteAll(root + "empty.png", QByteArray()));
    const struct {
        const char* name;
        // Kept apart from the words because the two are independent: cut.png has both a picture
        // and a complaint, whole.png a picture alone, and the other rows a complaint alone.
        bool picture; // a picture to show, whole or in part
        const char* words;
    } cases[] = {
        {"whole.png", true, ""},
        {"huge.png", false, "“huge.png” cannot be shown: too large to be shown (65000 × 65000)."},
        {"cut.png", true, "“cut.png” is damaged or cut short: only the part that could be read is shown."},
        {"text.png", false, "“text.png” cannot be shown: damaged or cut short."},
        {"empty.png", false, "“empty.png” cannot be shown: the file is empty (0 bytes)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureViewerStatus s;
        s.File = KavioFile::New(FolderItem(root + QString::fromLatin1(c.name)));
        // Asking for the fault must not start a read; an empty text here means that nothing is
        // known yet, not that the file is good.
        EXPECT_TRUE(s.ReadFaultText().isEmpty()) << "nothing said before the read";
        const EditablePictureRef img = s.GetImg();
        ASSERT_TRUE(img);
        EXPECT_EQ(bool(img->Picture(false)), c.picture);
        // The words hold curly quotes and a multiplication sign, which need UTF-8; the file names
        // are plain ASCII, so Latin-1 is enough for them.
        EXPECT_EQ(s.ReadFaultText(), QString::fromUtf8(c.words));
        EXPECT_EQ(s.GetImg(), img) << "read once, not tried again on every refresh";
    }
    // Declared after the loop so that the table's English sentences are checked in the language
    // the test started with. From here to the end of the test the messages are Japanese.
    test::ScopedLanguage japanese;
    PictureViewerStatus huge;
    huge.File = KavioFile::New(FolderItem(root + "huge.png"));
    // The result is dropped on purpose: GetImg alone has to leave the fault behind, without a call
    // to Picture.
    huge.GetImg();
    EXPECT_EQ(huge.ReadFaultText(), QStringLiteral("「huge.png」を表示できません：画像が大き過ぎます（65000 × 65000）。"));
}

TEST_F(PictureViewerStatusTest, APictureTheUserMayNotReadSaysSo) {
    const QString path = Png("locked.png", 8, 8);
    // The other user must be able to pass through the home folder to the file. Without this the
    // folder's own mode could refuse the access, and the test would no longer be about the file.
    ASSERT_EQ(::chmod(QFile::encodeName(xdg_.Root()).constData(), 0755), 0);
    // Mode 0000 does not stop root from reading, which is why the read below runs as another user.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0000), 0);
    PictureViewerStatus s;
    s.File = KavioFile::New(FolderItem(path));
    // Starts as true so that the check below passes only if the lambda ran and stored false.
    bool shown = true;
    test::AsUser user;
    // (Asked as root, the editable picture would read the file again.)
    if (!user.Run([&] { shown = bool(s.GetImg()->Picture(false)); })) GTEST_SKIP() << user.Why().toStdString();
    EXPECT_FALSE(shown);
    // Asked outside Run: the reason was recorded by the read, so no second attempt is needed to
    // word it.
    EXPECT_EQ(s.ReadFaultText(), QStringLiteral("“locked.png” cannot be shown: no permission to read it."));
}

TEST_F(PictureViewerStatusTest, TheTabPictureIsACopyOfItsOwnMadeOnce) {
    PictureViewerStatus none;
    const Picture blank = none.GetThumbnail();
    ASSERT_TRUE(blank);
    // A status without a file still gives a picture, a blank of 250 × 250, so the window needs no
    // null check for it. The second call returns the same object, not another blank.
    EXPECT_EQ(blank->Image().size(), QSize(250, 250));
    EXPECT_EQ(none.GetThumbnail(), blank);

    // A missing file's preview is the one placeholder every view shows: the
    // window draws into the tab's picture, so it gets a copy. The file is
    // missing once a look has seen it gone (the tab asks its disk nothing).
    PictureViewerStatus missing;
    missing.File = KavioFile::New(FolderItem(Png("gone.png", 8, 8)));
    ASSERT_EQ(missing.File->TrueFolderItem().Delete(), 0);
    EXPECT_TRUE(missing.File->Update());
    const Picture shared = KavioFilePicNotFound();
    // A deep copy, so the snapshot shares no pixels with the placeholder and still shows its old
    // state if something paints into it.
    const QImage before = shared->Image().copy();
    const Picture thumb = missing.GetThumbnail();
    ASSERT_TRUE(thumb);
    // A different object with equal pixels: both checks are needed to tell a copy from the shared
    // placeholder and from some other picture.
    EXPECT_NE(thumb, shared);
    EXPECT_EQ(thumb->Image(), before);
    // Stands in for the window's drawing. The painter is a temporary and ends with this statement,
    // so the green is fully written before the placeholder is compared.
    QPainter(&thumb->Image()).fillRect(thumb->Image().rect(), Qt::green);
    EXPECT_EQ(shared->Image(), before);

    PictureViewerStatus set;
    // Wide enough to reveal any scaling: a ViewerStatus given the same 1000 × 500 would hold 256 ×
    // 128, while this status keeps the very object it was handed.
    const Picture wide = test::SolidPicture(1000, 500, Qt::blue);
    set.SetThumbnail(wide);
    EXPECT_EQ(set.GetThumbnail(), wide) << "kept unscaled";
}

// A tab's name and picture are asked at every update of its window: they
// come from what was seen of the file last, its disk asked nothing on the
// main thread (the preview comes later from the thumbnail service's worker).
TEST_F(PictureViewerStatusTest, ATabsNameAndPictureAskItsDiskNothing) {
    // Without the guard no calls would be recorded, and the loop below would pass over an empty
    // list and prove nothing.
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const auto tab = std::make_shared<PictureViewerStatus>();
    tab->File = KavioFile::New(FolderItem(Png("写真.png", 40, 30)));
    // Resolved before the watched block because canonicalPath itself asks the disk. It follows
    // symbolic links, so the prefix matches calls reported under the real path of the folder.
    const std::string root = QFileInfo(tab->File->LastKnownItem().NativePath()).canonicalPath().toStdString();
    QString name;
    Picture thumbnail;
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        name = tab->GetDisplayName();
        thumbnail = tab->GetThumbnail();
    });
    // rfind with position 0 can match at the very start alone, so it is a prefix test: 0 means the
    // path lies under the picture's folder. Calls to other places are allowed.
    for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(root, 0), 0u) << test::Describe({call});
    EXPECT_EQ(name, QStringLiteral("写真.png"));
    EXPECT_TRUE(thumbnail) << "the file's icon until the preview comes";
}

TEST_F(PictureViewerStatusTest, StoredFormByteForByte) {
    const QString path = Png("写真.png", 4, 4);
    PictureViewerStatus s;
    s.File = KavioFile::New(FolderItem(path));
    s.ImgSize = 0.5;
    s.InfoText = QStringLiteral("info");
    s.ScrollPosition = {5, -7};
    s.Selection = {10, 20, 300, 200};
    // Given a value other than its initial 0.0 so that a Scale slipping into the archive would
    // break the byte comparison.
    s.Scale = 2.0;
    // Two 64-bit little-endian integers, x then y. The 5 starts with 05, and -7 is f9 followed by
    // seven ff bytes in two's complement.
    const QByteArray scroll = QByteArray::fromHex("0500000000000000" "f9ffffffffffffff");
    // Left, top, width and height in the same layout: 300 is 0x012c and so starts 2c 01, and 200
    // is c8.
    const QByteArray selection = QByteArray::fromHex("0a00000000000000" "1400000000000000"
                                                     "2c01000000000000" "c800000000000000");
    // A dictionary is one record whose payload is key and value records in turn, so the order of
    // entries is part of the format. Each record starts with its full length and type: B(true) is
    // 07 00 00 00, 0b 00, 01, seven bytes in all.
    const QByteArray expected = Dict(S("class:PictureViewerStatus") + B(true) + S("File") +
                                     Rec(1006, QFile::encodeName(path)) + S("ImgSize") + D(0.5) + S("InfoText") +
                                     S("info") + S("ScrollPosition") + S(scroll) + S("Selection") + S(selection));
    EXPECT_EQ(test::Hex(s.Archive()), test::Hex(expected));

    PictureViewerStatus back;
    // Restored from the hand-built bytes and not from s.Archive(), so a mistake shared by writer
    // and reader cannot cancel itself out.
    back.InitWithArchive(expected);
    ASSERT_TRUE(back.File);
    EXPECT_EQ(back.File->TrueFolderItem(), FolderItem(path));
    EXPECT_EQ(back.ImgSize, 0.5);
    EXPECT_EQ(back.InfoText, QStringLiteral("info"));
    EXPECT_EQ(back.ScrollPosition, (sPoint{5, -7}));
    EXPECT_EQ(back.Selection, (sRect{10, 20, 300, 200}));
    EXPECT_EQ(back.Scale, 0.0) << "not stored";
    EXPECT_TRUE(back.Icon);
}

TEST_F(PictureViewerStatusTest, ARestoreStopsAtTheFirstEntryItCannotRead) {
    const QString path = Png("a.png", 4, 4);
    const QByteArray file = S("File") + Rec(1006, QFile::encodeName(path));
    const QByteArray scroll = S("ScrollPosition") + S(sPoint{5, 7}.StringValue(true));
    const QByteArray selection = S("Selection") + S(sRect{1, 2, 3, 4}.StringValue(true));
    const QByteArray tag = S("class:PictureViewerStatus") + B(true);
    // The flags tell which entries must have arrived before the stop. Entries are read as File,
    // ImgSize, InfoText, ScrollPosition, Selection, so in a row no true follows a false.
    struct Row {
        const char* label;
        QByteArray archive;
        bool file, imgSize, infoText, scroll;
    };
    // A missing InfoText stops the restore just like a value of the wrong kind, even though valid
    // entries follow it. A scroll position needs 16 bytes, two numbers of eight, so 15 is one
    // short.
    const std::vector<Row> rows = {
        {"no InfoText", Dict(tag + file + S("ImgSize") + D(0.5) + scroll + selection), true, true, false, false},
        {"a 15-byte scroll position",
         Dict(tag + file + S("ImgSize") + D(0.5) + S("InfoText") + S("i") + S("ScrollPosition") + S(QByteArray(15, 'x')) +
              selection),
         true, true, true, false},
        {"ImgSize a text", Dict(tag + file + S("ImgSize") + S("0.5") + S("InfoText") + S("i") + scroll + selection), true,
         false, false, false},
        {"no tag", Dict(file + S("ImgSize") + D(0.5)), false, false, false, false},
        {"no archive", QByteArray("garbage"), false, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // Made anew for each row, so the expected count of 1 is that row's own failure line.
        test::SyslogCapture log;
        PictureViewerStatus s;
        // Old values that differ from the stored ones, so an untouched field can be told from a
        // restored one. ImgSize is left at its initial 1.0 for the same purpose.
        s.InfoText = QStringLiteral("old");
        s.ScrollPosition = {9, 9};
        s.Selection = {8, 8, 8, 8};
        s.InitWithArchive(r.archive);
        EXPECT_EQ(log.CountOf(QStringLiteral("sender=PictureViewerStatus,msg=アーカイブの展開に失敗しました")), 1);
        EXPECT_EQ(s.File != nullptr, r.file);
        EXPECT_EQ(s.ImgSize, r.imgSize ? 0.5 : 1.0);
        EXPECT_EQ(s.InfoText, r.infoText ? QStringLiteral("i") : QStringLiteral("old"));
        EXPECT_EQ(s.ScrollPosition, (r.scroll ? sPoint{5, 7} : sPoint{9, 9}));
        EXPECT_EQ(s.Selection, (sRect{8, 8, 8, 8}));
        // The icon stays unset even in rows where the file was restored: it comes with a complete
        // restore, as the byte-for-byte test shows.
        EXPECT_FALSE(s.Icon);
    }
}

} // namespace
} // namespace kavio
