// A picture file written over an old one fails whole: the old file stays as
// it was, no temporary file is left beside it, and the caller learns the
// true reason as the errno value of the call that failed (a full disk is
// ENOSPC, a read-only disk EROFS), from a simulated full disk and, where the
// machine lets the test mount a small file system, from real ones.
#include "core/prefs/SafeSave.h"
#include "platform/imaging/ImageEncoder.h"
#include "support/Pixels.h"
#include "runtime/files/FileIdentity.h"
#include "runtime/files/NewFileBeside.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"
#include "support/WhenCreated.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>

namespace kavio {
namespace {

// Writes a large noisy picture over the PNG at `path` and checks that the
// write failed with `expected`, leaving the folder as it was.
void ExpectFailedWrite(const QString& path, int expected) {
    const QString folder = QFileInfo(path).path();
    const QByteArray before = test::ReadAll(path);
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    const QImage noise = test::Noise(160, 120);
    QString error;
    int err = -1;
    EXPECT_FALSE(imaging::WriteImageFile(noise, FolderItem(path), "png", -1, {}, &error, &err));
    EXPECT_EQ(err, expected) << error.toStdString();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(test::ReadAll(path), before) << "the old file as it was";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), names) << "nothing left behind";
}

// A transparent picture keeps its alpha in the formats that hold one and is
// drawn over white in the others (no black where it was transparent).
TEST(ImageEncoderAlpha, KeptWhereTheFormatHoldsItDrawnOverWhiteElsewhere) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(4, 4, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    picture.setPixelColor(0, 0, QColor(200, 20, 20, 255));
    picture.setPixelColor(1, 0, QColor(0, 0, 0, 128));
    const struct {
        const char* format;
        bool alpha;
        int tolerance; // JPEG is lossy
    } cases[] = {{"png", true, 0}, {"tiff", true, 0}, {"jpeg", false, 40}, {"bmp", false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const QString path = dir.filePath(QStringLiteral("out.") + QLatin1String(c.format));
        QString error;
        ASSERT_TRUE(imaging::WriteImageFile(picture, path, c.format, -1, &error)) << error.toStdString();
        const QImage read(path);
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.hasAlphaChannel(), c.alpha);
        const QColor clear = read.pixelColor(3, 3), half = read.pixelColor(1, 0);
        if (c.alpha) {
            EXPECT_EQ(clear.alpha(), 0);
            EXPECT_EQ(half.alpha(), 128);
        } else {
            EXPECT_GT(clear.lightness(), 240) << "white, not black";
            EXPECT_NEAR(half.red(), 127, c.tolerance) << "half black over white is grey";
        }
    }
}

TEST(ImageEncoderFailure, ASimulatedFullDiskIsToldAsAFullDisk) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("old.png"));
    ASSERT_TRUE(test::Filled(8, 6, Qt::red).save(path, "PNG"));
    {
        SafeSave::ScopedWriteFault full(100);
        ExpectFailedWrite(path, ENOSPC);
    }
    int err = -1;
    EXPECT_TRUE(imaging::WriteImageFile(test::Filled(8, 6, Qt::green), FolderItem(path), "png", -1, {}, nullptr, &err));
    EXPECT_EQ(err, 0) << "written once the disk has room";
}

TEST(ImageEncoderFailure, ARealFullOrReadOnlyDiskIsToldByItsOwnReason) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        const test::SmallDisk disk(64);
        if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
        const QString path = disk.FilePath(QStringLiteral("old.png"));
        ASSERT_TRUE(test::Filled(8, 6, Qt::red).save(path, "PNG"));
        if (readOnly) {
            ASSERT_TRUE(disk.MakeReadOnly());
        } else {
            disk.FillUp();
        }
        ExpectFailedWrite(path, readOnly ? EROFS : ENOSPC);
    }
}

// Another program renames its own picture over the file while the new one
// is encoded and written beside it: asked just before the rename, the
// caller's check sees another file there, and nothing replaces it.
TEST(ImageEncoderFailure, AFileReplacedWhileTheNewOneIsWrittenIsLeftAsTheOtherProgramMadeIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.png"));
    ASSERT_TRUE(test::Filled(8, 6, Qt::red).save(path, "PNG"));
    ASSERT_TRUE(test::Filled(8, 6, Qt::yellow).save(theirs, "PNG"));
    const QByteArray theirBytes = test::ReadAll(theirs);
    const FolderItem target(path);
    const FileIdentity asRead = FileIdentity::Of(target);
    // Large and noisy: the encode outlasts the other program's rename.
    const QImage noise = test::Noise(1600, 1200);

    // The other program acts when the new file appears: under a name, so
    // that the watch sees it.
    const files::ScopedNamedNewFiles named;
    const test::WhenCreated otherProgram(dir.path(), ".kavio-new-", [&] {
        EXPECT_EQ(std::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(path).constData()), 0);
    });
    ASSERT_TRUE(otherProgram.Watching());
    QString error;
    int err = -1;
    EXPECT_FALSE(imaging::WriteImageFile(noise, target, "png", -1, {}, &error, &err,
                                         [&] { return asRead.StillAt(target); }));
    EXPECT_TRUE(otherProgram.Ran());
    EXPECT_EQ(err, 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(test::ReadAll(path), theirBytes) << "the other program's picture is kept";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("photo.png")})
        << "nothing left behind";
}

} // namespace
} // namespace kavio
