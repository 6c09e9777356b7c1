// Reading a picture file for a picture tab: upright by its EXIF orientation,
// or as stored when the setting says so; by the bytes of its name; and read
// again the same way after the tab let it go.
#include "picture/viewer/document/EditablePicture.h"
#include "runtime/RuntimeException.h"
#include "support/FileTreeSupport.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/PictureViewerSettings.h"
#include "viewers/status/PictureViewerStatus.h"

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
    const test::ScopedTreeRemoval removal_{QFile::encodeName(dir_.path())}; // names that are not UTF-8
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

TEST_F(OpenPictureTest, ANameThatIsNotUtf8Opens) {
    const FolderItem turned(TurnedJpeg(dir_));
    const FolderItem odd = turned.Parent().ChildBytes("caf\xe9 \xff.jpg");
    ASSERT_EQ(turned.Rename(odd.NameBytes()), 0);
    for (bool asStored : {false, true}) {
        PictureViewerSettings::SetShouldUseDefaultOpenAsPicture(asStored);
        const Picture picture = PictureViewerMng::OpenPicture(odd);
        ASSERT_TRUE(picture) << asStored;
        EXPECT_EQ(picture->Image().size(), asStored ? QSize(60, 30) : QSize(30, 60));
    }
}

// A tab's picture, dropped from memory unchanged (a tab switch), comes back
// from its file the way the tab first read it, whatever the setting says by
// then: the picture and the size line keep to each other.
TEST_F(OpenPictureTest, ATabReadsItsFileAgainTheWayItFirstReadIt) {
    const QString path = TurnedJpeg(dir_);
    for (bool asStored : {false, true}) {
        PictureViewerSettings::SetShouldUseDefaultOpenAsPicture(asStored);
        PictureViewerStatus tab;
        tab.File = KavioFile::New(FolderItem(path));
        const EditablePictureRef img = tab.GetImg();
        ASSERT_TRUE(img->Picture(false)) << asStored;
        const QSize first = img->Picture(false)->Image().size();
        EXPECT_EQ(first, asStored ? QSize(60, 30) : QSize(30, 60));
        tab.ReleaseImg();
        PictureViewerSettings::SetShouldUseDefaultOpenAsPicture(!asStored);
        const Picture again = img->Picture(false);
        ASSERT_TRUE(again) << asStored;
        EXPECT_EQ(again->Image().size(), first) << asStored;
        EXPECT_EQ(QSize(int(img->Width()), int(img->Height())), first) << asStored;
    }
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
