#include "app/shell/SingleInstance.h"

#include "core/errors/ErrMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"

#include <QtCore/QDataStream>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace kavio {

namespace {

const QString kSingleInstanceSender = QStringLiteral("SingleInstance");
const QByteArray kMagicPlain("KAVIO1");
const QByteArray kMagicFlags("KAVIO2");
constexpr quint32 kMaxDocuments = 4096;
constexpr qint64 kMaxMessage = 64 * 1024 * 1024;
constexpr quint32 kFlagDebugLog = 1;
constexpr quint32 kFlagStartupOptions = 2;

quint32 FlagBits(const SingleInstance::Flags& flags) {
    return (flags.debugLog ? kFlagDebugLog : 0) | (flags.startupOptions ? kFlagStartupOptions : 0);
}

QByteArray Message(const QList<FolderItem>& documents, const SingleInstance::Flags& flags) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    const quint32 bits = FlagBits(flags);
    // Without flags the first form, which every running version reads.
    const QByteArray& magic = bits ? kMagicFlags : kMagicPlain;
    out.writeRawData(magic.constData(), int(magic.size()));
    if (bits) out << bits;
    out << quint32(documents.size());
    for (const FolderItem& item : documents) out << item.PathBytes();
    return bytes;
}

// The documents and flags of a whole message.
enum class Parse { Incomplete, Done, Bad };
Parse ParseMessage(const QByteArray& bytes, QList<FolderItem>& documents, SingleInstance::Flags& flags) {
    const qsizetype magicSize = kMagicPlain.size();
    if (bytes.size() < magicSize)
        return kMagicPlain.startsWith(bytes) || kMagicFlags.startsWith(bytes) ? Parse::Incomplete : Parse::Bad;
    const bool withFlags = bytes.startsWith(kMagicFlags);
    if (!withFlags && !bytes.startsWith(kMagicPlain)) return Parse::Bad;
    QDataStream in(bytes.mid(magicSize));
    quint32 bits = 0;
    if (withFlags) in >> bits;
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok) return Parse::Incomplete;
    if (count > kMaxDocuments) return Parse::Bad;
    QList<FolderItem> read;
    for (quint32 i = 0; i < count; ++i) {
        QByteArray path;
        in >> path;
        if (in.status() != QDataStream::Ok) return Parse::Incomplete;
        // Absolute paths only; a name is bytes, a NUL is not part of one.
        if (!path.startsWith('/') || path.contains('\0')) return Parse::Bad;
        read.append(FolderItem::FromNativeBytes(path));
    }
    documents = read;
    flags.debugLog = bits & kFlagDebugLog;
    flags.startupOptions = bits & kFlagStartupOptions;
    return Parse::Done;
}

// Waits until the descriptor is ready for `events`; false when the deadline
// passed first or the wait failed.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        struct pollfd p {fd, events, 0};
        const int left = int(std::min<qint64>(deadline.remainingTime(), INT32_MAX));
        const int n = ::poll(&p, 1, left < 0 ? -1 : left);
        if (n > 0) return !(p.revents & POLLNVAL);
        if (n == 0 || errno != EINTR) return false;
    }
}

bool Address(const QByteArray& path, sockaddr_un* address) {
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// The lock that makes one decision at a time; held while the object lives.
// Waited on until `waitMs` have passed: Busy() then.
class DecisionLock {
public:
    DecisionLock(const QByteArray& path, int waitMs)
        : fd_(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (fd_.Get() < 0) {
            ErrMng::LogError(kSingleInstanceSender, QStringLiteral("No start-up lock at ") + QFile::decodeName(path) +
                                          QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        const QDeadlineTimer deadline(waitMs);
        while (::flock(fd_.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) return;
            if (deadline.hasExpired()) {
                busy_ = true;
                return;
            }
            ::usleep(10000);
        }
    }
    bool Busy() const { return busy_; }

private:
    Fd fd_;  // closing it drops the lock
    bool busy_ = false;
};

// How much longer than a start's answer time the lock is waited on.
constexpr int kLockMarginMs = 1000;

bool WriteAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!WaitFor(fd, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// The peer runs as this user: the program that connected, or on a start's
// side the one listening.
bool SameUser(int fd) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return credentials.uid == ::getuid();
}

// A real folder (no link) of this user's that nobody else may enter.
bool PrivateFolder(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

QString SingleInstance::SocketName() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty() || !PrivateFolder(QFile::encodeName(runtime))) {
        ErrMng::LogError(kSingleInstanceSender, QStringLiteral("No private runtime folder (") + runtime +
                                                    QStringLiteral("): this start runs on its own"));
        return {};
    }
    return runtime + QStringLiteral("/kavio.socket");
}

SingleInstance::~SingleInstance() {
    if (server_.joinable()) {
        const uint64_t one = 1;
        (void)!::write(stopFd_, &one, sizeof one);
        server_.join();
    }
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        // The socket goes with the program, unless another has taken its name.
        struct stat st {};
        if (::lstat(socketPath_.constData(), &st) == 0 && uint64_t(st.st_ino) == socketInode_)
            ::unlink(socketPath_.constData());
    }
    if (stopFd_ >= 0) ::close(stopFd_);
}

SingleInstance::Outcome SingleInstance::Start(const QList<FolderItem>& documents, const Flags& flags,
                                              Receiver receiver, const QString& name, QString* message) {
    // No place for the socket: nothing to hand over to, nor to listen on.
    if (name.isEmpty()) return Outcome::CannotListen;
    const QByteArray path = QFile::encodeName(name);
    // Held until this start listens or has handed over: a later start then
    // finds the program listening.
    DecisionLock lock(path + ".lock", answerMs_ + kLockMarginMs);
    if (lock.Busy()) {
        ErrMng::LogError(kSingleInstanceSender, QStringLiteral("The start-up lock ") + name +
                                                    QStringLiteral(".lock stayed taken: this start runs on its own"));
        if (message) *message = MC::Msg_App_StartLockBusy();
        return Outcome::Alone;
    }
    const auto delivered = [&](const QByteArray& bytes) {
        const Delivery d = Deliver(bytes, name);
        if (d != Delivery::Stranger) return d;
        ErrMng::LogError(kSingleInstanceSender, QStringLiteral("Another user's socket or program at ") + name +
                                                    QStringLiteral(" was handed nothing"));
        return Delivery::NobodyListens;
    };
    if (flags.startupOptions) {
        // Shown only at a program's start: never to a running one.
        if (delivered(QByteArray()) != Delivery::NobodyListens) {
            if (message)
                *message = QStringLiteral("kavio is already running: the start-up options are shown only when it "
                                          "starts. Quit it first; nothing was opened.");
            return Outcome::Refused;
        }
    } else {
        switch (delivered(Message(documents, flags))) {
        case Delivery::Taken: return Outcome::HandedOver;
        case Delivery::NotAnswering:
            if (message)
                *message = QStringLiteral("kavio is already running but does not answer; nothing was handed to "
                                          "it, so nothing was opened. Try again, or quit it first.");
            return Outcome::NotAnswering;
        case Delivery::HandedNoAnswer:
            // The message waits in the program's socket: it opens the
            // documents when it gets to it.
            if (message)
                *message = QStringLiteral("kavio is already running but busy: the documents were handed to it "
                                          "and open once it answers. Do not open them again.");
            return Outcome::NotAnswering;
        case Delivery::NobodyListens:
        case Delivery::Stranger: break;
        }
    }
    receiver_ = std::move(receiver);
    return Listen(name) ? Outcome::Running : Outcome::CannotListen;
}

SingleInstance::Delivery SingleInstance::Deliver(const QByteArray& message, const QString& name) const {
    sockaddr_un address;
    const QByteArray path = QFile::encodeName(name);
    if (!Address(path, &address)) return Delivery::NobodyListens;
    // Only a socket of this user's is connected to.
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISSOCK(st.st_mode)) return Delivery::NobodyListens;
    if (st.st_uid != ::getuid()) return Delivery::Stranger;
    Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.Get() < 0) return Delivery::NobodyListens;
    const QDeadlineTimer deadline(answerMs_);
    for (;;) {
        if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
        if (errno == EINTR) continue;
        // A listener whose queue is full is there: wait for room.
        if (errno == EAGAIN) {
            if (deadline.hasExpired()) return Delivery::NotAnswering;
            ::usleep(10000);
            continue;
        }
        // No socket, a socket nobody listens on, or no socket at all.
        return Delivery::NobodyListens;
    }
    // The program listening runs as this user: nothing goes to another's.
    if (!SameUser(socket.Get())) return Delivery::Stranger;
    if (message.isEmpty()) return Delivery::Taken;
    if (!WriteAll(socket.Get(), message, deadline)) return Delivery::NotAnswering;
    // The running program answers once it has the documents; the whole
    // message is in its socket now, so a program that is only slow reads it
    // later.
    char answer = 0;
    for (;;) {
        if (!WaitFor(socket.Get(), POLLIN, deadline)) return Delivery::HandedNoAnswer;
        const ssize_t n = ::recv(socket.Get(), &answer, 1, 0);
        if (n == 1) return answer == '1' ? Delivery::Taken : Delivery::NotAnswering;
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return Delivery::NotAnswering;
    }
}

bool SingleInstance::Listen(const QString& name) {
    const QByteArray path = QFile::encodeName(name);
    const auto fail = [&](const char* what) {
        ErrMng::LogError(kSingleInstanceSender, QStringLiteral("Cannot listen on ") + name + QStringLiteral(": ") +
                                      QLatin1String(what) + QStringLiteral(" (") +
                                      QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')'));
        return false;
    };
    sockaddr_un address;
    if (!Address(path, &address)) {
        errno = ENAMETOOLONG;
        return fail("name");
    }
    // Nobody answered on it (see Start): a socket left by a program that
    // ended without removing it.
    ::unlink(path.constData());
    Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.Get() < 0) return fail("socket");
    if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return fail("bind");
    // For this user only; the peers are checked as well.
    if (::chmod(path.constData(), 0600) != 0) return fail("chmod");
    if (::listen(socket.Get(), 64) != 0) return fail("listen");
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return fail("stat");
    Fd stop(::eventfd(0, EFD_CLOEXEC));
    if (stop.Get() < 0) return fail("eventfd");
    socketPath_ = path;
    socketInode_ = uint64_t(st.st_ino);
    listenFd_ = socket.Release();
    stopFd_ = stop.Release();
    server_ = std::thread([this] { Serve(); });
    return true;
}

void SingleInstance::Serve() {
    for (;;) {
        struct pollfd p[2] = {{stopFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[0].revents) return;
        if (!p[1].revents) continue;
        const int connection = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) continue;
        Answer(connection);
        ::close(connection);
    }
}

void SingleInstance::Answer(int connection) {
    if (!SameUser(connection)) {
        ErrMng::LogError(kSingleInstanceSender, QStringLiteral("A start of another user was refused"));
        return;
    }
    const QDeadlineTimer deadline(answerMs_);
    QByteArray buffer;
    QList<FolderItem> documents;
    Flags flags;
    for (;;) {
        switch (ParseMessage(buffer, documents, flags)) {
        case Parse::Bad: ErrMng::LogError(kSingleInstanceSender, QStringLiteral("A message that is not a start's was refused")); return;
        case Parse::Done: {
            (void)!::send(connection, "1", 1, MSG_NOSIGNAL);
            // The documents open on the main thread, whenever it is free.
            MainThreadCallbackExecutor::Post([receiver = receiver_, documents, flags] {
                if (receiver) receiver(documents, flags);
            });
            return;
        }
        case Parse::Incomplete: break;
        }
        // A peer that only looked whether a program runs closes at once.
        if (!WaitFor(connection, POLLIN, deadline)) return;
        char chunk[65536];
        const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return;
        buffer.append(chunk, n);
        if (buffer.size() > kMaxMessage) {
            ErrMng::LogError(kSingleInstanceSender, QStringLiteral("A message too long was refused"));
            return;
        }
    }
}

} // namespace kavio
