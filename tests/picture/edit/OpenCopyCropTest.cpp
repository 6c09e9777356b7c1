// The open-image, copy-picture and crop tasks.
#include "picture/edit/OpenPictureSetting.h"
#include "picture/edit/TCopyPicture.h"
#include "picture/edit/TOpenImage.h"
#include "picture/edit/TPicEditClop.h"
#include "runtime/FolderItemObject.h"

#include "EditFixtures.h"
#include "support/CameraPhoto.h"
#include "support/FileTreeSupport.h"
#include "support/TestSupport.h"
#include "core/archive/DictionaryServices.h"

#include <QtCore/QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// Runs the open, copy and crop tasks on small pictures whose pixels are known in advance and
// checks the result, the error code and the progress. RunPic turns a task's answer into a picture,
// and the tests that expect Nil mostly call Run directly. Files are written to a temporary folder,
// some under names that are no UTF-8 and so have to be handled as raw bytes. ScopedOpenSetting
// switches the picture reader for one scope. The archive tests write a task out, read it into a
// fresh one and compare the parameters.
Picture RunPic(Task& task, const Variant& param) { return task.Run(param).ObjectAs<PictureObject>(); }

// A 4 × 2 PNG, left half red, right half blue.
QString OpenCopyCropTestWritePng(const QTemporaryDir& dir, const QString& name) {
    // Filled with blue first, then columns 0 and 1 become red. So pixel (0, 0) reads red and (3,
    // 1) blue, which tells a decoded picture from a blank or mirrored one.
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// Installs a provider that answers the given value and keeps the one it replaced. The destructor
// puts that one back, so a test that returns early does not change the reader for the tests after
// it.
struct ScopedOpenSetting {
    explicit ScopedOpenSetting(bool value)
        : old(OpenPictureSetting::SetShouldUseDefaultOpenAsPictureProvider([value] { return value; })) {}
    ~ScopedOpenSetting() { OpenPictureSetting::SetShouldUseDefaultOpenAsPictureProvider(old); }
    OpenPictureSetting::Provider old;
};

TEST(TOpenImageTest, OpensItsFileOrTheOneItIsGiven) {
    QTemporaryDir dir;
    const test::ScopedTreeRemoval removal(QFile::encodeName(dir.path())); // the Latin-1 name below
    const FolderItem png(OpenCopyCropTestWritePng(dir, QStringLiteral("a.png")));
    TOpenImage own(png);
    const Picture p = RunPic(own, Variant());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Image().size(), QSize(4, 2));
    EXPECT_EQ(p->Image().pixel(3, 1), qRgb(0, 0, 255));
    EXPECT_EQ(own.ErrorCode(), 0);
    EXPECT_EQ(own.GetProgress(), 100);

    TOpenImage fromParam;
    ASSERT_TRUE(RunPic(fromParam, FolderItemObject::ToVariant(png)));
    // The file taken from the parameter becomes the task's own, so ParamF answers it after the
    // run.
    EXPECT_EQ(fromParam.ParamF(), png); // kept

    // A usable file of its own is never replaced by the parameter.
    const FolderItem other(OpenCopyCropTestWritePng(dir, QStringLiteral("b.png")));
    TOpenImage keeps(png);
    RunPic(keeps, FolderItemObject::ToVariant(other));
    EXPECT_EQ(keeps.ParamF(), png);

    // A name that is no UTF-8 (Latin-1 bytes), with either reader.
    const FolderItem latin = FolderItem::FromNativeBytes(QFile::encodeName(dir.path()) + "/caf\xe9.png");
    // Renamed through the C call with raw bytes, because the byte E9 followed by a dot is no valid
    // UTF-8. From here on a.png is gone, so the checks that open it have to stay above.
    ASSERT_EQ(::rename(png.PathBytes().constData(), latin.PathBytes().constData()), 0);
    for (bool runtimeReader : {false, true}) {
        SCOPED_TRACE(runtimeReader ? "the runtime's reader" : "the platform reader");
        ScopedOpenSetting setting(runtimeReader);
        TOpenImage bytes(latin);
        const Picture opened = RunPic(bytes, Variant());
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->Image().pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(bytes.ErrorCode(), 0);
    }
}

TEST(TOpenImageTest, FailureCodes) {
    QTemporaryDir dir;
    const QString gone = OpenCopyCropTestWritePng(dir, QStringLiteral("gone.png"));
    const QString text = dir.filePath(QStringLiteral("notes.png"));
    // The name ends in .png but the content is text, so the failure must come from reading the
    // bytes and not from the extension.
    test::WriteAll(text, "just some text, not a picture");
    struct Row {
        const char* label;
        FolderItem file;
        Variant param;
        int code;
        int progress;
    };
    // Removed after it was written, so the path is a well-formed one whose file has vanished.
    QFile::remove(gone);
    // The progress separates the two kinds of failure: without a file the task stops at 0, while a
    // file that exists but holds no picture is worked through to 100.
    const Row rows[] = {
        {"deleted before the run", FolderItem(gone), Variant(), TOpenImage::ErrorNoFile, 0},
        {"no file, a string parameter", FolderItem(), Variant(gone), TOpenImage::ErrorNoFile, 0},
        {"a text file", FolderItem(text), Variant(), TOpenImage::ErrorNoPicture, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        TOpenImage task(r.file);
        EXPECT_TRUE(task.Run(r.param).IsNil());
        EXPECT_EQ(task.ErrorCode(), r.code);
        EXPECT_TRUE(task.HasError());
        EXPECT_EQ(task.GetProgress(), r.progress);
    }
}

TEST(TOpenImageTest, TheSettingChoosesTheReaderAtEachRun) {
    // The platform reader turns a photo upright by its orientation; the
    // runtime's own reader leaves it as stored. Both keep transparency: the
    // picture opened is one a save writes again.
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    test::WriteCameraPhoto(photo, 6);
    const QSize upright = test::UprightPhoto().size();
    QImage clear(3, 3, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const QString path = dir.filePath(QStringLiteral("clear.png"));
    ASSERT_TRUE(clear.save(path, "PNG"));
    // Both tasks are made before the setting changes and are run again after it. A task that fixed
    // its reader on construction would give the upright size twice.
    TOpenImage task{FolderItem(photo)};
    TOpenImage transparent{FolderItem(path)};
    EXPECT_EQ(RunPic(task, Variant())->Image().size(), upright);
    const Picture kept = RunPic(transparent, Variant());
    EXPECT_EQ(kept->Image().pixelColor(1, 1).alpha(), 0);
    EXPECT_TRUE(kept->HasAlphaChannel());
    ScopedOpenSetting runtimeReader(true);
    // The reader that ignores the orientation yields the stored picture, whose width and height
    // are those of the upright one exchanged.
    EXPECT_EQ(RunPic(task, Variant())->Image().size(), upright.transposed());
    EXPECT_EQ(RunPic(transparent, Variant())->Image().pixelColor(1, 1).alpha(), 0);
}

TEST(TOpenImageTest, ArchiveKeepsTheFile) {
    QTemporaryDir dir;
    // A name that is no UTF-8 comes back byte for byte.
    const FolderItem png = FolderItem::FromNativeBytes(QFile::encodeName(dir.path()) + "/c\xff.png");
    // The picture is first written under a plain name and then copied to the one with the byte FF,
    // which cannot occur in UTF-8. Saving straight to it would need a text path that can carry
    // that byte.
    ASSERT_EQ(FolderItem(OpenCopyCropTestWritePng(dir, QStringLiteral("c.png"))).CopyFileTo(png), 0);
    TOpenImage task(png);
    TOpenImage back;
    back.InitWithArchive(task.Archive());
    EXPECT_EQ(back.ParamF(), png);
    EXPECT_TRUE(back.ParamF().Exists());
    // A task without a file has nothing to store and answers an empty archive.
    EXPECT_TRUE(TOpenImage().Archive().isEmpty());
    const auto copy = std::dynamic_pointer_cast<TOpenImage>(task.Copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ParamF(), png);
    EXPECT_EQ(png.Delete(), 0); // QTemporaryDir cannot remove a name that is no UTF-8
}

TEST(TCopyPictureTest, IndependentCopyOrNil) {
    const Picture src = test::NoisePicture(9, 5, 3, true);
    TCopyPicture task;
    const Picture copy = RunPic(task, Variant(src));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, src);
    EXPECT_EQ(copy->Image(), src->Image());
    // Painting the copy black must not reach the source. With shared pixels the two images would
    // still be equal afterwards.
    copy->Image().fill(Qt::black);
    EXPECT_NE(copy->Image(), src->Image());
    EXPECT_EQ(task.GetProgress(), 100);
    // Neither Nil nor a file name counts as a picture. The task answers Nil without an error and
    // leaves the progress at 0, so a string is not taken as something to open.
    for (const Variant& v : {Variant(), Variant(QStringLiteral("picture.png"))}) {
        TCopyPicture none;
        EXPECT_TRUE(none.Run(v).IsNil());
        EXPECT_EQ(none.ErrorCode(), 0);
        EXPECT_FALSE(none.HasError());
        EXPECT_EQ(none.GetProgress(), 0);
    }
    EXPECT_TRUE(task.Archive().isEmpty());
    EXPECT_TRUE(std::dynamic_pointer_cast<TCopyPicture>(task.Copy()));
}

// Crops a 64 × 48 picture with regions inside, across and beyond its edges, each with one thread
// and with many, and compares every pixel. A width or height of zero or less answers Nil, which is
// no error.
TEST(TPicEditClopTest, RegionsOfThePicture) {
    const Picture src = test::NoisePicture(64, 48, 5, true);
    struct Row {
        const char* label;
        Coordinates::sRect rect;
        bool nil;
    };
    // For "past the edges" (-7, 40, 80, 20), output columns 0 to 6 lie left of the source, 7 to 70
    // take source columns 0 to 63, and 71 to 79 lie right of it. Rows 0 to 7 take source rows 40
    // to 47 and the rest lie below.
    const Row rows[] = {
        {"inside", {10, 20, 30, 17}, false}, {"whole", {0, 0, 64, 48}, false},
        {"empty width", {1, 1, 0, 5}, true}, {"empty height", {1, 1, 5, 0}, true},
        {"negative size", {1, 1, -5, 4}, true}, {"past the edges", {-7, 40, 80, 20}, false},
        {"all outside", {1000, -1000, 3, 3}, false},
    };
    for (const auto& t : test::OneThreadAndMany()) {
        imaging::PixelPool::ScopedLimits scope(t.limits);
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.label) + ", " + t.label);
            TPicEditClop task(r.rect);
            const Picture out = RunPic(task, Variant(src));
            EXPECT_EQ(task.ErrorCode(), 0);
            if (r.nil) {
                EXPECT_EQ(out, nullptr);
                continue;
            }
            ASSERT_TRUE(out);
            // The result has the size asked for and is not clipped to the source, so even a region
            // that lies wholly outside gives a 3 × 3 picture.
            ASSERT_EQ(out->Image().size(), QSize(int(r.rect.w), int(r.rect.h)));
            for (int y = 0; y < r.rect.h; ++y)
                for (int x = 0; x < r.rect.w; ++x) {
                    const QPoint at(int(r.rect.x) + x, int(r.rect.y) + y);
                    // Points outside the source have to be opaque white. The test also keeps
                    // constScanLine from being asked for a row that does not exist.
                    const QRgb expected = src->Image().rect().contains(at)
                                              ? reinterpret_cast<const QRgb*>(src->Image().constScanLine(at.y()))[at.x()]
                                              : qRgb(255, 255, 255);
                    ASSERT_EQ(reinterpret_cast<const QRgb*>(out->Image().constScanLine(y))[x], expected)
                        << x << "," << y;
                }
        }
    }
    TPicEditClop task({0, 0, 5, 5});
    EXPECT_TRUE(task.Run(Variant()).IsNil());
    EXPECT_FALSE(task.OpenSettingWindow(src)); // no settings step
}

TEST(TPicEditClopTest, ArchiveHoldsTheRawRectangle) {
    // Values that do not fit 32 bits, with both signs, and a negative height that a crop would
    // refuse. The archive has to keep them as they are, without clamping or checking.
    const Coordinates::sRect rect{-3, 7, 1LL << 40, -(1LL << 33)};
    TPicEditClop task(rect);
    const DictionaryRef d = DictionaryServices::Dictionary_InitDictWithArchive(task.Archive());
    ASSERT_TRUE(d);
    // The class tag is what InitWithArchive goes by, as the foreign dictionary below shows.
    EXPECT_TRUE(d->Value(QStringLiteral("class:TPicEditClop")).BooleanValue());
    // x, y, w, h as signed 64-bit little-endian, negatives included.
    EXPECT_EQ(d->Value(QStringLiteral("ParamSel")).ToBytes(),
              test::FromHex(QStringLiteral("fd ff ff ff ff ff ff ff 07 00 00 00 00 00 00 00 "
                                           "00 00 00 00 00 01 00 00 00 00 00 00 fe ff ff ff")));
    TPicEditClop back;
    back.InitWithArchive(task.Archive());
    EXPECT_EQ(back.ParamSel(), rect);
    const auto copy = std::dynamic_pointer_cast<TPicEditClop>(task.Copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ParamSel(), rect);

    // A dictionary tagged for another class leaves the rectangle alone.
    DictionaryRef foreign = Dictionary::Create();
    foreign->SetValue(QStringLiteral("class:TPicEditTurn"), true);
    // The rectangle under the foreign tag is a valid one, so the tag alone is the reason why it is
    // not taken over.
    foreign->SetValue(QStringLiteral("ParamSel"), d->Value(QStringLiteral("ParamSel")));
    TPicEditClop untouched({1, 2, 3, 4});
    untouched.InitWithArchive(DictionaryServices::Dictionary_Description(foreign));
    EXPECT_EQ(untouched.ParamSel(), (Coordinates::sRect{1, 2, 3, 4}));
}

} // namespace
} // namespace kavio
