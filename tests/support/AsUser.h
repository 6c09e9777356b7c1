// AsUser: runs a piece of test code as an unprivileged user, for the cases
// where permissions matter (the suite runs as root in CI, where every
// permission check passes).
//
// The code runs on a thread of its own whose credentials alone are changed
// (the raw setresgid/setresuid system calls act on the calling thread only;
// glibc's wrappers would change every thread of the process). That thread
// cannot become root again, so it ends with the call. getuid(), geteuid()
// and every file-system check made on it answer for the test user; threads
// that the code under test starts from a pool still run as root.
//
// Run() answers false, with Why(), when the process may not change its
// credentials (not root, or a sandbox that forbids it): the test then skips
// with that message.
//
// Header-only. Any thread may call Run(); it blocks until the code ends.
// RunWithEvents is for the main thread.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace kavio::test {

// A uid and gid that no account of a test machine uses.
inline constexpr uid_t kTestUid = 4242;
inline constexpr gid_t kTestGid = 4242;
// A second such user, for "another user of the same machine".
inline constexpr uid_t kOtherUid = 4343;
inline constexpr gid_t kOtherGid = 4343;

class AsUser {
public:
    explicit AsUser(uid_t uid = kTestUid, gid_t gid = kTestGid) : uid_(uid), gid_(gid) {}

    // Runs `code` as the user; false (and Why()) when the change of user
    // was refused, in which case `code` did not run.
    bool Run(const std::function<void()>& code) {
        bool changed = false;
        int error = 0;
        std::thread worker([&] {
            const gid_t groups[] = {gid_};
            if (::syscall(SYS_setgroups, 1, groups) != 0 || ::syscall(SYS_setresgid, gid_, gid_, gid_) != 0 ||
                ::syscall(SYS_setresuid, uid_, uid_, uid_) != 0) {
                error = errno;
                return;
            }
            changed = true;
            code();
        });
        worker.join();
        if (!changed)
            why_ = QStringLiteral("this machine does not let the test run as another user (%1)")
                       .arg(QString::fromLocal8Bit(std::strerror(error)));
        return changed;
    }

    // Run, while the calling thread (the main thread) keeps its events
    // turning: for code that hands work to the main thread and waits for it
    // (a message shown through ModMessage, which a scripted prompter answers).
    bool RunWithEvents(const std::function<void()>& code) {
        std::atomic<bool> done{false};
        bool changed = false;
        std::thread waiter([&] {
            changed = Run(code);
            done.store(true);
        });
        while (!done.load()) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        waiter.join();
        return changed;
    }

    QString Why() const { return why_; }
    uid_t Uid() const { return uid_; }
    gid_t Gid() const { return gid_; }

private:
    uid_t uid_;
    gid_t gid_;
    QString why_;
};

}  // namespace kavio::test
