// The main thread's file-system guard, linked into this test program as into
// the program of a test build: what it records, with which stack, and what
// it lets pass.
#include "support/MainThreadFsCalls.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

// The calls a test makes, each in a function of its own that the records'
// stacks must name (exported, not inlined).
extern "C" {
// The result is dropped, since only the guard's record counts. That lets the later tests pass
// paths to it that need not exist, such as the user folder's "/missing".
__attribute__((noinline)) void GuardTestStat(const char* path) {
    struct stat st;
    ::stat(path, &st);
}
__attribute__((noinline)) void GuardTestLstat(const char* path) {
    struct stat st;
    ::lstat(path, &st);
}
__attribute__((noinline)) void GuardTestStatx(const char* path) {
    struct statx st;
    ::statx(AT_FDCWD, path, 0, STATX_BASIC_STATS, &st);
}
__attribute__((noinline)) void GuardTestAccess(const char* path) { ::access(path, R_OK); }
// Gives two records in order, "open" and then "read". The close that follows is not among the
// calls the test expects.
__attribute__((noinline)) void GuardTestOpenRead(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    char buffer[16];
    if (fd >= 0) {
        // The picture is an empty file, so the read returns 0 bytes, and it must still be
        // recorded.
        [[maybe_unused]] const ssize_t n = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
    }
}
// Expected as the single record "fopen": neither the open beneath it nor the fclose may show up as
// a call of its own.
__attribute__((noinline)) void GuardTestFopen(const char* path) {
    if (FILE* file = std::fopen(path, "rb")) std::fclose(file);
}
__attribute__((noinline)) void GuardTestReaddir(const char* path) {
    if (DIR* dir = ::opendir(path)) {
        // The loop calls readdir once per entry and once more for the closing null, yet the test
        // expects a single "readdir", because repeats from one place are merged.
        while (::readdir(dir) != nullptr) {
        }
        ::closedir(dir);
    }
}
// The picture is given no such attribute, so the lookup finds nothing; the attempt alone must make
// the record.
__attribute__((noinline)) void GuardTestXattr(const char* path) {
    char buffer[64];
    ::getxattr(path, "user.xdg.comment", buffer, sizeof buffer);
}
__attribute__((noinline)) void GuardTestRename(const char* path) {
    // Twice from one place: one record.
    volatile int times = 2;
    // Reading the volatile bound on each pass keeps the compiler from unrolling the loop into two
    // call sites, which could count as two places. Renaming a path to itself leaves the file as it
    // is, so the picture survives.
    for (int i = 0; i < times; ++i) ::rename(path, path);
}
// With C linkage the linker matches this by name alone, so a changed parameter list would not be
// noticed here.
void kavio_fs_guard_own(const char* folder);
}

namespace {

class MainThreadFsGuard : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test reports an empty record
    // list merely because the guard is off.
    void SetUp() override {
        ASSERT_TRUE(kavio::test::FsGuardWatching()) << "run through CTest: the guard is on only with KAVIO_FS_GUARD set";
        ASSERT_TRUE(user.isValid());
        picture = QFile::encodeName(user.filePath(QStringLiteral("photo.jpg")));
        ASSERT_TRUE(QFile(user.filePath(QStringLiteral("photo.jpg"))).open(QIODevice::WriteOnly));
        // The run must set XDG_CONFIG_HOME; if it is unset, this becomes "/kavio". No test
        // announces this folder, as the guard is expected to count it as the program's already.
        own = qgetenv("XDG_CONFIG_HOME") + "/kavio";
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(own)));
        ASSERT_TRUE(QFile(QFile::decodeName(own + "/kavio5.pref")).open(QIODevice::WriteOnly));
    }

    // Runs after a failed assertion too, and before the fixture's members are destroyed, so the
    // removal of the temporary folder comes after disarming.
    void TearDown() override { kavio_fs_guard_disarm(); }

    static std::vector<kavio::test::FsCall> Watch(const std::function<void()>& calls) { return kavio::test::MainThreadFsCalls(calls); }

    // The name must not begin with "guard-tag-", which the last test announces as the program's
    // own; the picture would then no longer be recorded there.
    QTemporaryDir user{QDir::tempPath() + QStringLiteral("/guard-user-XXXXXX")};
    QByteArray picture;
    QByteArray own;
};

TEST_F(MainThreadFsGuard, RecordsEachCallOnAUsersFileWithTheCallersStack) {
    const QByteArray folder = QFile::encodeName(user.path());
    struct Case {
        const char* label;
        void (*call)(const char*);
        QByteArray path;
        // Expected call names in order, with repeats from one place counted once.
        std::vector<std::string> calls;
        const char* caller;
    };
    const std::vector<Case> cases = {
        {"stat", GuardTestStat, picture, {"stat"}, "GuardTestStat"},
        {"lstat", GuardTestLstat, picture, {"lstat"}, "GuardTestLstat"},
        {"statx", GuardTestStatx, picture, {"statx"}, "GuardTestStatx"},
        {"access", GuardTestAccess, picture, {"access"}, "GuardTestAccess"},
        {"open and read", GuardTestOpenRead, picture, {"open", "read"}, "GuardTestOpenRead"},
        {"fopen", GuardTestFopen, picture, {"fopen"}, "GuardTestFopen"},
        {"opendir and readdir", GuardTestReaddir, folder, {"opendir", "readdir"}, "GuardTestReaddir"},
        {"getxattr", GuardTestXattr, picture, {"getxattr"}, "GuardTestXattr"},
        {"rename", GuardTestRename, picture, {"rename"}, "GuardTestRename"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<kavio::test::FsCall> found = Watch([&] { c.call(c.path.constData()); });
        std::vector<std::string> calls;
        for (const kavio::test::FsCall& record : found) {
            calls.push_back(record.call);
            EXPECT_EQ(record.path, c.path.toStdString());
            EXPECT_NE(record.stack.find(c.caller), std::string::npos) << record.stack;
            // Offsets from the module's base, for addr2line.
            EXPECT_NE(record.stack.find("+0x"), std::string::npos) << record.stack;
        }
        // Comparing whole lists also catches an additional, missing or reordered record, not just
        // a wrong name.
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(MainThreadFsGuard, JudgesAPathAsGivenMadeAbsoluteWithoutTheDisk) {
    // The working directory belongs to the whole process, and the folder it moves to is deleted
    // with the fixture, so the old one is kept to be restored at the end.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(user.path()));
    struct Case {
        const char* label;
        QByteArray path;
        bool recorded;
    };
    // With own as /h/c/kavio, the ".." case comes to /h/guard-elsewhere and the sibling to
    // /h/c/kavio-other/x. Both texts begin with /h/c/kavio, so a plain comparison of beginnings
    // would wrongly let them pass: the dots must be resolved first and the match must end at a
    // slash.
    const std::vector<Case> cases = {
        {"the program's own settings", own + "/kavio5.pref", false},
        {"the system's", "/usr/lib", false},
        {"the kernel's", "/proc/self/status", false},
        {"the root folder", "/", false},
        {"a name relative to a user's folder", "photo.jpg", true},
        {"out of the settings by ..", own + "/../../guard-elsewhere", true},
        {"a sibling of the settings folder", own + "-other/x", true},
        {"a user's folder of no file yet", QFile::encodeName(user.path()) + "/missing", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<kavio::test::FsCall> found = Watch([&] { GuardTestStat(c.path.constData()); });
        EXPECT_EQ(found.size(), c.recorded ? 1u : 0u);
    }
    // A relative name is recorded as the absolute path it names.
    const std::vector<kavio::test::FsCall> relative = Watch([] { GuardTestStat("./photo.jpg"); });
    // Fatal, because the next line indexes the first record.
    ASSERT_EQ(relative.size(), 1u);
    EXPECT_EQ(relative[0].path, picture.toStdString());
    QDir::setCurrent(cwd);
}

TEST_F(MainThreadFsGuard, LeavesWorkersTheStartAndTheGuardsOwnFileAlone) {
    // Before arming: the start.
    GuardTestStat(picture.constData());
    const std::vector<kavio::test::FsCall> found = Watch([&] {
        std::thread worker([&] {
            GuardTestStat(picture.constData());
            GuardTestOpenRead(picture.constData());
        });
        // Joining inside the watched function makes sure the worker's calls happen while the guard
        // is watching; joined later, they could miss the watch and the test would prove nothing.
        worker.join();
    });
    EXPECT_TRUE(found.empty());
    // A descriptor a worker opened on a user's file is a user's file when
    // the main thread reads it.
    int fd = -1;
    std::thread opener([&] { fd = ::open(picture.constData(), O_RDONLY | O_CLOEXEC); });
    // The join also makes the worker's write to fd visible here before it is read.
    opener.join();
    ASSERT_GE(fd, 0);
    // The main thread passes only a number, so the guard has to judge the file from the
    // descriptor.
    const std::vector<kavio::test::FsCall> read = Watch([&] {
        char buffer[4];
        [[maybe_unused]] const ssize_t n = ::read(fd, buffer, sizeof buffer);
    });
    ::close(fd);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].call, "read");
}

} // namespace

namespace {

TEST_F(MainThreadFsGuard, TakesAFolderTheProgramMadeForItselfAsItsOwn) {
    // Announced from a worker, as the swap files' folder is made on the
    // thread that first needs it.
    const QTemporaryDir made(QDir::tempPath() + QStringLiteral("/guard-own-XXXXXX"));
    ASSERT_TRUE(made.isValid());
    const QByteArray folder = QFile::encodeName(made.path());
    // Only a beginning of a name: no such folder is created, and the cases below are judged by
    // their text.
    const QByteArray drawn = QFile::encodeName(QDir::tempPath()) + "/guard-tag-";
    std::thread worker([&] {
        kavio_fs_guard_own(folder.constData());
        kavio_fs_guard_own(drawn + "*"); // every folder of that beginning, named at random when made
    });
    // Both announcements must be finished before the first path is judged.
    worker.join();
    struct Case {
        const char* label;
        QByteArray path;
        bool recorded;
    };
    // A folder announced in full matches itself and what lies below a slash, so the same name with
    // an "x" added is recorded. The starred beginning matches any continuation, so
    // "guard-tag-Xy12Zq" passes while the shorter "guard-ta" does not.
    const std::vector<Case> cases = {
        {"the folder", folder, false},
        {"a file in it", folder + "/tmp1234", false},
        {"a sibling of the same beginning", folder + "x/tmp1234", true},
        {"out of it by ..", folder + "/../guard-user", true},
        {"a folder of the beginning announced", drawn + "Xy12Zq", false},
        {"a file in one", drawn + "Xy12Zq/tmp1", false},
        {"a name the beginning does not begin", QFile::encodeName(QDir::tempPath()) + "/guard-ta", true},
        {"a user's file", picture, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<kavio::test::FsCall> found = Watch([&] { GuardTestStat(c.path.constData()); });
        EXPECT_EQ(found.size(), c.recorded ? 1u : 0u);
    }
}

} // namespace
