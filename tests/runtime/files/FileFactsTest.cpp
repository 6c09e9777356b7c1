// FileFacts: what the new form of a file takes from the original (the mode;
// for a replacement also the user attributes), and what a part refused by the
// file system gives: the rest is still kept, the refusal is noted and answered.
#include "runtime/files/FileFacts.h"
#include "runtime/files/FileNotes.h"
#include "runtime/files/FileSys.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace kavio {
namespace {

// The kernel's calls, with setting attributes refused.
class NoUserAttributes : public FileSys {
public:
    // Answers with the error code itself, not with -1 and errno; the same ENOTSUP is what Keep is
    // expected to hand back in the refused case.
    int SetAttribute(int, const char*, const QByteArray&) override { return ENOTSUP; }
};

// A missing attribute and an empty one look alike here: a failed getxattr gives a null QByteArray,
// which compares equal to "" in the checks below. A value longer than the 64 bytes of the buffer
// makes the call fail too, so it would also read as missing.
QByteArray Attribute(const QByteArray& path, const char* name) {
    char value[64];
    const ssize_t n = getxattr(path.constData(), name, value, sizeof value);
    return n < 0 ? QByteArray() : QByteArray(value, int(n));
}

TEST(FileFactsTest, TheNewFileTakesWhatTheCaseAsksAndRefusalsAreNoted) {
    struct Case {
        const char* label;
        FileFacts::What what;
        bool original;  // there is one
        bool refuse;    // the file system takes no user attributes
        // 0604 is the original's mode and 0660 the one the new file has before Keep, so the value
        // shows whether the mode was taken over.
        mode_t mode;    // the new file's afterwards
        bool attributes;
        int answer;
        // One note for each attribute refused: the original carries two, hence 2 in the refused
        // case.
        int notes;
    } cases[] = {
        {"replacement", FileFacts::What::ModeAndAttributes, true, false, 0604, true, 0, 0},
        {"new form beside it", FileFacts::What::Mode, true, false, 0604, false, 0, 0},
        {"no user attributes", FileFacts::What::ModeAndAttributes, true, true, 0604, false, ENOTSUP, 2},
        {"no original", FileFacts::What::ModeAndAttributes, false, false, 0660, false, 0, 0},
    };
    QStringList notes;
    // The handler refers to the local list, so it is taken off again at the end of the test and
    // before the skip.
    FileNotes::SetHandler([&notes](const QString& sender, const QString& message) { notes << sender + ": " + message; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        notes.clear();
        // Each case has its own folder, so the O_EXCL below never meets a file left by the case
        // before.
        QTemporaryDir dir;
        const QByteArray original = QFile::encodeName(dir.filePath(QStringLiteral("original.png")));
        if (c.original) {
            ASSERT_TRUE(QFile(QString::fromUtf8(original)).open(QIODevice::WriteOnly));
            if (setxattr(original.constData(), "user.xdg.comment", "sea", 3, 0) != 0) {
                FileNotes::SetHandler(nullptr);
                GTEST_SKIP() << "no user attributes here";
            }
            ASSERT_EQ(setxattr(original.constData(), "user.kavio.hidden-extension", "1", 1, 0), 0);
            // Set with chmod, because the mode of a file at its creation is cut down by the umask.
            ASSERT_EQ(chmod(original.constData(), 0604), 0);
        }
        const QByteArray target = QFile::encodeName(dir.filePath(QStringLiteral("new.png")));
        const int fd = ::open(target.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        // The umask may have narrowed the mode given to open; fchmod is exact, and the case
        // without an original expects just this 0660 to be left alone.
        ASSERT_EQ(fchmod(fd, 0660), 0);
        NoUserAttributes refusing;
        const int answer =
            c.refuse ? FileFacts::Keep(original, fd, c.what, QStringLiteral("test"), refusing)
                     : FileFacts::Keep(original, fd, c.what, QStringLiteral("test"));
        ::close(fd);
        EXPECT_EQ(answer, c.answer);
        struct stat st {};
        ASSERT_EQ(stat(target.constData(), &st), 0);
        // The mask drops the file type from st_mode and keeps the permission, set-id and sticky
        // bits.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(Attribute(target, "user.xdg.comment"), c.attributes ? "sea" : "");
        EXPECT_EQ(Attribute(target, "user.kavio.hidden-extension"), c.attributes ? "1" : "");
        ASSERT_EQ(notes.size(), c.notes) << notes.join('\n').toStdString();
        // Both notes must have this form, but which attribute is noted first is left open.
        for (const QString& note : notes) {
            EXPECT_TRUE(note.startsWith(QStringLiteral("test: attribute user."))) << note.toStdString();
            EXPECT_TRUE(note.contains(QStringLiteral(" not kept for ") + QString::fromUtf8(original)));
        }
    }
    FileNotes::SetHandler(nullptr);
}

} // namespace
} // namespace kavio
