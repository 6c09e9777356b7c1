#include "core/threads/BackgroundThread.h"
#include "platform/desktop/ThumbnailCache.h"
#include "platform/desktop/ThumbnailService.h"
#include "platform/imaging/AreaReduce.h"
#include "platform/imaging/SharedDecode.h"
#include "support/DecodeLog.h"
#include "support/FileTreeSupport.h"
#include "support/Pixels.h"
#include "support/StatWatch.h"
#include "support/TestSupport.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <utime.h>

using namespace kavio;

namespace {

using test::Filled;
using test::Near;

// How far a thumbnail's colour may stray from its picture's (scaling, JPEG).
constexpr int kThumbTolerance = 24;

QString WriteJpeg(const QString& path, const QImage& image) {
    EXPECT_TRUE(image.save(path, "JPEG", 90));
    return path;
}

void SetMtime(const QString& path, time_t seconds) {
    struct utimbuf t{seconds, seconds};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &t), 0);
}

QColor Center(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

} // namespace

TEST(ExifOrientation, EveryValueTurnsTheStoredPictureUpright) {
    // A 3x2 picture with a red top-left corner; where red lands after each
    // orientation, and the size.
    QImage stored(3, 2, QImage::Format_RGB32);
    stored.fill(Qt::white);
    stored.setPixelColor(0, 0, Qt::red);
    struct Case {
        int orientation;
        QSize size;
        QPoint red;
    };
    const Case cases[] = {
        {1, {3, 2}, {0, 0}}, {2, {3, 2}, {2, 0}}, {3, {3, 2}, {2, 1}}, {4, {3, 2}, {0, 1}},
        {5, {2, 3}, {0, 0}}, {6, {2, 3}, {1, 0}}, {7, {2, 3}, {1, 2}}, {8, {2, 3}, {0, 2}},
        {0, {3, 2}, {0, 0}}, {9, {3, 2}, {0, 0}}, {-1, {3, 2}, {0, 0}},
    };
    for (const Case& c : cases) {
        const QImage upright = ApplyExifOrientation(stored, c.orientation);
        EXPECT_EQ(upright.size(), c.size) << c.orientation;
        EXPECT_EQ(upright.pixelColor(c.red), QColor(Qt::red)) << c.orientation;
    }
}

TEST(ThumbnailCache, KeysAndFolders) {
    EXPECT_EQ(ThumbnailCache::SizeClassFor(64), 128);
    EXPECT_EQ(ThumbnailCache::SizeClassFor(129), 256);
    EXPECT_EQ(ThumbnailCache::SizeClassFor(1024), 1024);
    EXPECT_EQ(ThumbnailCache::SizeClassFor(1025), 0);
    EXPECT_EQ(ThumbnailCache::UriForPath(QStringLiteral("/home/u/My Photos/a#1.jpg")), "file:///home/u/My%20Photos/a%231.jpg");
    test::ScopedXdgHome xdg;
    // The freedesktop example: MD5 of "file:///home/jens/photos/me.png".
    EXPECT_EQ(ThumbnailCache::CacheFileFor("file:///home/jens/photos/me.png", 128),
              xdg.Cache() + "/thumbnails/normal/c6ee772d9e49320e97ec29a7eb5b1697.png");
}

TEST(ThumbnailService, WritesTheCacheAndReusesIt) {
    test::ScopedXdgHome xdg;
    QTemporaryDir dir;
    const QString path = WriteJpeg(dir.filePath("photo one.jpg"), Filled(800, 600, QColor(20, 40, 200)));
    SetMtime(path, 1700000000);
    ThumbnailService service(ThumbnailService::Options{2, true, 64});

    const QImage thumb = service.MakeNow(FolderItem(path), 200);
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.size(), QSize(200, 150));
    EXPECT_TRUE(Near(Center(thumb), QColor(20, 40, 200), kThumbTolerance));

    const QString uri = ThumbnailCache::UriForPath(path);
    const QString cacheFile = ThumbnailCache::CacheFileFor(uri, 256);
    ASSERT_TRUE(QFile::exists(cacheFile));
    const QImage stored(cacheFile);
    EXPECT_EQ(stored.text("Thumb::URI"), uri);
    EXPECT_EQ(stored.text("Thumb::MTime"), "1700000000");
    EXPECT_EQ(stored.size(), QSize(256, 192));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(cacheFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(QDir(QFileInfo(cacheFile).absolutePath()).entryList(QDir::Files).size() == 1); // no temp left

    // A thumbnail another program wrote for this file (right URI and mtime)
    // is used as it is.
    QImage foreign = Filled(256, 192, QColor(0, 200, 0));
    foreign.setText("Thumb::URI", uri);
    foreign.setText("Thumb::MTime", "1700000000");
    ASSERT_TRUE(foreign.save(cacheFile, "PNG"));
    EXPECT_TRUE(Near(Center(service.MakeNow(FolderItem(path), 256)), QColor(0, 200, 0), kThumbTolerance));

    // The file changes: the stale entry is ignored and remade.
    WriteJpeg(path, Filled(800, 600, QColor(200, 30, 30)));
    SetMtime(path, 1700000100);
    EXPECT_TRUE(Near(Center(service.MakeNow(FolderItem(path), 256)), QColor(200, 30, 30), kThumbTolerance));
    EXPECT_EQ(QImage(cacheFile).text("Thumb::MTime"), "1700000100");

    // A wrong URI in the cache file is not ours to use.
    foreign.setText("Thumb::URI", "file:///elsewhere.jpg");
    foreign.setText("Thumb::MTime", "1700000100");
    ASSERT_TRUE(foreign.save(cacheFile, "PNG"));
    EXPECT_TRUE(Near(Center(service.MakeNow(FolderItem(path), 256)), QColor(200, 30, 30), kThumbTolerance));
}

// Thumbnails are background work: made below the main thread, so a busy
// machine slows them and not the windows.
TEST(ThumbnailService, MakesThumbnailsBelowTheMainThread) {
    test::ScopedXdgHome xdg;
    QTemporaryDir dir;
    const QString path = WriteJpeg(dir.filePath("photo.jpg"), Filled(400, 300, QColor(20, 40, 200)));
    ThumbnailService service(ThumbnailService::Options{2, false, 64});
    std::atomic<int> nice{-100};
    service.Request(FolderItem(path), 64, [&](int64_t, const QImage& thumb) { nice = thumb.isNull() ? -200 : NiceOfThread(); });
    ASSERT_TRUE(test::WaitUntil([&] { return nice.load() != -100; }));
    EXPECT_EQ(nice.load(), std::min(19, MainThreadNice() + kBackgroundNice));
}

TEST(ThumbnailService, ScaledDecodeAndUprightByOrientation) {
    test::ScopedXdgHome xdg;
    QTemporaryDir dir;
    // Left half red, right half blue; stored with orientation 6 (turn 90
    // degrees clockwise to show): upright it is red on top.
    QImage image = Filled(1200, 600, Qt::blue);
    QPainter(&image).fillRect(0, 0, 600, 600, Qt::red);
    const QString path = WriteJpeg(dir.filePath("turned.jpg"), image);
    {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        file->readMetadata();
        file->exifData()["Exif.Image.Orientation"] = uint16_t(6);
        file->writeMetadata();
    }
    ThumbnailService service(ThumbnailService::Options{1, false, 16});
    const QImage thumb = service.MakeNow(FolderItem(path), 100);
    ASSERT_EQ(thumb.size(), QSize(50, 100));
    EXPECT_TRUE(Near(thumb.pixelColor(25, 10), Qt::red, kThumbTolerance));
    EXPECT_TRUE(Near(thumb.pixelColor(25, 90), Qt::blue, kThumbTolerance));
    // No picture at all, or an unreadable one: a null image.
    QFile junk(dir.filePath("junk.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    EXPECT_TRUE(service.MakeNow(FolderItem(junk.fileName()), 100).isNull());
    EXPECT_TRUE(service.MakeNow(FolderItem(dir.filePath("missing.jpg")), 100).isNull());
}

TEST(ThumbnailService, APngIsReducedByAreaFromItsRows) {
    // One-pixel stripes of two colours: an area reduction is their even mix
    // everywhere, where scaling by samples shows bands.
    QTemporaryDir dir;
    QImage stripes(1000, 700, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x) stripes.setPixel(x, y, x % 2 ? qRgb(250, 200, 20) : qRgb(10, 40, 160));
    const QString path = dir.filePath(QStringLiteral("stripes.png"));
    ASSERT_TRUE(stripes.save(path, "PNG"));
    const QImage thumb = MakeThumbnailImage(FolderItem(path), 256);
    ASSERT_EQ(thumb.size(), QSize(256, 179));
    const QImage expected = imaging::AreaReduce(stripes, thumb.size());
    for (int y = 0; y < thumb.height(); y += 7)
        for (int x = 0; x < thumb.width(); x += 5)
            ASSERT_TRUE(Near(thumb.pixelColor(x, y), expected.pixelColor(x, y), 2)) << x << ", " << y;
}

TEST(ThumbnailService, UsesALargeEnoughEmbeddedPreview) {
    test::ScopedXdgHome xdg;
    QTemporaryDir dir;
    const QString path = WriteJpeg(dir.filePath("camera.jpg"), Filled(640, 480, QColor(0, 0, 220)));
    {
        // The embedded preview is green, the picture blue: which one the
        // thumbnail shows tells which path made it.
        QByteArray preview;
        QBuffer buffer(&preview);
        buffer.open(QIODevice::WriteOnly);
        Filled(160, 120, QColor(0, 220, 0)).save(&buffer, "JPEG", 90);
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        file->readMetadata();
        Exiv2::ExifThumb thumb(file->exifData());
        thumb.setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(preview.constData()), long(preview.size()));
        file->writeMetadata();
    }
    ThumbnailService service(ThumbnailService::Options{1, false, 16});
    EXPECT_TRUE(Near(Center(service.MakeNow(FolderItem(path), 128)), QColor(0, 220, 0), kThumbTolerance));
    // Too small for 256: the picture itself is decoded.
    EXPECT_TRUE(Near(Center(service.MakeNow(FolderItem(path), 256)), QColor(0, 0, 220), kThumbTolerance));
}

TEST(ThumbnailService, OneCallbackPerRequestUnderLoadCancelAndShutdown) {
    test::ScopedXdgHome xdg;
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 12; ++i) {
        paths << WriteJpeg(dir.filePath(QString("p%1.jpg").arg(i)), Filled(300 + i, 200, QColor(10 * i, 100, 50)));
    }
    ThumbnailService service(ThumbnailService::Options{4, true, 1000});
    std::mutex mutex;
    std::map<int64_t, int> calls;
    std::atomic<int> made{0};
    std::vector<std::thread> askers;
    for (int t = 0; t < 4; ++t) {
        askers.emplace_back([&, t] {
            for (int i = 0; i < 30; ++i) {
                service.Request(FolderItem(paths[(i + t) % paths.size()]), 64, [&](int64_t id, const QImage& image) {
                    std::lock_guard lock(mutex);
                    ++calls[id];
                    if (!image.isNull()) ++made;
                });
            }
        });
    }
    for (auto& a : askers) a.join();
    ASSERT_TRUE(test::WaitUntil([&] {
        std::lock_guard lock(mutex);
        return calls.size() == 120;
    }, 60000));
    for (const auto& [id, n] : calls) EXPECT_EQ(n, 1) << id;
    EXPECT_EQ(made.load(), 120);
    // Waiting with a limit works from any thread.
    EXPECT_FALSE(service.Make(FolderItem(paths[0]), 64, 10000).isNull());

    // Cancelled and shut-down requests still call back, with a null image.
    ThumbnailService idle(ThumbnailService::Options{1, false, 1000});
    std::atomic<int> nulls{0};
    std::vector<int64_t> ids;
    for (int i = 0; i < 50; ++i) {
        ids.push_back(idle.Request(FolderItem(paths[i % paths.size()]), 512, [&](int64_t, const QImage& image) {
            if (image.isNull()) ++nulls;
        }));
    }
    int cancelled = 0;
    for (int64_t id : ids) cancelled += idle.Cancel(id) ? 1 : 0;
    idle.Shutdown();
    EXPECT_GT(cancelled, 0);
    EXPECT_GE(nulls.load(), cancelled);
    bool after = false;
    idle.Request(FolderItem(paths[0]), 64, [&](int64_t, const QImage& image) { after = image.isNull(); });
    EXPECT_TRUE(after);
}

namespace {

QByteArray JpegBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG", 90));
    return bytes;
}

void WriteBytesAt(const QByteArray& path, const QByteArray& bytes) {
    QFile file;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

TEST(ThumbnailService, ANameThatIsNotTextGetsItsThumbnailAndCacheEntry) {
    test::ScopedXdgHome xdg;
    QTemporaryDir dir;
    const test::ScopedTreeRemoval removal(QFile::encodeName(dir.path()));
    // Latin-1 bytes, as an old archive leaves them: not valid UTF-8.
    const QByteArray path = QFile::encodeName(dir.path()) + "/caf\xe9 \xff.jpg";
    WriteBytesAt(path, JpegBytes(Filled(400, 300, QColor(200, 20, 20))));
    const FolderItem item = FolderItem::FromNativeBytes(path);
    ASSERT_EQ(item.PathBytes(), path);

    ThumbnailService service(ThumbnailService::Options{1, true, 16});
    const QImage thumb = service.MakeNow(item, 128);
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.size(), QSize(128, 96));
    EXPECT_TRUE(Near(Center(thumb), QColor(200, 20, 20), kThumbTolerance));
    // Keyed on the URI of the exact bytes, where other programs look.
    const QString uri = ThumbnailCache::UriForPath(path);
    EXPECT_TRUE(uri.endsWith("/caf%E9%20%FF.jpg")) << uri.toStdString();
    ASSERT_TRUE(QFile::exists(ThumbnailCache::CacheFileFor(uri, 128)));
    EXPECT_EQ(QImage(ThumbnailCache::CacheFileFor(uri, 128)).text("Thumb::URI"), uri);
    EXPECT_FALSE(service.Make(item, 64, 10000).isNull());
}

TEST(ThumbnailService, ARewriteInTheSameSecondIsToldByItsSize) {
    test::ScopedXdgHome xdg;
    QTemporaryDir dir;
    const QString path = WriteJpeg(dir.filePath("same second.jpg"), Filled(640, 480, QColor(20, 20, 200)));
    SetMtime(path, 1700000000);
    ThumbnailService service(ThumbnailService::Options{1, true, 16});
    EXPECT_TRUE(Near(Center(service.MakeNow(FolderItem(path), 128)), QColor(20, 20, 200), kThumbTolerance));
    const QString cacheFile = ThumbnailCache::CacheFileFor(ThumbnailCache::UriForPath(path), 128);
    EXPECT_EQ(QImage(cacheFile).text("Thumb::Size"), QString::number(QFileInfo(path).size()));

    // Rewritten within the same second: the time is the same, the length is not.
    QImage other = Filled(640, 480, QColor(20, 200, 20));
    QPainter(&other).fillRect(0, 0, 100, 100, Qt::white);
    WriteJpeg(path, other);
    SetMtime(path, 1700000000);
    EXPECT_TRUE(Near(Center(service.MakeNow(FolderItem(path), 128)), QColor(20, 200, 20), kThumbTolerance));
}

TEST(ThumbnailService, AFileThatCannotBeThumbnailedIsDecodedOnceUntilItChanges) {
    test::ScopedXdgHome xdg;
    QCoreApplication::setApplicationVersion("5.0.6");
    QTemporaryDir dir;
    const QString path = dir.filePath("not yet.jpg");
    const QByteArray picture = JpegBytes(Filled(320, 240, QColor(200, 200, 20)));
    // Junk of exactly the picture's length.
    ASSERT_TRUE(test::WriteAll(path, QByteArray(picture.size(), 'j')));
    SetMtime(path, 1700000000);
    ThumbnailService service(ThumbnailService::Options{1, true, 16});
    EXPECT_TRUE(service.MakeNow(FolderItem(path), 128).isNull());

    const QString uri = ThumbnailCache::UriForPath(path);
    const QString failure = ThumbnailCache::FailureFileFor(uri);
    EXPECT_EQ(failure, xdg.Cache() + "/thumbnails/fail/kavio-5.0.6/" + QFileInfo(ThumbnailCache::CacheFileFor(uri, 128)).fileName());
    ASSERT_TRUE(QFile::exists(failure));
    const QImage mark(failure);
    EXPECT_EQ(mark.text("Thumb::URI"), uri);
    EXPECT_EQ(mark.text("Thumb::MTime"), "1700000000");
    EXPECT_FALSE(QFile::exists(ThumbnailCache::CacheFileFor(uri, 128)));

    // The same time and length, now a good picture: had it been decoded again,
    // it would have a thumbnail. The failure entry answers instead.
    ASSERT_TRUE(test::WriteAll(path, picture));
    SetMtime(path, 1700000000);
    EXPECT_TRUE(service.MakeNow(FolderItem(path), 128).isNull());
    EXPECT_TRUE(service.MakeNow(FolderItem(path), 2000).isNull()); // beyond the cache's sizes too

    // Once it changes, it is tried again.
    SetMtime(path, 1700000001);
    EXPECT_TRUE(Near(Center(service.MakeNow(FolderItem(path), 128)), QColor(200, 200, 20), kThumbTolerance));
}

// A quit stops the thumbnails being made instead of waiting for them: after
// Shutdown a large PNG's decode ends at once with no thumbnail, and the file
// is not remembered as one that cannot be thumbnailed.
TEST(ThumbnailService, AThumbnailStoppedByShutdownIsNoFailure) {
    test::ScopedXdgHome xdg;
    QTemporaryDir dir;
    const QString path = dir.filePath("large.png");
    ASSERT_TRUE(Filled(1200, 900, QColor(30, 160, 90)).save(path, "PNG"));
    const QString failure = ThumbnailCache::FailureFileFor(ThumbnailCache::UriForPath(path));
    ThumbnailService stopped(ThumbnailService::Options{1, true, 16});
    stopped.Shutdown();
    EXPECT_TRUE(stopped.MakeNow(FolderItem(path), 128).isNull());
    EXPECT_FALSE(QFile::exists(failure));
    ThumbnailService running(ThumbnailService::Options{1, true, 16});
    EXPECT_TRUE(Near(Center(running.MakeNow(FolderItem(path), 128)), QColor(30, 160, 90), kThumbTolerance));
}

// A quit stops the thumbnails without waiting for one that a disk holds:
// Stop returns while the thread still waits for the disk, the request is
// answered (with no thumbnail) once the disk lets it go, and only then does
// the owner's Shutdown join the thread.
TEST(ThumbnailService, AStopWaitsForNoThumbnailTheDiskHolds) {
    test::ScopedXdgHome xdg;
    QTemporaryDir dir;
    const QString path = dir.filePath("held.png");
    ASSERT_TRUE(Filled(64, 48, QColor(30, 160, 90)).save(path, "PNG"));
    test::StatWatch disk(QFile::encodeName(dir.path()), true);
    ThumbnailService service(ThumbnailService::Options{1, true, 16});
    std::atomic<int> answers{0};
    std::atomic<bool> answeredWithPicture{false};
    service.Request(FolderItem(path), 128, [&](int64_t, const QImage& image) {
        if (!image.isNull()) answeredWithPicture = true;
        ++answers;
    });
    ASSERT_TRUE(disk.WaitHeld()) << "the thumbnail's thread never asked the disk";
    service.Stop();
    EXPECT_TRUE(disk.Held()) << "the stop waited for the disk";
    EXPECT_EQ(answers.load(), 0);
    disk.Release();
    service.Shutdown();
    EXPECT_EQ(answers.load(), 1);
    EXPECT_FALSE(answeredWithPicture.load()) << "a stopped thumbnail is made all the same";
}

// A thumbnail decoding its file for itself gives way to a window's read of
// the file announced meanwhile: its decode stops, and the thumbnail is made
// from the read's copy; a read that ends with no copy leaves the thumbnail
// to decode the file again for itself.
TEST(ThumbnailService, AThumbnailsOwnDecodeGivesWayToAWindowsRead) {
    const struct {
        const char* name;
        const char* format;
        bool published; // the read ends with a copy
    } cases[] = {{"p.png", "PNG", true}, {"j.jpg", "JPEG", true}, {"p.png", "PNG", false}, {"j.jpg", "JPEG", false}};
    const QColor inFile(30, 160, 90), inCopy(200, 40, 40);
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(Filled(1200, 900, inFile).save(path, c.format));
        const QByteArray bytes = QFile::encodeName(path);
        ThumbnailService service(ThumbnailService::Options{1, false, 16});
        test::DecodeLog log(true);
        QImage thumb;
        std::thread making([&] { thumb = service.MakeNow(FolderItem(path), 128); });
        const bool begun = log.WaitHeld(); // the thumbnail's own decode
        const std::shared_ptr<imaging::SharedDecode> read = imaging::SharedDecode::Announce(FolderItem(path));
        log.Release();
        // The stopped thumbnail now waits for the read.
        const bool gaveWay = test::WaitUntil([&] { return log.Stopped(bytes) == 1; }, 10000);
        if (read && c.published) read->Publish({Filled(400, 300, inCopy), 1, QSize(1200, 900)});
        if (read) read->End();
        making.join();
        ASSERT_TRUE(begun && read) << c.name;
        EXPECT_TRUE(gaveWay) << c.name << ": the thumbnail's own decode ran on beside the window's read";
        ASSERT_FALSE(thumb.isNull()) << c.name;
        EXPECT_EQ(thumb.size(), QSize(128, 96)) << c.name;
        EXPECT_TRUE(Near(Center(thumb), c.published ? inCopy : inFile, kThumbTolerance)) << c.name;
        EXPECT_EQ(log.Count(bytes), c.published ? 1 : 2) << c.name;
    }
}

namespace {

// A TIFF of uncompressed RGB pages, each w x h and filled with its colour.
QByteArray MultiPageTiff(int w, int h, const QList<QColor>& pages) {
    QByteArray out("II*\0", 4);
    const auto u16 = [&](quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
    };
    const auto patch32 = [&](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i) out[at + i] = char((v >> (8 * i)) & 0xff);
    };
    qsizetype nextLink = out.size();
    u32(0);
    for (const QColor& colour : pages) {
        // The pixels, then the bits per sample, then the directory.
        const quint32 pixels = quint32(out.size());
        for (int i = 0; i < w * h; ++i) out.append(char(colour.red())).append(char(colour.green())).append(char(colour.blue()));
        const quint32 bits = quint32(out.size());
        for (int i = 0; i < 3; ++i) u16(8);
        if (out.size() % 2) out.append('\0');
        patch32(nextLink, quint32(out.size()));
        const struct {
            quint16 tag, type;
            quint32 count, value;
        } entries[] = {{256, 4, 1, quint32(w)},     {257, 4, 1, quint32(h)},          {258, 3, 3, bits},
                       {259, 3, 1, 1},              {262, 3, 1, 2},                   {273, 4, 1, pixels},
                       {277, 3, 1, 3},              {278, 4, 1, quint32(h)},          {279, 4, 1, quint32(w * h * 3)},
                       {284, 3, 1, 1}};
        u16(quint16(std::size(entries)));
        for (const auto& e : entries) {
            u16(e.tag);
            u16(e.type);
            u32(e.count);
            if (e.type == 3 && e.count == 1) {
                u16(quint16(e.value));
                u16(0);
            } else {
                u32(e.value);
            }
        }
        nextLink = out.size();
        u32(0);
    }
    return out;
}

} // namespace

// A TIFF's further pages are listed among its embedded previews: its
// thumbnail is its first page, the one the picture window shows.
TEST(ThumbnailService, AMultiPageTiffShowsItsFirstPage) {
    QTemporaryDir dir;
    const QString path = dir.filePath("pages.tif");
    test::WriteAll(path, MultiPageTiff(300, 200, {QColor(220, 0, 0), QColor(0, 0, 220)}));
    QImageReader check(path);
    ASSERT_EQ(check.imageCount(), 2) << "the file holds two pages";
    ASSERT_TRUE(Near(Center(check.read()), QColor(220, 0, 0), 2));
    ThumbnailService service(ThumbnailService::Options{1, false, 16});
    const QImage thumb = service.MakeNow(FolderItem(path), 128);
    ASSERT_FALSE(thumb.isNull());
    EXPECT_TRUE(Near(Center(thumb), QColor(220, 0, 0), kThumbTolerance)) << "shows " << Center(thumb).name().toStdString();
}
