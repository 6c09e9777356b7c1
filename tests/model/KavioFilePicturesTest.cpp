/*
 * Checks the pictures a KavioFile gives out: thumbnails from Preview, icons from Icon and
 * PlotIcon, and full pictures from Img. The tests write small solid-colour images into the
 * fixture's folder, ask for a picture and compare its size, a few pixels and its object identity,
 * since getting the same object again is how a cache hit shows. Changes on disk are followed by
 * Update where the file is meant to notice them, and ReleasePreview empties the file's own cache
 * so that a request goes further down. Some tests also count file-system calls or thumbnail
 * requests, because the path taken depends on whether the main thread or a worker asks.
 */
#include "model/KavioFile.h"

#include "ModelTestUtil.h"
#include "core/errors/ErrMng.h"
#include "model/FileIconImages.h"
#include "platform/desktop/ThumbnailCache.h"
#include "support/MainThreadFsCalls.h"
#include "tasks/AppQuitLocker.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <exiv2/exiv2.hpp>
#include <atomic>
#include <thread>

using namespace kavio;

namespace {

class KavioFilePictures : public test::ModelFixture {
protected:
    // Writes a picture of one known colour and size and wraps it in a KavioFile, so that a test
    // can work out beforehand what any scaled result must look like.
    KavioFileRef Photo(const QString& name, int w, int h, QColor color = Qt::red) {
        return KavioFile::New(test::WriteImage(Path(name), test::Filled(w, h, color)));
    }
};

// Reads the pixel at half the width and half the height, which a picture fitted into a square
// still covers when there are clear bands at its edges. The picture is dereferenced, so it must
// not be null.
QColor Center(const Picture& p) { return p->Image().pixelColor(p->Width() / 2, p->Height() / 2); }

// A text chunk of a PNG file (tEXt, or zTXt as Qt writes long texts).
QString PngText(const QString& file, const QString& key) {
    // Walks the chunks in order and returns the text of the first one with this key. A file that
    // cannot be opened and a key that is not found both give an empty string.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = f.readAll();
    // The chunks start after the 8 bytes of the PNG signature.
    qsizetype pos = 8;
    // A chunk takes at least 12 bytes: 4 for its length, 4 for its type and 4 for the checksum
    // after the body. With fewer left there is no further chunk to read.
    while (pos + 12 <= data.size()) {
        const auto* p = reinterpret_cast<const uchar*>(data.constData() + pos);
        // The length is stored with its highest byte first. The bytes are widened to quint32
        // before shifting, as shifting a promoted int by 24 could run into the sign bit.
        const qsizetype length = qsizetype((quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3]);
        const QByteArray type = data.mid(pos + 4, 4);
        const QByteArray body = data.mid(pos + 8, length);
        const qsizetype nul = body.indexOf('\0');
        // A keyword ends at the first zero byte and cannot be empty, so a zero at position 0 or
        // none at all means that this body holds no key.
        if (nul > 0 && body.left(nul) == key.toLatin1()) {
            if (type == "tEXt") return QString::fromLatin1(body.mid(nul + 1));
            if (type == "zTXt") {
                // qUncompress expects the unpacked size in four bytes, highest first, before the
                // zlib data; 00 00 10 00 is 4096. The explicit length of 4 is needed because the
                // literal contains zero bytes.
                QByteArray packed("\0\0\x10\0", 4); // room for 4096 bytes
                // Skips two bytes, the zero after the keyword and the byte naming the compression
                // method; the zlib data follows.
                packed += body.mid(nul + 2);
                return QString::fromLatin1(qUncompress(packed));
            }
        }
        // Goes to the next chunk. The header chunk, for example, has a body of 13 bytes, so the
        // position moves from 8 to 8 + 12 + 13 = 33.
        pos += 12 + length;
    }
    return {};
}

// Runs fn on a thread of its own (not the main thread) and waits for it.
template <class F>
auto OnWorker(F fn) {
    // The result is made empty first and assigned on the thread, so fn must return a type that can
    // be default-constructed and assigned; a void fn does not compile.
    decltype(fn()) result{};
    std::thread t([&] { result = fn(); });
    // Joining before the return makes the thread's write to result visible here and keeps the
    // captured references valid for as long as the thread runs.
    t.join();
    return result;
}

} // namespace

// Preview's first argument asks that a kept thumbnail match the wanted size, the second lets the
// icon take the place of a missing thumbnail, and the third is the scale by which the cell's image
// size is multiplied.
TEST_F(KavioFilePictures, PreviewSizeFollowsTheCellAndIsCached) {
    auto file = Photo("a.png", 400, 300);
    const Picture first = file->Preview(true, true, 1.0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Image().size(), QSize(256, 256)) << "no cell view: 256";
    EXPECT_EQ(file->Preview(true, true, 1.0), first);
    // 400 x 300 fits into 256 x 256 as 256 x 192, which leaves 32 clear rows above and below. The
    // centre is therefore red, while row 5 lies in the upper band.
    EXPECT_TRUE(test::NearWithAlpha(Center(first), Qt::red));
    // Fitted into the square, centred: the band above the picture is clear.
    EXPECT_EQ(first->Image().pixelColor(128, 5).alpha(), 0);

    file->FileView()->SetImgSize(100);
    // The edge is the cell's size times the scale: 100 x 2.0 = 200. The kept 256 does not match,
    // so a new thumbnail is made.
    const Picture p200 = file->Preview(true, true, 2.0);
    EXPECT_EQ(p200->Image().size(), QSize(200, 200));
    file->FileView()->SetImgSize(120);
    // The cell now calls for 120 x 2.0 = 240, yet the thumbnail of 200 comes back because the size
    // is not compared. The next line compares it and gets 240.
    EXPECT_EQ(file->Preview(false, true, 2.0), p200) << "without checkSize any size is kept";
    EXPECT_EQ(file->Preview(true, true, 2.0)->Image().size(), QSize(240, 240));

    file->FileView()->SetImgSize(100);
    // 100 x 0.005 is half a pixel, and the size falls back to the 256 used without a cell view.
    EXPECT_EQ(file->Preview(true, true, 0.005)->Image().size(), QSize(256, 256));
}

TEST_F(KavioFilePictures, IsPreviewLoadedComparesSizes) {
    auto file = Photo("b.png", 300, 300);
    EXPECT_FALSE(file->IsPreviewLoaded(200, 200, false));
    file->FileView()->SetImgSize(200);
    ASSERT_NE(file->Preview(true, false, 1.0), nullptr);
    // The kept preview is 200 x 200. With false as the third argument the sizes must match; with
    // true a larger one will do, so 100 is accepted, but 201 is more than there is.
    EXPECT_TRUE(file->IsPreviewLoaded(200, 200, false));
    EXPECT_TRUE(file->IsPreviewLoaded(100, 100, true));
    EXPECT_FALSE(file->IsPreviewLoaded(201, 200, true));
    EXPECT_FALSE(file->IsPreviewLoaded(100, 100, false));
}

TEST_F(KavioFilePictures, MissingFileGivesThePlaceholder) {
    auto file = Photo("c.png", 50, 50);
    // Fills the cache first, so that the next request shows a kept preview is not handed out once
    // the file is gone.
    ASSERT_NE(file->Preview(true, true, 1.0), nullptr);
    ASSERT_TRUE(file->IsPreviewLoaded());
    ASSERT_EQ(file->TrueFolderItem().Delete(), 0);
    // The placeholder is compared by identity, so it has to be one shared object. It does not
    // count as a loaded preview.
    EXPECT_EQ(file->Preview(true, true, 1.0), KavioFilePicNotFound());
    EXPECT_FALSE(file->IsPreviewLoaded());
    EXPECT_EQ(KavioFilePicNotFound()->Width(), 128) << "the shipped picture was read";

    // Icons of items seen missing: the placeholder drawn at IconSize, not
    // kept (the main thread draws what was last seen).
    file->Update();
    // The test sets no IconSize, so the width of 64 below is the default.
    const Picture icon = file->Icon(true);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Width(), 64);
    EXPECT_GT(Center(icon).alpha(), 0);
    EXPECT_NE(file->Icon(true), icon);

    // Full pictures of missing items: nil.
    EXPECT_EQ(file->Img(100), nullptr);
}

TEST_F(KavioFilePictures, NoThumbnailFallsBackToTheIcon) {
    auto file = KavioFile::New(test::WriteText(Path("notes.txt"), "hello"));
    const Picture shown = file->Preview(true, true, 1.0);
    ASSERT_NE(shown, nullptr);
    // A text file has no thumbnail here, so the icon comes back at its own size rather than at the
    // preview's 256. It is not kept as a preview, and with the second argument false there is no
    // fallback and the answer is nil.
    EXPECT_EQ(shown->Width(), 64) << "the icon";
    EXPECT_FALSE(file->IsPreviewLoaded());
    EXPECT_EQ(file->Preview(true, false, 1.0), nullptr);
}

TEST_F(KavioFilePictures, AWorkersIconIsDrawnOnTheMainThreadWithoutItsDisk) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    // A folder, a text file and a link: each kind's icon is chosen by asking
    // the disk (its kind, its content's type), which a thumbnail worker does
    // itself; the main thread only draws it.
    const QString folder = Path("inner");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString text = test::WriteText(Path("notes.txt"), "hello").NativePath();
    ASSERT_TRUE(QFile::link(text, Path("link.txt")));
    for (const QString& path : {folder, text, Path("link.txt")}) {
        SCOPED_TRACE(path.toStdString());
        QImage icon;
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
            std::atomic<bool> done{false};
            // The worker chooses the icon but the main thread draws it, so the main thread has to
            // keep processing events until done is set. Joining straight away would stop the
            // events that the drawing depends on.
            std::thread worker([&] {
                icon = FileIconImages::IconImage(FolderItem(path), 32);
                done = true;
            });
            while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            worker.join();
        });
        EXPECT_FALSE(icon.isNull());
        EXPECT_EQ(icon.width(), 32);
        // rfind with position 0 gives 0 exactly when the path begins with the test's folder. Calls
        // elsewhere, such as for the icon images themselves, are let through.
        for (const test::FsCall& call : calls)
            EXPECT_NE(call.path.rfind(dir_.path().toStdString(), 0), 0u) << test::Describe({call});
    }
}

// What a window draws and names an item by, on the main thread, asks its
// disk nothing: the icon comes from the facts known (a worker reads the
// rest), the name and whether it is there as last seen.
TEST_F(KavioFilePictures, TheMainThreadDrawsAndNamesAnItemWithoutItsDisk) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    ASSERT_TRUE(QDir().mkpath(Path("inner")));
    for (const QString& path : {Path("inner"), test::WriteText(Path("notes.txt"), "hello").NativePath()}) {
        SCOPED_TRACE(path.toStdString());
        // The file is made before the recording starts, so the look at the disk that its creation
        // takes is not counted.
        const KavioFileRef file = KavioFile::New(FolderItem(path));
        QImage canvas(32, 32, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        Picture icon;
        QString name;
        bool there = false;
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
            // The painter lives inside the recorded function, so painting has ended by the time
            // the canvas is read below.
            QPainter g(&canvas);
            file->PlotIcon(g, 0, 0, 32, 32, 0);
            icon = file->Icon(true);
            name = file->LastKnownDisplayName();
            there = file->LastKnownExists();
        });
        for (const test::FsCall& call : calls)
            EXPECT_NE(call.path.rfind(dir_.path().toStdString(), 0), 0u) << test::Describe({call});
        EXPECT_GT(canvas.pixelColor(16, 16).alpha(), 0) << "an icon is drawn";
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(name, QFileInfo(path).fileName());
        EXPECT_TRUE(there);
    }
}

TEST_F(KavioFilePictures, IconSizeIsRoundedAndTheIconCached) {
    auto file = KavioFile::New(test::WriteText(Path("i.txt"), "x"));
    EXPECT_EQ(file->Icon(false), nullptr) << "never made";
    // Sizes go down to a supported one, with 12 as the lowest: 15 becomes 12 and 100 becomes 96,
    // while zero and negative values also give 12.
    const std::pair<int, int> sizes[] = {{15, 12}, {16, 16}, {100, 96}, {0, 12}, {-5, 12}, {64, 64}};
    for (const auto& [given, stored] : sizes) {
        file->IconSize = given;
        const Picture icon = file->Icon(true);
        ASSERT_NE(icon, nullptr);
        // Asking for the icon writes the rounded size back into IconSize, so it is read after the
        // call to Icon.
        EXPECT_EQ(file->IconSize.load(), stored) << given;
        EXPECT_EQ(icon->Width(), stored) << given;
        // Icon(false) makes nothing and returns what is kept, which was nil before the first
        // Icon(true).
        EXPECT_EQ(file->Icon(false), icon) << given;
    }
}

TEST_F(KavioFilePictures, PlotIconDrawsASquareTurnedAboutTheSurfaceCentre) {
    auto file = KavioFile::New(test::WriteText(Path("p.txt"), "x"));
    file->IconSize = 32;
    QImage surface(200, 100, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read; an image should not be read while
        // a painter is still active on it.
        QPainter g(&surface);
        file->PlotIcon(g, 0, 0, 0, 999, 0); // width 0: IconSize; the height is not used
    }
    QRect drawn;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (qAlpha(surface.pixel(x, y))) drawn |= QRect(x, y, 1, 1);
    EXPECT_FALSE(drawn.isEmpty());
    // Checks containment rather than equality, since an icon may have clear margins inside its
    // square.
    EXPECT_TRUE(QRect(0, 0, 32, 32).contains(drawn));

    // Turned 180 degrees about the surface's centre: the top left corner moves
    // to the bottom right.
    surface.fill(Qt::transparent);
    {
        QPainter g(&surface);
        file->PlotIcon(g, 0, 0, 32, 0, 180);
    }
    QRect turned;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (qAlpha(surface.pixel(x, y))) turned |= QRect(x, y, 1, 1);
    // Half a turn about (100, 50) takes (x, y) to (200 - x, 100 - y), so the square from 0 to 32
    // lands on 168 to 200 across and 68 to 100 down. contains is false for a null rectangle, so an
    // icon not drawn at all fails here too.
    EXPECT_TRUE(QRect(168, 68, 32, 32).contains(turned)) << turned.x() << "," << turned.y();
}

TEST_F(KavioFilePictures, ImgScalesTheLongerSideAndCachesBySize) {
    auto file = Photo("i.png", 500, 250, Qt::green);
    const Picture big = file->Img(1000);
    ASSERT_NE(big, nullptr);
    // The given number is the length of the longer side, and smaller pictures are enlarged to it:
    // 500 x 250 becomes 1000 x 500.
    EXPECT_EQ(big->Image().size(), QSize(1000, 500));
    EXPECT_EQ(file->Img(1000), big);
    const Picture smaller = file->Img(800);
    ASSERT_NE(smaller, nullptr);
    EXPECT_EQ(smaller->Image().size(), QSize(800, 400));
    EXPECT_NE(smaller, big);
    EXPECT_TRUE(test::NearWithAlpha(Center(smaller), Qt::green));
    EXPECT_EQ(smaller->HorizontalResolution(), 72.0);

    // Odd sizes round to the nearest pixel.
    auto odd = Photo("o.png", 3, 2);
    // The shorter side comes to 2 x 5 / 3 = 3.33, which rounds to 3.
    EXPECT_EQ(odd->Img(5)->Image().size(), QSize(5, 3));
}

TEST_F(KavioFilePictures, ImgTurnsByExifOrientationWhileDecodingSmall) {
    // Stored 400 x 200, left half red; orientation 6 shows it 200 x 400 with
    // the red half on top.
    QImage stored = test::Filled(400, 200, Qt::blue);
    // The temporary painter ends with this statement, so the image is finished before it is
    // written.
    QPainter(&stored).fillRect(0, 0, 200, 200, Qt::red);
    const QString path = Path("turned.jpg");
    test::WriteImage(path, stored, "JPEG", 95);
    {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        // Orientation is a 16-bit value in Exif, hence the cast that picks the type Exiv2 stores.
        image->exifData()["Exif.Image.Orientation"] = uint16_t(6);
        image->writeMetadata();
    }
    auto file = KavioFile::New(FolderItem(path));
    const Picture p = file->Img(100);
    ASSERT_NE(p, nullptr);
    // The limit of 100 applies to the longer side after turning: 200 x 400 as shown becomes 50 x
    // 100. The two halves meet at row 50, so rows 20 and 80 lie well inside their colours, and the
    // comparison allows for JPEG losses.
    EXPECT_EQ(p->Image().size(), QSize(50, 100));
    EXPECT_TRUE(test::NearWithAlpha(p->Image().pixelColor(25, 20), Qt::red));
    EXPECT_TRUE(test::NearWithAlpha(p->Image().pixelColor(25, 80), Qt::blue));
}

TEST_F(KavioFilePictures, UnreadablePictureIsRememberedUntilTheFileChanges) {
    const QString path = Path("broken.jpg");
    test::WriteText(path, "this is not a JPEG");
    // An old, fixed time makes sure that the rewrite below changes the file's time, however
    // quickly it follows.
    test::SetMTime(path, 1600000000, 0);
    auto file = KavioFile::New(FolderItem(path));
    EXPECT_EQ(file->Img(100), nullptr);
    EXPECT_TRUE(file->IsNotOpenableAsPicture());
    test::WriteImage(path, test::Filled(10, 10, Qt::red), "JPEG");
    EXPECT_EQ(file->Img(100), nullptr) << "not tried again before Update";
    // Update sees the new time and length and clears the mark, after which the 10 x 10 picture is
    // decoded and enlarged to 100.
    EXPECT_TRUE(file->Update());
    EXPECT_FALSE(file->IsNotOpenableAsPicture());
    const Picture p = file->Img(100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Width(), 100);

    // Not a picture by its name: nil, and nothing remembered.
    auto text = KavioFile::New(test::WriteText(Path("t.txt"), "x"));
    EXPECT_EQ(text->Img(100), nullptr);
    EXPECT_FALSE(text->IsNotOpenableAsPicture());
}

TEST_F(KavioFilePictures, ThumbnailsGoThroughTheSharedCache) {
    const QString path = Path("cached.png");
    test::WriteImage(path, test::Filled(600, 400, Qt::red));
    // Fixes the time so that the stamp expected in the thumbnail is known: whole seconds, as
    // decimal text.
    test::SetMTime(path, 1650000000, 0);
    auto file = KavioFile::New(FolderItem(path));
    ASSERT_NE(file->Preview(true, false, 1.0), nullptr);

    // Written where other programs look, keyed and stamped as they expect.
    const QString uri = ThumbnailCache::UriForPath(path);
    const QString cacheFile = ThumbnailCache::CacheFileFor(uri, 256);
    ASSERT_TRUE(QFile::exists(cacheFile)) << cacheFile.toStdString();
    EXPECT_TRUE(cacheFile.startsWith(xdg_.Cache()));
    EXPECT_EQ(PngText(cacheFile, "Thumb::URI"), uri);
    EXPECT_EQ(PngText(cacheFile, "Thumb::MTime"), QStringLiteral("1650000000"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(cacheFile).constData(), &st), 0);
    // The owner alone may read and write the thumbnail; the mask keeps the permission bits and
    // leaves out the file type.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Another program's thumbnail with the right stamps is used as it is:
    // here a green one for a red picture.
    QImage foreign = test::Filled(256, 170, Qt::green);
    // Address and time must both agree with the picture for the thumbnail to be taken. The green
    // tells it apart from a fresh decode, which would be red.
    foreign.setText("Thumb::URI", uri);
    foreign.setText("Thumb::MTime", "1650000000");
    ASSERT_TRUE(foreign.save(cacheFile, "PNG"));
    // Without this the preview kept in memory would answer, and the cache file would not be read.
    file->ReleasePreview();
    EXPECT_TRUE(test::NearWithAlpha(Center(file->Preview(true, false, 1.0)), Qt::green));

    // Reused on the next request: the same thumbnail, not a new decode.
    file->ReleasePreview();
    EXPECT_TRUE(test::NearWithAlpha(Center(file->Preview(true, false, 1.0)), Qt::green));

    // The file changes: the stale thumbnail is passed over and remade.
    test::WriteImage(path, test::Filled(600, 400, Qt::blue));
    // The new time differs from the 1650000000 stamped in the cache file, which marks that
    // thumbnail as stale. The remade one goes to the same file with the new stamp.
    test::SetMTime(path, 1650000100, 0);
    ASSERT_TRUE(file->Update());
    EXPECT_TRUE(test::NearWithAlpha(Center(file->Preview(true, false, 1.0)), Qt::blue));
    EXPECT_EQ(PngText(cacheFile, "Thumb::MTime"), QStringLiteral("1650000100"));
}

TEST_F(KavioFilePictures, OnlyWorkersOfLargeEnoughFilesWaitForThePool) {
    const QString path = Path("len.png");
    test::WriteImage(path, test::Filled(300, 200, Qt::red));
    // The real length is needed to test both sides of the limit: a file as long as the minimum
    // goes to the pool, and one byte less is too short.
    const int64_t length = QFileInfo(path).size();
    auto file = KavioFile::New(FolderItem(path));

    struct Case {
        const char* what;
        bool worker;
        bool gcd;
        int64_t minSize;
        bool takesThePool;
    };
    const Case cases[] = {
        {"main thread, whatever the settings", false, true, 0, false},
        {"worker, exactly the minimum", true, true, length, true},
        {"worker, one byte short", true, true, length + 1, false},
        {"worker, switched off", true, false, 0, false},
    };
    for (const Case& c : cases) {
        KavioFolderMng::SetLoadPreviewWithGCD(c.gcd);
        KavioFolderMng::SetLoadPreviewWithGCDMinSize(c.minSize);
        // Drops the thumbnail kept by the case before, which would otherwise answer without any
        // request.
        file->ReleasePreview();
        // The counter is shared and keeps running, so the difference is what counts.
        const int64_t before = KavioGCDMng::ReqCount();
        Picture p = c.worker ? OnWorker([&] { return file->Preview(true, false, 1.0); })
                             : file->Preview(true, false, 1.0);
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_TRUE(test::NearWithAlpha(Center(p), Qt::red)) << c.what;
        EXPECT_EQ(KavioGCDMng::ReqCount() - before, c.takesThePool ? 1 : 0) << c.what;
    }
    // Once the requests are answered, none may still hold a lock that delays the quit.
    EXPECT_EQ(AppQuitLocker::Count(), 0);
}

TEST_F(KavioFilePictures, UncachedThumbnailsAndPlotPreview) {
    auto file = Photo("u.png", 400, 200, Qt::blue);
    // This form takes a box and a flag: false gives the picture at its fitted size, 400 x 200 in
    // 100 x 100 being 100 x 50, and true pads it to the whole box.
    const Picture own = file->Preview(100, 100, false);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Image().size(), QSize(100, 50)) << "at its own size within the box";
    const Picture fitted = file->Preview(100, 100, true);
    EXPECT_EQ(fitted->Image().size(), QSize(100, 100));
    EXPECT_FALSE(file->IsPreviewLoaded()) << "nothing kept";

    QImage surface(120, 120, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::transparent);
    {
        QPainter g(&surface);
        file->PlotPreview(g, 100, 100);
    }
    // The picture fills only 50 of the 100 rows asked for, so the point at row 60 lies on it and
    // row 2 in the clear part above.
    EXPECT_TRUE(test::NearWithAlpha(surface.pixelColor(60, 60), Qt::blue));
    EXPECT_EQ(surface.pixelColor(60, 2).alpha(), 0);
}

TEST_F(KavioFilePictures, APicturePastTheFactoryLimitRaisesWithoutDecoding) {
    // The header declares 20000 x 20000: more pixels than a picture may have.
    const QString path = Path("huge.png");
    ASSERT_TRUE(test::WriteAll(path, test::CraftedPng(20000, 20000)));
    auto file = KavioFile::New(FolderItem(path));
    // The second attempt shows that the refusal is not remembered as a nil answer: asking again
    // raises again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            file->Img(100);
            ADD_FAILURE() << "no exception at attempt " << attempt;
        } catch (const ErrMng::KavioException& e) {
            // The sizes in the message come from the header. At 32 bits a pixel, 20000 x 20000
            // would take 1.6 billion bytes.
            EXPECT_EQ(e.Message(), QStringLiteral("Cant create new picture: Width=20000,Height=20000,Depth=32"));
        }
    }
    // Refused, not unreadable: the picture is not marked as one that cannot open.
    EXPECT_FALSE(file->IsNotOpenableAsPicture());
}

TEST_F(KavioFilePictures, NoPreviewIsAskedLargerThan16384Pixels) {
    // Notes the size asked for and answers at once, under the request's id, with a null image. The
    // size is written on the worker and read after the worker has been joined, so it needs no
    // lock.
    class Recording : public KavioGCDMng::ThumbnailLibrary {
    public:
        void bgQLThumbnailImageCreateWithCb(const FolderItem&, int width, int height, int64_t id) override {
            asked = QSize(width, height);
            KavioGCDMng::KavioGCPGlobalCallback(id, QImage()); // none: the preview falls back to the icon
        }
        QSize asked;
    };
    const auto library = std::make_shared<Recording>();
    KavioGCDMng::SetLibrary(library);
    // Previews go through the library when this setting is on and the file is long enough; a
    // minimum of 0 lets any length pass.
    KavioFolderMng::SetLoadPreviewWithGCD(true);
    KavioFolderMng::SetLoadPreviewWithGCDMinSize(0);
    auto file = Photo("cell.png", 300, 200);
    file->FileView()->SetImgSize(400);
    struct Case {
        double scale;
        int edge;
    };
    // The cell's size is 400, so the scales ask for 800, exactly 16384, 20000 and 400 billion
    // pixels. The last does not fit an int, so the limit has to be applied before the number is
    // converted.
    for (const Case c : {Case{2.0, 800}, Case{40.96, 16384}, Case{50.0, 16384}, Case{1e9, 16384}}) {
        file->ReleasePreview();
        // Asked from a worker, because a preview made on the main thread does not go through the
        // pool.
        OnWorker([&] { return file->Preview(true, true, c.scale); });
        EXPECT_EQ(library->asked, QSize(c.edge, c.edge)) << c.scale;
    }
    // SetLibrary is static, so the recorder is taken out again for the tests that follow.
    KavioGCDMng::SetLibrary(nullptr);
}
