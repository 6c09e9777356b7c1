// SlowMount: a folder of the test's own shown through a FUSE file system
// whose calls hang until the test releases them (hungfs.py, through
// Debian's python3-fusepy), for tests that a disk which does not answer
// holds no window: what the main thread would wait for never comes while the
// mount hangs. Reads alone hang (Hang::Reads), or every lookup, listing and
// open too (Hang::All); the kernel keeps nothing, so every call reaches the
// server. Mounting needs /dev/fuse and the right to mount (root in the test
// machine's sandbox); where either lacks, Mounted() is false and Why() says
// so, and the test skips with that message.
//
// Files are written into Source() while nothing hangs (or, with
// Writes::Taken, through the mount too); Hang() then holds
// every call until Release(). Path() is where the mount shows the files. The
// mount is released and unmounted when the object goes: a call still
// hanging then returns, and nothing stays behind.
//
// Header-only. Release may be called on any thread (SlowMountWatchdog's,
// should the thread under test hang); the rest on the thread that made the
// object.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kavio::test {

class SlowMount {
public:
    enum class Hang { Reads, All };
    // Whether the mount takes writes (new files, data, renames, removals:
    // through the gate as the other calls) or refuses them (extended
    // attributes aside).
    enum class Writes { Refused, Taken };

    explicit SlowMount(Hang hang, Writes writes = Writes::Refused) {
        const QByteArray script = QFile::encodeName(Script());
        if (script.isEmpty()) {
            why_ = QStringLiteral("hungfs.py is not beside the test programs");
            return;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            why_ = QStringLiteral("this machine has no usable /dev/fuse: a disk that does not answer cannot be "
                                  "made here");
            return;
        }
        if (!dir_.isValid() || !QDir(dir_.path()).mkdir(QStringLiteral("source")) ||
            !QDir(dir_.path()).mkdir(QStringLiteral("mount"))) {
            why_ = QStringLiteral("no temporary folder");
            return;
        }
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const QByteArray source = QFile::encodeName(Source()), mount = QFile::encodeName(Path());
        // Debian's python3-fusepy is the system Python's.
        const char* argv[] = {"/usr/bin/python3", script.constData(), source.constData(), mount.constData(),
                              "--hang", hang == Hang::All ? "all" : "reads",
                              writes == Writes::Taken ? "--writable" : nullptr, nullptr};
        const int spawned =
            posix_spawn(&server_, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        control_ = in[1];
        if (spawned != 0) {
            server_ = -1;
            ::close(out[0]);
            why_ = QStringLiteral("/usr/bin/python3 could not be started");
            return;
        }
        // It says "mounted" once the mount answers; it starts hung, so that
        // nothing reaches it before the test's files are there.
        said_ = out[0];
        if (NextWord() != "mounted") {
            why_ = QStringLiteral("the FUSE file system did not mount (python3-fusepy installed? the right to "
                                  "mount?)");
            Stop();
            return;
        }
        mounted_ = true;
        Release();
    }
    ~SlowMount() { Stop(); }
    SlowMount(const SlowMount&) = delete;
    SlowMount& operator=(const SlowMount&) = delete;

    bool Mounted() const { return mounted_; }
    QString Why() const { return why_; }
    // Where the files are written (not through the mount).
    QString Source() const { return dir_.filePath(QStringLiteral("source")); }
    // Where the mount shows them.
    QString Path() const { return dir_.filePath(QStringLiteral("mount")); }
    QString FilePath(const QString& name) const { return Path() + QLatin1Char('/') + name; }

    // From now on the calls hang, until Release: the server has shut its
    // gate when this returns.
    void Hang() const {
        Say("hang\n");
        (void)NextWord(); // "hung"
    }
    void Release() const { Say("release\n"); }

private:
    // The server's next line: "mounted" once, then "hung" after each Hang.
    QByteArray NextWord() const {
        QByteArray line;
        pollfd wait{said_, POLLIN, 0};
        char c = 0;
        while (said_ >= 0 && ::poll(&wait, 1, 20000) > 0 && ::read(said_, &c, 1) == 1 && c != '\n') line.append(c);
        return line.trimmed();
    }
    void Say(const char* word) const {
        if (control_ < 0) return;
        const ssize_t written = ::write(control_, word, std::strlen(word));
        (void)written; // a server gone has nothing to release
    }
    void Stop() {
        if (server_ <= 0) return;
        Release();
        if (mounted_) ::umount2(QFile::encodeName(Path()).constData(), MNT_DETACH);
        // The end of its input releases it for good; unmounted, it ends.
        ::close(control_);
        control_ = -1;
        if (said_ >= 0) ::close(said_);
        said_ = -1;
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(server_, nullptr, WNOHANG) == server_) {
                server_ = -1;
                return;
            }
            ::usleep(50000);
        }
        ::kill(server_, SIGKILL);
        ::waitpid(server_, nullptr, 0);
        server_ = -1;
    }
    // The copy the build puts below the test programs' folder.
    static QString Script() {
        QDir dir(QCoreApplication::applicationDirPath());
        for (int up = 0; up < 6; ++up) {
            const QString candidate = dir.filePath(QStringLiteral("support/hungfs.py"));
            if (QFileInfo::exists(candidate)) return candidate;
            if (!dir.cdUp()) break;
        }
        return {};
    }

    QTemporaryDir dir_;
    pid_t server_ = -1;
    int control_ = -1;
    int said_ = -1; // the server's output
    bool mounted_ = false;
    QString why_;
};

// Releases the disk should the call under test still wait for it after
// `limit`, so that the test fails instead of hanging: Returned() is called
// once the call is back, and answers whether it came back by itself.
class SlowMountWatchdog {
public:
    SlowMountWatchdog(const SlowMount& disk, std::chrono::milliseconds limit)
        : thread_([this, &disk, limit] {
              std::unique_lock lock(mutex_);
              if (!stop_.wait_for(lock, limit, [this] { return returned_; })) {
                  fired_ = true;
                  disk.Release();
              }
          }) {}
    ~SlowMountWatchdog() { Returned(); }
    SlowMountWatchdog(const SlowMountWatchdog&) = delete;
    SlowMountWatchdog& operator=(const SlowMountWatchdog&) = delete;

    bool Returned() {
        {
            std::lock_guard lock(mutex_);
            returned_ = true;
        }
        stop_.notify_all();
        if (thread_.joinable()) thread_.join();
        return !fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable stop_;
    bool returned_ = false;
    bool fired_ = false;
    std::thread thread_;
};

} // namespace kavio::test
