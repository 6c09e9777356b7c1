/*
 * Carries a signal from its asynchronous handler into the event loop as one byte over a socket
 * pair. OnSignal writes the signal's number, and the notifier made in Install wakes ReadSignals,
 * which calls the stored function. SIGTERM, 15 on Linux, so arrives as handler(15).
 */
#include "app/shell/QuitSignals.h"

#include "core/errors/ErrMng.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kavio::QuitSignals {

namespace {

// OnSignal writes to [0] and ReadSignals reads [1]; -1 means no pair exists yet.
int gPipe[2] = {-1, -1};

std::function<void(int)>& Handler() {
    static std::function<void(int)> handler;
    return handler;
}

// Async-signal-safe: one byte naming the signal, errno kept.
void OnSignal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // The socket does not block: with its buffer full the byte is lost rather than the interrupted
    // thread stuck.
    [[maybe_unused]] const ssize_t written = ::write(gPipe[0], &byte, 1);
    errno = saved;
}

void ReadSignals() {
    unsigned char bytes[16];
    const ssize_t n = ::read(gPipe[1], bytes, sizeof bytes);
    for (ssize_t i = 0; i < n; ++i) {
        // Called through a copy, so a handler that calls Install does not destroy itself while
        // running.
        if (const auto handler = Handler()) handler(bytes[i]);
    }
}

} // namespace

bool Install(std::function<void(int signal)> onSignal) {
    Handler() = std::move(onSignal);
    if (gPipe[0] >= 0) return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gPipe) != 0) {
        ErrMng::LogError(QStringLiteral("QuitSignals"), QStringLiteral("No pipe for the quit signals: errno %1").arg(errno));
        gPipe[0] = gPipe[1] = -1;
        return false;
    }
    auto* notifier = new QSocketNotifier(gPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { ReadSignals(); });
    // The pair and its reader exist before the first sigaction, so OnSignal never writes to
    // descriptor -1.
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // A program started to outlive its terminal (nohup) keeps ignoring
        // the hang-up.
        struct sigaction was {};
        if (signal == SIGHUP && ::sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
        if (::sigaction(signal, &action, nullptr) != 0) {
            ErrMng::LogError(QStringLiteral("QuitSignals"),
                             QStringLiteral("Signal %1 not handled: errno %2").arg(signal).arg(errno));
            // The remaining signals are still tried.
            ok = false;
        }
    }
    return ok;
}

} // namespace kavio::QuitSignals
