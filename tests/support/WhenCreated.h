// WhenCreated: plays another program that acts the moment a file appears in
// a folder (a save's temporary file, say): a thread of its own watches the
// folder through inotify and runs the action once, on that thread, as soon
// as an entry whose name starts with the prefix is made there. The action
// therefore lands while the code under test goes on with that file, as a
// real program's would. Ran() tells whether it acted; destroying the object
// ends the watch and waits for the thread.
//
// Header-only. Made and destroyed on one thread; Ran() from any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <thread>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace kavio::test {

class WhenCreated {
public:
    WhenCreated(const QString& folder, QByteArray prefix, std::function<void()> action)
        : inotify_(::inotify_init1(IN_CLOEXEC)), stop_(::eventfd(0, EFD_CLOEXEC)) {
        watching_ = inotify_ >= 0 && stop_ >= 0 &&
                    ::inotify_add_watch(inotify_, QFile::encodeName(folder).constData(), IN_CREATE) >= 0;
        if (watching_) {
            thread_ = std::thread(
                [this, prefix = std::move(prefix), action = std::move(action)] { Watch(prefix, action); });
        }
    }
    ~WhenCreated() {
        if (thread_.joinable()) {
            const uint64_t one = 1;
            (void)!::write(stop_, &one, sizeof one);
            thread_.join();
        }
        if (inotify_ >= 0) ::close(inotify_);
        if (stop_ >= 0) ::close(stop_);
    }
    WhenCreated(const WhenCreated&) = delete;
    WhenCreated& operator=(const WhenCreated&) = delete;

    // Whether the folder is watched (false: inotify refused it).
    bool Watching() const { return watching_; }
    bool Ran() const { return ran_.load(); }

private:
    void Watch(const QByteArray& prefix, const std::function<void()>& action) {
        alignas(struct inotify_event) char buffer[4096];
        for (;;) {
            struct pollfd fds[2] = {{inotify_, POLLIN, 0}, {stop_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents) return;
            const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
                at += ssize_t(sizeof(struct inotify_event) + event->len);
                if (event->len == 0 || !QByteArray(event->name).startsWith(prefix)) continue;
                action();
                ran_.store(true);
                return;
            }
        }
    }

    const int inotify_;
    const int stop_;
    bool watching_ = false;
    std::atomic<bool> ran_{false};
    std::thread thread_;
};

} // namespace kavio::test
