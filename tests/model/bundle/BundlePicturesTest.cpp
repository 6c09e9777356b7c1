/*
 * Exercises the picture accessors, the masking function and the load-once slot behind them. The
 * tests on shipped pictures read whatever data folder the process is set up with, while the
 * missing-file test points KAVIO_DATA_DIR at a temporary folder and fills it step by step.
 * Pictures are compared as handles to prove they are kept, and by pixel to prove how a mask
 * becomes alpha.
 */
#include "model/FileIconImages.h"
#include "model/bundle/BundlePictures.h"
#include "model/kinds/KavioComputerFolder.h"
#include "model/kinds/KavioSpotlightFolderMng.h"
#include "support/Pixels.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// Points the shipped data folder at a temporary one while it lives.
class ScopedDataDir {
public:
    // The subfolder is made here because QImage::save does not create missing directories, so Put
    // would fail without it.
    ScopedDataDir() : was_(qgetenv("KAVIO_DATA_DIR")) {
        QDir(dir.path()).mkpath(QStringLiteral("pictures"));
        qputenv("KAVIO_DATA_DIR", QFile::encodeName(dir.path()));
    }
    // An unset variable and an empty one both read back as empty, so either ends up unset. This
    // body runs before the members are destroyed, so the variable is switched back while the
    // temporary folder still exists.
    ~ScopedDataDir() {
        if (was_.isEmpty()) qunsetenv("KAVIO_DATA_DIR");
        else qputenv("KAVIO_DATA_DIR", was_);
    }
    // Saves a picture under data/pictures.
    void Put(const QString& name, const QImage& image) const {
        // A failed ASSERT leaves only Put, not the calling test, which carries on. The format is
        // named so that it does not depend on the extension.
        ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("pictures/") + name), "PNG"));
    }
    // Public so that a test can delete files from it again.
    QTemporaryDir dir;

private:
    QByteArray was_;
};

using test::Filled;

TEST(BundlePictures, EveryShippedPictureIsReadOnceAndKept) {
    using Accessor = Picture (*)();
    const Accessor all[] = {
        KavioFilePicTrashE, KavioFilePicTrashEMask, KavioFilePicTrashF, KavioFilePicTrashFMask, PicLock, PicUnLock,
        RenamerUI_ImgInfo, RenamerUI_ImgInfoMask, RenamerUI_ImgWarn, RenamerUI_ImgWarnMask, RenamerUI_ImgStop,
        RenamerUI_ImgStopMask, RenamerUI_ImgOk, RenamerUI_ImgOkMask, RenamerUI_ImgInfo16, RenamerUI_ImgInfo16Mask,
        RenamerUI_ImgWarn16, RenamerUI_ImgWarn16Mask, RenamerUI_ImgStop16, RenamerUI_ImgStop16Mask,
        RenamerUI_ImgOK16, RenamerUI_ImgOK16Mask, PicLBRowImg, PicButtonBack, PicButtonPrev, PicButtonUp,
        PicButtonSingle, PicButtonSingle2, PicButtonMulti, PicButtonMulti2, kavio5about, PicAbout,
        KavioFilePicNotFound, KavioFilePicComputer, KavioSpotlightFolderMng::KavioFilePicSearch};
    // Catches an accessor dropped from or added to the table without the count being changed too.
    ASSERT_EQ(std::size(all), 35u);
    for (size_t i = 0; i < std::size(all); ++i) {
        const Picture first = all[i]();
        ASSERT_NE(first, nullptr) << "picture " << i;
        EXPECT_FALSE(first->Image().isNull()) << "picture " << i;
        // Compares the handles, not the pixels: a second read of the same file would give a
        // different object and fail.
        EXPECT_EQ(all[i](), first) << "picture " << i;
    }
    // Files without an extension and names beginning with a space.
    EXPECT_EQ(kavio5about()->Width(), 524); // the about window's 523-point canvas
    EXPECT_EQ(PicAbout()->Width(), 320);
    EXPECT_EQ(PicLock()->Width(), 20);
    EXPECT_EQ(RenamerUI_ImgInfo16()->Width(), 16);
    EXPECT_EQ(RenamerUI_ImgOk()->Width(), 32);
}

TEST(BundlePictures, AMaskedPictureTakesItsAlphaFromTheMask) {
    // The shipped icons: transparent corners, opaque centre.
    const QImage info = RenamerUI_ImgInfo()->Image();
    // Alpha is 255 minus the mask's grey: the mask is white (255) at the corner, giving 0, and
    // black (0) at (16, 4), giving 255.
    EXPECT_EQ(info.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(info.pixelColor(16, 4).alpha(), 255);
    // The mask alone stays a plain opaque grey picture.
    const QImage mask = RenamerUI_ImgInfoMask()->Image();
    EXPECT_EQ(mask.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(mask.pixelColor(16, 4), QColor(Qt::black));

    // Grey levels give partial alpha; a mask smaller than the picture leaves
    // the rest opaque; no mask leaves it all opaque.
    QImage greys(2, 1, QImage::Format_RGB32);
    greys.setPixelColor(0, 0, QColor(64, 64, 64));
    greys.setPixelColor(1, 0, QColor(200, 200, 200));
    // The picture is 3 by 2 and the mask 2 by 1, so (2, 0) lies to the right of the mask and (0,
    // 1) below it. The covered pixels get 191 and 55.
    const QImage out = ApplyPictureMask(Filled(3, 2, QColor(10, 120, 230)), greys);
    EXPECT_EQ(out.pixelColor(0, 0).alpha(), 255 - 64);
    EXPECT_EQ(out.pixelColor(1, 0).alpha(), 255 - 200);
    EXPECT_EQ(out.pixelColor(2, 0).alpha(), 255);
    EXPECT_EQ(out.pixelColor(0, 1).alpha(), 255);
    EXPECT_EQ(out.pixelColor(0, 0).blue(), 230);
    EXPECT_EQ(ApplyPictureMask(Filled(2, 2, Qt::red), QImage()).pixelColor(1, 1), QColor(Qt::red));
}

TEST(BundlePictures, AMissingFileGivesNothingUntilItIsThere) {
    ScopedDataDir data;
    // Declared before the picture that holds its address, so it is destroyed after it.
    BundlePicture mask("probe_mask.png");
    BundlePicture picture("probe.png", &mask);
    EXPECT_EQ(picture.Get(), nullptr);
    // Asked twice while the file is absent: a miss must not be remembered, or the load further
    // down would still give null.
    EXPECT_EQ(picture.Get(), nullptr);

    data.Put(QStringLiteral("probe.png"), Filled(4, 4, Qt::green));
    QImage half(4, 4, QImage::Format_RGB32);
    half.fill(Qt::white);
    // Only the left column is black, so after masking x = 0 is opaque and x = 3 fully transparent.
    for (int y = 0; y < 4; ++y) half.setPixelColor(0, y, Qt::black);
    data.Put(QStringLiteral("probe_mask.png"), half);
    const Picture loaded = picture.Get();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Image().pixelColor(0, 2).alpha(), 255);
    EXPECT_EQ(loaded->Image().pixelColor(3, 2).alpha(), 0);
    // Kept: the file going away changes nothing, and the mask's slot is shared.
    QFile::remove(data.dir.filePath(QStringLiteral("pictures/probe.png")));
    QFile::remove(data.dir.filePath(QStringLiteral("pictures/probe_mask.png")));
    EXPECT_EQ(picture.Get(), loaded);
    // The mask is asked for directly only now, with its file already deleted, so the answer must
    // come from what loading the picture left in this slot.
    ASSERT_NE(mask.Get(), nullptr);
    EXPECT_EQ(mask.Get()->Image().pixelColor(0, 0), QColor(Qt::black));
}

TEST(BundlePictures, CursorsAreNeverSet) {
    EXPECT_EQ(HandCURS(), nullptr);
    EXPECT_EQ(GravCURS(), nullptr);
    EXPECT_EQ(CrossCURS(), nullptr);
}

} // namespace
} // namespace kavio
