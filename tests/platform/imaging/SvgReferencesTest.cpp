// An SVG file makes the program read no other file: whatever way a document
// names another picture or style sheet (a path, a name beside it, a file:
// address, "#name" on an image, an entity, a default attribute, a style-sheet
// instruction, data that is an SVG itself, a compressed document, one told
// only by its name), no reader opens that file and its pixels never appear,
// through every way a picture file is read (the decoder behind the viewer
// and every writer, thumbnails, properties, page counts, the check before
// showing). References within the document and data are kept; a document
// that is not well-formed is refused with its reason.
#include "platform/imaging/SvgReferences.h"

#include "messages/MC.h"
#include "platform/desktop/ThumbnailService.h"
#include "platform/imaging/ImageFile.h"
#include "platform/imaging/PageCount.h"
#include "platform/imaging/PictureFactory.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <functional>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <zlib.h>

namespace kavio {
namespace {

const QColor kSecret(255, 0, 255); // the picture another file holds
const QColor kStyled(0, 255, 0);   // what another file's style sheet paints
const QColor kInside(0, 0, 255);   // what the document draws from within

// Watches folders for files being opened, by name.
class OpenWatch {
public:
    OpenWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    void Add(const QString& folder) { inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN); }
    // The names opened since the last call.
    QStringList Opened() {
        QStringList names;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len) names << QFile::decodeName(e->name);
                p += sizeof(inotify_event) + e->len;
            }
        }
        return names;
    }

private:
    int fd_;
};

QByteArray Gzip(const QByteArray& bytes) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(bytes.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

QByteArray PngOf(const QColor& colour) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    test::Filled(8, 8, colour).save(&buffer, "PNG");
    return bytes;
}

// A 40 × 40 drawing on white; `body` goes inside, `prolog` before it.
QByteArray Drawing(const QByteArray& body, const QByteArray& prolog = QByteArray()) {
    return prolog + "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                    "width=\"40\" height=\"40\"><rect width=\"40\" height=\"40\" fill=\"white\"/>" +
           body + "</svg>\n";
}

// How many pixels lie near the colour.
int CountNear(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test::Near(QColor::fromRgb(image.pixel(x, y)), colour, 40)) ++n;
    return n;
}

class SvgReferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        docs = dir.path() + QStringLiteral("/docs");
        secrets = dir.path() + QStringLiteral("/private");
        ASSERT_TRUE(QDir().mkpath(docs));
        ASSERT_TRUE(QDir().mkpath(secrets));
        secret = secrets + QStringLiteral("/secret.png");
        ASSERT_TRUE(test::WriteAll(secret, PngOf(kSecret)));
        ASSERT_TRUE(test::WriteAll(secrets + QStringLiteral("/evil.css"), "rect { fill: #00ff00; }"));
        ASSERT_TRUE(test::WriteAll(secrets + QStringLiteral("/other.svg"),
                                   Drawing("<rect id=\"r\" width=\"40\" height=\"40\" fill=\"#ff00ff\"/>")));
        // Beside the documents too, for the names relative to them.
        for (const char* name : {"secret.png", "#secret.png"})
            ASSERT_TRUE(test::WriteAll(docs + '/' + QLatin1String(name), PngOf(kSecret)));
        watch.Add(docs);
        watch.Add(secrets);
    }
    // The document written at docs/name.
    FolderItem Doc(const QString& name, const QByteArray& bytes) {
        EXPECT_TRUE(test::WriteAll(docs + '/' + name, bytes));
        watch.Opened(); // the writing is not reading
        return FolderItem(docs + '/' + name);
    }
    // The files other than `file` itself that were opened.
    QStringList OthersOpened(const FolderItem& file) {
        QStringList others;
        for (const QString& name : watch.Opened())
            if (name != file.Name()) others << name;
        return others;
    }

    QTemporaryDir dir;
    QString docs, secrets, secret;
    OpenWatch watch;
};

// Every way a picture file is read, with the pixels it gives (null where it
// gives none).
struct Reading {
    const char* what;
    std::function<QImage(const FolderItem&)> read;
};

const Reading kReadings[] = {
    {"decoder", [](const FolderItem& f) { return imaging::DecodeFirstImage(f).image; }},
    {"viewer and writers",
     [](const FolderItem& f) {
         const Picture p = OSLib::OpenAsPicture(f, PictureFileReading::Upright);
         return p ? p->Image() : QImage();
     }},
    {"thumbnail", [](const FolderItem& f) { return MakeThumbnailImage(f, 32); }},
    {"properties", [](const FolderItem& f) { (void)OSLib::GetImageSourceCopyProperties(f, false); return QImage(); }},
    {"page count", [](const FolderItem& f) { (void)imaging::PageCount(f); return QImage(); }},
    {"check before showing", [](const FolderItem& f) { (void)imaging::CheckShowable(f); return QImage(); }},
};

TEST_F(SvgReferencesTest, NoOtherFileIsReadNorDrawn) {
    const QByteArray abs = QFile::encodeName(secret);
    const QByteArray image = "<image width=\"40\" height=\"40\" xlink:href=\"" + abs + "\"/>";
    const QByteArray inner = Drawing(image);
    const struct {
        const char* what;
        QString name;
        QByteArray bytes;
    } cases[] = {
        {"a path", "path.svg", Drawing(image)},
        {"href without a prefix", "href.svg", Drawing("<image width=\"40\" height=\"40\" href=\"" + abs + "\"/>")},
        {"another prefix", "prefix.svg",
         Drawing("<image xmlns:x=\"http://www.w3.org/1999/xlink\" width=\"40\" height=\"40\" x:href=\"" + abs + "\"/>")},
        {"a name beside the document", "beside.svg",
         Drawing("<image width=\"40\" height=\"40\" xlink:href=\"secret.png\"/>")},
        {"a file address", "url.svg", Drawing("<image width=\"40\" height=\"40\" xlink:href=\"file://" + abs + "\"/>")},
        {"#name on an image", "hash.svg", Drawing("<image width=\"40\" height=\"40\" xlink:href=\"#secret.png\"/>")},
        {"spaces before the path", "spaces.svg",
         Drawing("<image width=\"40\" height=\"40\" xlink:href=\"  " + abs + "\"/>")},
        {"an entity", "entity.svg",
         Drawing("<image width=\"40\" height=\"40\" xlink:href=\"&p;\"/>",
                 "<!DOCTYPE svg [<!ENTITY p \"" + abs + "\">]>\n")},
        {"a default attribute", "default.svg", Drawing("<image width=\"40\" height=\"40\"/>",
                                                       "<!DOCTYPE svg [<!ATTLIST image xlink:href CDATA \"" + abs +
                                                           "\">]>\n")},
        {"a style-sheet instruction", "sheet.svg",
         Drawing("<rect width=\"10\" height=\"10\"/>",
                 "<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/css\" href=\"" + QFile::encodeName(secrets) +
                     "/evil.css\"?>\n")},
        {"an imported style sheet", "import.svg",
         Drawing("<style>@import url(" + QFile::encodeName(secrets) + "/evil.css);</style><rect width=\"10\" height=\"10\"/>")},
        {"another document's part", "use.svg",
         Drawing("<use xlink:href=\"" + QFile::encodeName(secrets) + "/other.svg#r\"/>")},
        {"an SVG as data", "data.svg",
         Drawing("<image width=\"40\" height=\"40\" xlink:href=\"data:image/svg+xml;base64," + inner.toBase64() + "\"/>")},
        {"an SVG as data as data", "deeper.svg",
         Drawing("<image width=\"40\" height=\"40\" xlink:href=\"data:image/svg+xml;base64," +
                 Drawing("<image width=\"40\" height=\"40\" xlink:href=\"data:image/svg+xml;base64," +
                         inner.toBase64() + "\"/>")
                     .toBase64() +
                 "\"/>")},
        {"compressed", "packed.svgz", Gzip(Drawing(image))},
        {"named as another type", "named.png", Drawing(image)},
        {"known only by its name", "late.svg", QByteArray(2000, ' ') + Drawing(image)},
    };
    for (const auto& c : cases) {
        const FolderItem file = Doc(c.name, c.bytes);
        for (const Reading& r : kReadings) {
            SCOPED_TRACE(std::string(c.what) + ", " + r.what);
            const QImage pixels = r.read(file);
            EXPECT_EQ(OthersOpened(file).join(' ').toStdString(), "");
            if (pixels.isNull()) continue;
            EXPECT_EQ(CountNear(pixels, kSecret), 0);
            EXPECT_EQ(CountNear(pixels, kStyled), 0);
            // The drawing itself is there.
            EXPECT_GT(CountNear(pixels, Qt::white), pixels.width() * pixels.height() / 2);
        }
    }
}

// What the document holds itself stays: its own parts by #id, gradients by
// url(#id), pictures as data, entities of its own.
TEST_F(SvgReferencesTest, ItsOwnPartsAndDataAreKept) {
    const QByteArray body =
        "<defs><rect id=\"r\" width=\"20\" height=\"40\" fill=\"#0000ff\"/>"
        "<linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#0000ff\"/><stop offset=\"1\" stop-color=\"#0000ff\"/>"
        "</linearGradient></defs><use xlink:href=\"#r\"/>"
        "<rect x=\"20\" width=\"10\" height=\"40\" style=\"fill:url(#g)\"/>"
        "<image x=\"30\" width=\"10\" height=\"40\" preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64," +
        PngOf(kSecret).toBase64() + "\"/>";
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"plain", Drawing(body)},
        {"with the entities a drawing program declares",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE svg [<!ENTITY ns_svg "
         "\"http://www.w3.org/2000/svg\">]>\n<svg xmlns=\"&ns_svg;\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "width=\"40\" height=\"40\"><rect width=\"40\" height=\"40\" fill=\"white\"/>" +
             body + "</svg>"},
        {"compressed", Gzip(Drawing(body))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderItem file = Doc(QStringLiteral("own.svg"), c.bytes);
        const imaging::DecodedImage decoded = imaging::DecodeFirstImage(file);
        ASSERT_FALSE(decoded.image.isNull()) << decoded.error.toStdString();
        EXPECT_TRUE(test::Near(QColor::fromRgb(decoded.image.pixel(10, 20)), kInside, 10));
        EXPECT_TRUE(test::Near(QColor::fromRgb(decoded.image.pixel(25, 20)), kInside, 10));
        EXPECT_TRUE(test::Near(QColor::fromRgb(decoded.image.pixel(35, 20)), kSecret, 10));
        EXPECT_EQ(OthersOpened(file).join(' ').toStdString(), "");
    }
}

// A document that is not well-formed is refused, with its reason, before
// any of it is drawn: the SVG reader would have loaded the picture named
// before the fault.
TEST_F(SvgReferencesTest, ADocumentThatIsNotWellFormedIsRefused) {
    const QByteArray cut = Drawing("<image width=\"40\" height=\"40\" xlink:href=\"" + QFile::encodeName(secret) +
                                   "\"/><rect").chopped(8);
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("cut.svg"), cut},
                                      std::pair{QStringLiteral("cut.svgz"), Gzip(cut)},
                                      std::pair{QStringLiteral("damaged.svgz"), Gzip(cut).left(30)}}) {
        SCOPED_TRACE(name.toStdString());
        const FolderItem file = Doc(name, bytes);
        const imaging::DecodedImage decoded = imaging::DecodeFirstImage(file);
        EXPECT_TRUE(decoded.image.isNull());
        const QString why = MC::FillMsg(MC::ReadWhy_SvgNotRead(), QString());
        EXPECT_TRUE(decoded.error.startsWith(why)) << decoded.error.toStdString();
        const imaging::ShowCheck check = imaging::CheckShowable(file);
        EXPECT_FALSE(check.showable);
        EXPECT_TRUE(check.error.startsWith(why)) << check.error.toStdString();
        EXPECT_EQ(OthersOpened(file).join(' ').toStdString(), "");
    }
}

// The look at a file's start that decides whether it is cleaned: whatever
// Qt's SVG reader would take, and not the other pictures.
TEST(SvgReferences, WhatLooksLikeSvg) {
    for (const QByteArray& svg : {QByteArray("<svg/>"), QByteArray("<?xml version=\"1.0\"?><svg/>"),
                                  QByteArray("<!-- x --><svg/>"), QByteArray("\n\n<!DOCTYPE svg><svg/>"),
                                  QByteArray("  <SVG/>"), Gzip("<svg/>")})
        EXPECT_TRUE(imaging::LooksLikeSvg(svg)) << svg.toStdString();
    for (const QByteArray& other : {PngOf(Qt::red), test::SolidImageFile(4, 4, 0xff0000), QByteArray("GIF89a"),
                                    Gzip("not a drawing"), QByteArray()})
        EXPECT_FALSE(imaging::LooksLikeSvg(other));
}

} // namespace
} // namespace kavio
