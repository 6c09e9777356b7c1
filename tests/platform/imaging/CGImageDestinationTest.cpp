// Image destinations made on URLs, and the writable types offered to users.
#include "platform/imaging/ImageFile.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <gtest/gtest.h>

using namespace kavio;
using kavio::CocoaLibMod::NSURL;
using kavio::OSLib::CGImageDestination;

namespace {

// Opaque 40 × 30 gradient. The largest components are 39 * 6 = 234 and 29 * 8 = 232, so no value
// leaves the byte range, and the unequal sides would expose a swapped width and height.
QImage UrlDestinationPicture() {
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 6, y * 8, 128));
    return image;
}

TEST(CGImageDestinationUrlTest, TheTypeDecidesTheFormatAtAFileUrl) {
    QTemporaryDir tmp;
    // The last row pairs a PNG type with a .jpg name: the file has to read back as PNG, so the
    // suffix has no say. The name with a space and a '#' holds characters that are special in a
    // URL and must survive the way from path to file URL and back.
    const struct {
        const char* type;
        const char* name;
        QByteArray format;
    } cases[] = {
        {"public.jpeg", "a.jpg", "jpeg"},
        {"public.png", "a.png", "png"},
        {"com.microsoft.bmp", "a b#.bmp", "bmp"},
        {"public.png", "named.jpg", "png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tmp.filePath(QString::fromLatin1(c.name));
        auto dest = CGImageDestination::CGImageDestinationCreateWithURL(NSURL::fileURLWithPath(path),
                                                                         QString::fromLatin1(c.type));
        // Fatal, since the pointer is used on the next line.
        ASSERT_TRUE(dest);
        dest->CGImageDestinationAddImage(UrlDestinationPicture(), nullptr);
        ASSERT_TRUE(dest->CGImageDestinationFinalize()) << dest->ErrorString().toStdString();
        // Reads the file back through Qt rather than asking the destination, so format and size
        // are those of what reached the disk. This has to come after finalizing.
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), c.format);
        EXPECT_EQ(reader.size(), QSize(40, 30));
    }
}

TEST(CGImageDestinationUrlTest, NoDestinationForOtherUrlsOrUnwritableTypes) {
    QTemporaryDir tmp;
    const NSURL url = NSURL::fileURLWithPath(tmp.filePath(QStringLiteral("x.img")));
    // The URL is a usable file URL throughout this loop, which leaves the type as the reason for
    // each refusal.
    for (const char* type : {"", "com.adobe.pdf", "com.adobe.photoshop-image", "public.text"})
        EXPECT_FALSE(CGImageDestination::CGImageDestinationCreateWithURL(url, QString::fromLatin1(type))) << type;
    // Here it is the other way round: the type is one that can be written, and the web URL or the
    // default-constructed one is what gets refused.
    EXPECT_FALSE(CGImageDestination::CGImageDestinationCreateWithURL(
        *NSURL::URLWithString(QStringLiteral("http://example.org/x.png")), QStringLiteral("public.png")));
    EXPECT_FALSE(CGImageDestination::CGImageDestinationCreateWithURL(NSURL(), QStringLiteral("public.png")));
}

TEST(CGImageDestinationUrlTest, WritableTypesHaveNamesAndOnlyLossyOnesAQuality) {
    const QStringList types = OSLib::CGImageDestinationCopyTypeIdentifiers();
    // More types may follow these four, but the first four and their order are fixed.
    ASSERT_GE(types.size(), 4);
    EXPECT_EQ(types.mid(0, 4), (QStringList{QStringLiteral("public.jpeg"), QStringLiteral("public.png"),
                                            QStringLiteral("public.tiff"), QStringLiteral("com.microsoft.bmp")}));
    for (const QString& type : types) {
        EXPECT_FALSE(OSLib::CGImageDestinationTypeName(type).isEmpty()) << type.toStdString();
        // Ties the list to the factory: a type added to the list without a writer behind it, or
        // without a display name, fails here. Only creation is tried; no image is added and
        // nothing is finalized.
        EXPECT_TRUE(CGImageDestination::CGImageDestinationCreateWithURL(
            NSURL::fileURLWithPath(QStringLiteral("/tmp/x")), type))
            << type.toStdString();
    }
    EXPECT_TRUE(OSLib::CGImageDestinationTypeIsLossy(QStringLiteral("public.jpeg")));
    EXPECT_FALSE(OSLib::CGImageDestinationTypeIsLossy(QStringLiteral("public.png")));
    // A type that cannot be written yields an empty name.
    EXPECT_TRUE(OSLib::CGImageDestinationTypeName(QStringLiteral("com.adobe.pdf")).isEmpty());
}

} // namespace
