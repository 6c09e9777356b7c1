// Items that are no regular file (a named pipe, a device, a socket) named
// like pictures: every reader of picture files answers at once without
// opening them. A named pipe with no writer keeps a reader that opens it
// waiting for good; a watcher below sees such a reader (a writer can open the
// pipe without waiting only while a reader has it open), lets it go and
// fails the test instead of hanging it.
#include "platform/desktop/ThumbnailService.h"
#include "platform/files/RegularFile.h"
#include "platform/imaging/ExifReader.h"
#include "platform/imaging/ImageFile.h"
#include "platform/imaging/ImageMetadata.h"
#include "platform/imaging/JpegEighth.h"
#include "platform/imaging/PageCount.h"
#include "platform/imaging/PngReduced.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace kavio {
namespace {

// Watches a named pipe while a step runs: whenever some reader holds it open
// (blocked in open() or not), a writer opened without waiting gets in, which
// is noted; the writer's close then ends the reader's wait with an end of
// file.
class PipeWatch {
public:
    explicit PipeWatch(QByteArray path) : path_(std::move(path)) {
        thread_ = std::thread([this] {
            while (!stop_.load()) {
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    opened_ = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~PipeWatch() {
        stop_ = true;
        thread_.join();
    }
    bool Opened() const { return opened_.load(); }

private:
    QByteArray path_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> opened_{false};
    std::thread thread_;
};

class SpecialFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        fifo_ = QFile::encodeName(dir_.filePath(QStringLiteral("fifo.jpg")));
        ASSERT_EQ(::mkfifo(fifo_.constData(), 0600), 0);
    }
    QTemporaryDir dir_;
    QByteArray fifo_;
};

TEST_F(SpecialFilesTest, KindsAreToldWithoutOpening) {
    const QByteArray regular = QFile::encodeName(dir_.filePath(QStringLiteral("a.png")));
    QImage(4, 4, QImage::Format_RGB32).save(QFile::decodeName(regular), "PNG");
    const QByteArray socketPath = QFile::encodeName(dir_.filePath(QStringLiteral("s.png")));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        const char* label;
        QByteArray path;
        PathKind kind;
        int error; // errno of a refused opening
    } const cases[] = {
        {"a picture file", regular, PathKind::Regular, 0},
        {"a named pipe", fifo_, PathKind::Fifo, EINVAL},
        {"a device", "/dev/null", PathKind::Device, EINVAL},
        {"a socket", socketPath, PathKind::Socket, EINVAL},
        {"a folder", QFile::encodeName(dir_.path()), PathKind::Folder, EISDIR},
        {"nothing", QFile::encodeName(dir_.filePath(QStringLiteral("gone.jpg"))), PathKind::Missing, ENOENT},
    };
    PipeWatch watch(fifo_);
    for (const Case& c : cases) {
        EXPECT_EQ(KindOfPath(c.path), c.kind) << c.label;
        PathKind found = PathKind::Missing;
        errno = 0;
        const int fd = OpenRegularForReading(c.path, &found);
        EXPECT_EQ(found, c.kind) << c.label;
        if (c.kind == PathKind::Regular) {
            ASSERT_GE(fd, 0) << c.label;
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "reads of a regular file block as usual";
            ::close(fd);
        } else {
            EXPECT_EQ(fd, -1) << c.label;
            EXPECT_EQ(errno, c.error) << c.label;
        }
    }
    EXPECT_FALSE(watch.Opened()) << "the named pipe was opened";
    ::close(sock);
}

// Every reader of picture files, handed the named pipe: each answers that
// there is nothing to read, and none opens it.
TEST_F(SpecialFilesTest, NoReaderOpensANamedPipe) {
    const FolderItem item = FolderItem::FromNativeBytes(fifo_);
    const QString text = QFile::decodeName(fifo_);
    const std::pair<const char*, std::function<void()>> readers[] = {
        {"the viewer's reader", [&] {
             QString why;
             EXPECT_FALSE(OSLib::OpenAsPicture(item, PictureFileReading::Upright, &why));
             EXPECT_TRUE(why.contains(QLatin1String("named pipe"))) << why.toStdString();
         }},
        {"the reader as stored", [&] { EXPECT_FALSE(OSLib::OpenAsPictureAsStored(text)); }},
        {"the reader by path", [&] { EXPECT_FALSE(OSLib::OpenAsPictureByCoreGraphics(text)); }},
        {"the decode by path", [&] { EXPECT_TRUE(imaging::DecodeFirstImage(text).image.isNull()); }},
        {"the properties", [&] { EXPECT_FALSE(OSLib::GetImageSourceCopyProperties(item, true)); }},
        {"the properties by path", [&] { EXPECT_FALSE(OSLib::GetImageSourceCopyProperties(text, false)); }},
        {"the orientation", [&] { EXPECT_EQ(imaging::ReadOrientation(item), 0); }},
        {"the EXIF snapshot", [&] { EXPECT_FALSE(imaging::ReadExifAt(fifo_).opened); }},
        {"the JPEG eighth", [&] { EXPECT_TRUE(imaging::DecodeJpegEighth(fifo_, 64).isNull()); }},
        {"the reduced PNG",
         [&] { EXPECT_TRUE(imaging::DecodePngReduced(fifo_, [](QSize s) { return s / 2; }).image.isNull()); }},
        {"the page count", [&] { EXPECT_EQ(imaging::PageCount(item), 0); }},
        {"the kept metadata", [&] {
             const auto kept = imaging::KeepMetadata(item, FileIdentity::Of(item));
             if (kept) imaging::ReadKeptMetadata(*kept);
         }},
        {"the thumbnail", [&] { EXPECT_TRUE(MakeThumbnailImage(item, 128).isNull()); }},
        {"the viewer's check", [&] {
             const imaging::ShowCheck check = imaging::CheckShowable(item);
             EXPECT_EQ(check.kind, PathKind::Fifo);
             EXPECT_FALSE(check.showable);
         }},
    };
    for (const auto& [label, read] : readers) {
        PipeWatch watch(fifo_);
        read();
        EXPECT_FALSE(watch.Opened()) << label << " opened the named pipe";
    }
}

} // namespace
} // namespace kavio
