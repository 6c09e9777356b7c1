#include "platform/imaging/CGImageDestination.h"

#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <gtest/gtest.h>

using namespace kavio;
using kavio::CocoaLibMod::NSURL;
using kavio::OSLib::CGImageDestination;

namespace {

QImage DestinationPicture() {
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 6, y * 8, 128));
    return image;
}

DictionaryRef QualityProps(const Variant& quality) {
    DictionaryRef props = Dictionary::Create();
    props->SetValue(OSLib::kCGImageDestinationLossyCompressionQuality, quality);
    return props;
}

class CGImageDestinationTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return tmp.filePath(name); }
    QTemporaryDir tmp;
};

TEST_F(CGImageDestinationTest, WritesEachTypeItsOwnFormat) {
    const struct {
        const char* uti;
        const char* name;
        QByteArray format;
    } cases[] = {
        {"public.jpeg", "a.jpg", "jpeg"},
        {"public.png", "a.png", "png"},
        {"public.tiff", "a.tif", "tiff"},
        {"com.microsoft.bmp", "a.bmp", "bmp"},
        // The type decides, not the name.
        {"public.png", "named.jpg", "png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name));
        auto dest = CGImageDestination::CGImageDestinationCreateWithURL(NSURL::fileURLWithPath(path),
                                                                         QString::fromLatin1(c.uti));
        ASSERT_TRUE(dest);
        dest->CGImageDestinationAddImage(DestinationPicture(), nullptr);
        QString error;
        ASSERT_TRUE(dest->CGImageDestinationFinalize(&error)) << error.toStdString();
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), c.format);
        EXPECT_EQ(reader.size(), QSize(40, 30));
    }
    EXPECT_EQ(QImage(Path(QStringLiteral("a.png"))).convertToFormat(QImage::Format_RGB32).pixel(30, 20),
              qRgb(180, 160, 128));
}

TEST_F(CGImageDestinationTest, NoDestinationForUnwritableTypesOrOtherUrls) {
    const NSURL url = NSURL::fileURLWithPath(Path(QStringLiteral("x.img")));
    for (const char* uti : {"", "com.adobe.pdf", "com.adobe.photoshop-image", "public.text"})
        EXPECT_FALSE(CGImageDestination::CGImageDestinationCreateWithURL(url, QString::fromLatin1(uti))) << uti;
    EXPECT_FALSE(CGImageDestination::CGImageDestinationCreateWithURL(
        *NSURL::URLWithString(QStringLiteral("http://example.org/x.png")), QStringLiteral("public.png")));
    EXPECT_FALSE(CGImageDestination::CGImageDestinationCreateWithURL(NSURL(), QStringLiteral("public.png")));
}

TEST_F(CGImageDestinationTest, QualityComesFromThePropertiesAndBadOnesLeaveTheFile) {
    const QString low = Path(QStringLiteral("low.jpg"));
    const QString high = Path(QStringLiteral("high.jpg"));
    for (const auto& [path, q] : {std::pair{low, 0.05}, std::pair{high, 0.95}}) {
        auto dest = CGImageDestination::CGImageDestinationCreateWithURL(NSURL::fileURLWithPath(path),
                                                                         QStringLiteral("public.jpeg"));
        ASSERT_TRUE(dest);
        dest->CGImageDestinationAddImage(DestinationPicture(), QualityProps(q));
        ASSERT_TRUE(dest->CGImageDestinationFinalize());
    }
    EXPECT_LT(QFileInfo(low).size(), QFileInfo(high).size());

    // A failed write keeps the file that was there.
    const QByteArray before = test::ReadAll(high);
    for (const Variant& bad : {Variant(1.5), Variant(-0.1), Variant(QStringLiteral("best"))}) {
        auto dest = CGImageDestination::CGImageDestinationCreateWithURL(NSURL::fileURLWithPath(high),
                                                                         QStringLiteral("public.jpeg"));
        dest->CGImageDestinationAddImage(DestinationPicture(), QualityProps(bad));
        QString error;
        EXPECT_FALSE(dest->CGImageDestinationFinalize(&error));
        EXPECT_FALSE(error.isEmpty());
    }
    auto empty = CGImageDestination::CGImageDestinationCreateWithURL(NSURL::fileURLWithPath(high),
                                                                      QStringLiteral("public.png"));
    EXPECT_FALSE(empty->CGImageDestinationFinalize());
    EXPECT_EQ(test::ReadAll(high), before);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

} // namespace
