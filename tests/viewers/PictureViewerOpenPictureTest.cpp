// Reading a picture file for a picture tab: upright by its EXIF orientation,
// or as stored when the setting says so.
#include "runtime/RuntimeException.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/PictureViewerSettings.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// Stored 60 x 30, left half red and right half blue, tagged orientation 6
// (shown turned a quarter clockwise: 30 x 60, red on top).
QString TurnedJpeg(const QTemporaryDir& dir) {
    QImage stored = test::Filled(60, 30, Qt::blue);
    QPainter(&stored).fillRect(0, 0, 30, 30, Qt::red);
    const QString path = dir.filePath(QStringLiteral("turned.jpg"));
    EXPECT_TRUE(stored.save(path, "JPEG", 95));
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    image->exifData()["Exif.Image.Orientation"] = uint16_t(6);
    image->writeMetadata();
    return path;
}

class OpenPictureTest : public ::testing::Test {
protected:
    void TearDown() override { PictureViewerSettings::ResetForTesting(); }
    QTemporaryDir dir_;
};

TEST_F(OpenPictureTest, UprightUnlessTheSettingAsksForThePictureAsStored) {
    const FolderItem file(TurnedJpeg(dir_));
    PictureViewerSettings::SetShouldUseDefaultOpenAsPicture(false);
    const Picture upright = PictureViewerMng::OpenPicture(file);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->Image().size(), QSize(30, 60));
    EXPECT_TRUE(test::Near(upright->Image().pixelColor(15, 10), Qt::red, 40));
    EXPECT_TRUE(test::Near(upright->Image().pixelColor(15, 50), Qt::blue, 40));

    PictureViewerSettings::SetShouldUseDefaultOpenAsPicture(true);
    const Picture stored = PictureViewerMng::OpenPicture(file);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Image().size(), QSize(60, 30));
    EXPECT_TRUE(test::Near(stored->Image().pixelColor(10, 15), Qt::red, 40));
}

TEST_F(OpenPictureTest, NoFileRaisesAndAMissingOneGivesNothing) {
    for (bool asStored : {false, true}) {
        PictureViewerSettings::SetShouldUseDefaultOpenAsPicture(asStored);
        EXPECT_THROW(PictureViewerMng::OpenPicture(FolderItem()), NilObjectException);
        EXPECT_FALSE(PictureViewerMng::OpenPicture(FolderItem(dir_.filePath(QStringLiteral("none.jpg")))));
    }
}

} // namespace
} // namespace kavio
