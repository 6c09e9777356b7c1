// FileIdentity: a file counts as the one read only while nothing replaced or
// rewrote it; a write of the same bytes at another time is a change too, and
// so is a rewrite of the same size whose modification time was put back.
#include "runtime/files/FileIdentity.h"
#include "support/TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavio {
namespace {

// Truncating writes into the file already there, so its inode stays the same. A failed assertion
// returns from this helper only; the calling test runs on but counts as failed.
void WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Sets the access and the modification time alike, to whole seconds. The change time can't be set
// this way: the kernel moves it to the present with the call.
void SetModified(const QString& path, time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

TEST(FileIdentityTest, ReplacedRewrittenOrRemovedFilesAreNotTheOneRead) {
    struct Case {
        const char* label;
        // The lambdas below capture nothing, which lets them convert to this plain function
        // pointer; path and folder therefore come in as arguments.
        void (*change)(const QString& path, const QString& dir);
        bool same;
    };
    const Case cases[] = {
        {"untouched", [](const QString&, const QString&) {}, true},
        {"renamed over by another file of the same size and time",
         [](const QString& path, const QString& dir) {
             WriteFileBytes(dir + "/other", "AAAA");
             SetModified(dir + "/other", 1000000);
             // The file now under the path has the same 4 bytes and the time 1000000 as the one
             // read, so neither size nor modification time can tell them apart; it is another
             // inode, though.
             ASSERT_EQ(::rename(QFile::encodeName(dir + "/other").constData(), QFile::encodeName(path).constData()), 0);
         },
         false},
        {"rewritten in place, same size",
         [](const QString& path, const QString&) {
             WriteFileBytes(path, "BBBB");
             // The size stays 4, and the modification time goes from 1000000 to 2000000.
             SetModified(path, 2000000);
         },
         false},
        {"rewritten in place, same size, time put back",
         [](const QString& path, const QString&) {
             // Once size and modification time are put back, the change time is what still
             // differs. File systems stamp it from a coarse clock, so a rewrite right after the
             // read could get the very same stamp without a tick between them.
             test::NextFileTimeTick();
             WriteFileBytes(path, "BBBB");
             SetModified(path, 1000000);
         },
         false},
        {"grown, time put back",
         [](const QString& path, const QString&) {
             // Five bytes where four were read: with the time put back, the size alone already
             // gives the change away.
             WriteFileBytes(path, "AAAAA");
             SetModified(path, 1000000);
         },
         false},
        {"removed", [](const QString& path, const QString&) { QFile::remove(path); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString path = dir.path() + "/p\xc3\xa9.jpg";
        WriteFileBytes(path, "AAAA");
        SetModified(path, 1000000);
        const FolderItem item(path);
        // The identity is taken after the time is set, since setting it is itself a change to the
        // file's record.
        const FileIdentity read = FileIdentity::Of(item);
        ASSERT_TRUE(read.exists);
        c.change(path, dir.path());
        EXPECT_EQ(read.StillAt(item), c.same);
    }
}

TEST(FileIdentityTest, ALinkIsJudgedByTheFileItLeadsTo) {
    QTemporaryDir dir;
    WriteFileBytes(dir.path() + "/a.png", "1234");
    WriteFileBytes(dir.path() + "/b.png", "1234");
    const QByteArray link = QFile::encodeName(dir.path() + "/link.png");
    // The target is relative, so it is looked up in the link's own folder.
    ASSERT_EQ(::symlink("a.png", link.constData()), 0);
    const FolderItem item = FolderItem::FromNativeBytes(link);
    const FileIdentity read = FileIdentity::Of(item);
    EXPECT_TRUE(read.StillAt(item));
    ::unlink(link.constData());
    // The link has the same path as before and b.png the same size and bytes as a.png; only the
    // file reached is another one.
    ASSERT_EQ(::symlink("b.png", link.constData()), 0);
    EXPECT_FALSE(read.StillAt(item));
}

TEST(FileIdentityTest, NothingReadStaysTheSameOnlyWhileNothingIsThere) {
    QTemporaryDir dir;
    const FolderItem item(dir.path() + "/new.png");
    const FileIdentity read = FileIdentity::Of(item);
    // A missing file still gives an identity that can be compared: it matches as long as the path
    // stays empty, and a file appearing there counts as a change.
    EXPECT_FALSE(read.exists);
    EXPECT_TRUE(read.StillAt(item));
    WriteFileBytes(item.NativePath(), "x");
    EXPECT_FALSE(read.StillAt(item));
}

} // namespace
} // namespace kavio
