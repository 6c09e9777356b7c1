// One program per user: a later start hands its documents and flags over
// byte for byte; a stale socket is replaced only after a connect to it
// failed; a program that does not answer is not taken over; the start-up
// options are refused while a program runs; messages that are not a start's
// are refused. The real program, started in pairs at the same moment, always
// ends up running once. Other users of the machine get nothing: the socket
// lies in a private folder of the user's, a socket or program of another
// user is handed nothing, and a start-up lock held for ever keeps no start
// waiting for ever.
#include "app/shell/SingleInstance.h"
#include "messages/MC.h"
#include "support/AsUser.h"
#include "support/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kavio {
namespace {

using Outcome = SingleInstance::Outcome;

// The address of the local socket `name` (a path shorter than sun_path).
sockaddr_un AddressOf(const QString& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    std::memcpy(address.sun_path, path.constData(), std::min(size_t(path.size()), sizeof address.sun_path - 1));
    return address;
}

struct Received {
    QList<FolderItem> documents;
    SingleInstance::Flags flags;
};

// A running program's side on a private socket, and later starts on threads
// of their own.
struct Running {
    QTemporaryDir dir;
    QString name = dir.path() + QStringLiteral("/kavio.socket");
    SingleInstance instance;
    QList<Received> received;
    Running() {
        EXPECT_EQ(instance.Start({}, {},
                                 [this](const QList<FolderItem>& documents, const SingleInstance::Flags& flags) {
                                     received << Received{documents, flags};
                                 },
                                 name),
                  Outcome::Running);
    }
    // A later start, as main makes it; its outcome and message.
    Outcome StartWith(const QList<FolderItem>& documents, SingleInstance::Flags flags = {},
                      QString* message = nullptr) {
        std::atomic<int> result{-1};
        std::thread start([&] {
            SingleInstance later;
            later.SetAnswerTimeout(3000);
            result = int(later.Start(documents, flags, nullptr, name, message));
        });
        start.join();
        return Outcome(result.load());
    }
    // Raw bytes from a peer; whether the program answered.
    bool Send(const QByteArray& bytes) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = AddressOf(name);
        bool answered = false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            (void)!::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
            ::shutdown(fd, SHUT_WR);
            char c = 0;
            answered = ::recv(fd, &c, 1, 0) == 1;
        }
        ::close(fd);
        return answered;
    }
};

TEST(SingleInstance, ALaterStartHandsItsDocumentsAndTheLogFlagOverByteForByte) {
    Running running;
    const FolderItem plain(QStringLiteral("/home/user/写真"));
    // A name that is no UTF-8.
    const FolderItem raw = FolderItem::FromNativeBytes(QByteArray("/tmp/caf\xe9"));
    EXPECT_EQ(running.StartWith({plain, raw}), Outcome::HandedOver);
    EXPECT_EQ(running.StartWith({}, {true, false}), Outcome::HandedOver);
    // The documents reach the main thread when its event loop turns.
    ASSERT_TRUE(test::WaitUntil([&] { return running.received.size() == 2; }));
    ASSERT_EQ(running.received[0].documents.size(), 2);
    EXPECT_EQ(running.received[0].documents[0].PathBytes(), plain.PathBytes());
    EXPECT_EQ(running.received[0].documents[1].PathBytes(), QByteArray("/tmp/caf\xe9"));
    EXPECT_FALSE(running.received[0].flags.debugLog);
    EXPECT_TRUE(running.received[1].documents.isEmpty());
    EXPECT_TRUE(running.received[1].flags.debugLog);
}

TEST(SingleInstance, TheStartUpOptionsAreRefusedWhileAProgramRuns) {
    Running running;
    QString message;
    EXPECT_EQ(running.StartWith({FolderItem(QStringLiteral("/tmp"))}, {false, true}, &message), Outcome::Refused);
    EXPECT_TRUE(message.contains(QStringLiteral("start-up options"))) << message.toStdString();
    test::WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(running.received.isEmpty());
}

TEST(SingleInstance, AStaleSocketIsReplacedAndAProgramThatDoesNotAnswerIsNotTakenOver) {
    QTemporaryDir dir;
    const QString name = dir.path() + QStringLiteral("/kavio.socket");
    sockaddr_un address = AddressOf(name);

    // A socket nobody listens on any more: the start runs.
    {
        const int gone = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(gone, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(gone);
        SingleInstance start;
        EXPECT_EQ(start.Start({}, {}, nullptr, name), Outcome::Running);
    }
    EXPECT_FALSE(QFileInfo::exists(name)) << "the socket goes with its program";

    // A program that takes the connection and never answers keeps its socket.
    const int hung = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(hung, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(hung, 4), 0);
    SingleInstance start;
    start.SetAnswerTimeout(300);
    QString message;
    EXPECT_EQ(start.Start({FolderItem(QStringLiteral("/tmp"))}, {}, nullptr, name, &message), Outcome::NotAnswering);
    // The whole message lies in the program's socket: the start says that
    // the documents open once the program answers, not that nothing opened.
    EXPECT_TRUE(message.contains(QStringLiteral("handed to it and open once it answers"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("nothing was opened"))) << message.toStdString();
    {
        const int late = ::accept(hung, nullptr, nullptr);
        ASSERT_GE(late, 0);
        QByteArray got;
        char chunk[4096];
        for (ssize_t n; (n = ::recv(late, chunk, sizeof chunk, MSG_DONTWAIT)) > 0;) got.append(chunk, n);
        EXPECT_TRUE(got.startsWith("KAVIO1")) << got.toStdString();
        EXPECT_TRUE(got.contains("/tmp")) << got.toStdString();
        ::close(late);
    }
    // Still the hung program's socket: a connect reaches it.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(probe);
    ::close(hung);
}

// A program whose queue of connections stays full takes nothing: the start
// says that nothing was handed over and nothing opened.
TEST(SingleInstance, AProgramThatTakesNoConnectionGetsNothingAndTheStartSaysSo) {
    QTemporaryDir dir;
    const QString name = dir.path() + QStringLiteral("/kavio.socket");
    sockaddr_un address = AddressOf(name);
    const int full = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(full, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(full, 0), 0);
    // Connections that wait, until the queue takes no more.
    std::vector<int> waiting;
    for (int i = 0; i < 8; ++i) {
        const int peer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(peer);
            break;
        }
        waiting.push_back(peer);
    }
    ASSERT_LT(waiting.size(), 8u) << "the queue never filled";
    SingleInstance start;
    start.SetAnswerTimeout(300);
    QString message;
    EXPECT_EQ(start.Start({FolderItem(QStringLiteral("/tmp"))}, {}, nullptr, name, &message), Outcome::NotAnswering);
    EXPECT_TRUE(message.contains(QStringLiteral("nothing was opened"))) << message.toStdString();
    for (const int peer : waiting) ::close(peer);
    ::close(full);
}

TEST(SingleInstance, MessagesThatAreNotAStartsAreRefused) {
    Running running;
    QByteArray tooMany("KAVIO1");
    {
        QDataStream out(&tooMany, QIODevice::Append);
        out << quint32(5000);
    }
    QByteArray relative("KAVIO2");
    {
        QDataStream out(&relative, QIODevice::Append);
        out << quint32(0) << quint32(1) << QByteArray("etc/passwd");
    }
    for (const QByteArray& bytes : {QByteArray("GET / HTTP/1.0\r\n\r\n"), tooMany, relative, QByteArray("KAVIO")})
        EXPECT_FALSE(running.Send(bytes)) << bytes.toStdString();
    test::WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(running.received.isEmpty());
    // The program still takes a proper start.
    EXPECT_EQ(running.StartWith({FolderItem(QStringLiteral("/tmp"))}), Outcome::HandedOver);
    EXPECT_TRUE(test::WaitUntil([&] { return running.received.size() == 1; }));
}

// An environment variable set for the scope, put back after it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        if (value.isNull()) qunsetenv(name); else qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_) qputenv(name_, old_); else qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

struct stat LstatOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) st.st_mode = 0;
    return st;
}

// A folder of the given owner and mode, as root makes it for the test.
void MakeFolderOf(const QString& path, uid_t uid, mode_t mode) {
    const QByteArray bytes = QFile::encodeName(path);
    ASSERT_TRUE(::mkdir(bytes.constData(), 0700) == 0 || errno == EEXIST) << bytes.constData();
    ASSERT_EQ(::chown(bytes.constData(), uid, uid), 0) << bytes.constData();
    ASSERT_EQ(::chmod(bytes.constData(), mode), 0) << bytes.constData();
}

// Where a start of the test user would put the socket, whatever the session
// gave as its runtime folder (a folder of another user, one others may
// enter, a link, none): always a private folder of the user's, else nowhere;
// never a name in the shared temporary folder.
TEST(SingleInstance, TheSocketLiesInAPrivateFolderOfTheUser) {
    test::AsUser user;
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    // The shared temporary folder, open to all as /tmp is.
    const QString tmp = root + QStringLiteral("/tmp");
    MakeFolderOf(tmp, 0, 01777);
    ScopedEnv tmpdir("TMPDIR", QFile::encodeName(tmp));
    MakeFolderOf(root + QStringLiteral("/theirs"), test::kOtherUid, 0700);
    MakeFolderOf(root + QStringLiteral("/open"), user.Uid(), 0755);
    MakeFolderOf(root + QStringLiteral("/mine"), user.Uid(), 0700);
    ASSERT_EQ(::symlink(QFile::encodeName(root + QStringLiteral("/mine")).constData(),
                        QFile::encodeName(root + QStringLiteral("/link")).constData()), 0);
    const struct {
        const char* what;
        QByteArray runtime; // XDG_RUNTIME_DIR; null: not set
        bool sessionFolder; // the socket goes into that folder itself
    } cases[] = {
        {"not set", QByteArray(), false},
        {"another user's folder", QFile::encodeName(root + QStringLiteral("/theirs")), false},
        {"a link to a private folder", QFile::encodeName(root + QStringLiteral("/link")), false},
        {"a folder others may enter", QFile::encodeName(root + QStringLiteral("/open")), false},
        {"the user's private folder", QFile::encodeName(root + QStringLiteral("/mine")), true},
    };
    QString fallback;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
        QString name;
        ASSERT_TRUE(user.Run([&] { name = SingleInstance::SocketName(); })) << user.Why().toStdString();
        ASSERT_FALSE(name.isEmpty());
        const QString folder = QFileInfo(name).path();
        if (c.sessionFolder) {
            EXPECT_EQ(folder, QFile::decodeName(c.runtime));
        }
        EXPECT_NE(folder, tmp);
        const struct stat st = LstatOf(folder);
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder.toStdString();
        EXPECT_EQ(st.st_uid, user.Uid()) << folder.toStdString();
        EXPECT_EQ(st.st_mode & 077, 0u) << folder.toStdString();
        if (c.runtime.isNull()) fallback = folder;
    }

    // The temporary folder's private folder made first by another user: no
    // socket at all, and a start runs on its own without touching it.
    ASSERT_TRUE(fallback.startsWith(tmp + '/')) << fallback.toStdString();
    ASSERT_EQ(::rmdir(QFile::encodeName(fallback).constData()), 0);
    MakeFolderOf(fallback, test::kOtherUid, 0777);
    ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray());
    QString name;
    Outcome outcome = Outcome::Running;
    ASSERT_TRUE(user.Run([&] {
        name = SingleInstance::SocketName();
        SingleInstance start;
        outcome = start.Start({FolderItem(QStringLiteral("/home/someone/private.jpg"))}, {}, nullptr, name);
    }));
    EXPECT_TRUE(name.isEmpty()) << name.toStdString();
    EXPECT_EQ(outcome, Outcome::CannotListen);
    EXPECT_TRUE(QDir(fallback).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
}

// A program of another user listening where ours would: a start hands it
// nothing (neither the names of the user's files nor that it started) and
// runs, whether the socket is theirs or has been made to look ours. What
// such a program answers does not matter.
TEST(SingleInstance, AProgramOfAnotherUserIsHandedNothing) {
    test::AsUser user;
    test::AsUser other(test::kOtherUid, test::kOtherGid);
    for (const bool looksOurs : {false, true}) {
        SCOPED_TRACE(looksOurs ? "the socket made to look the user's" : "another user's socket");
        // A folder both may write into, as /tmp is.
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
        const QString name = dir.path() + QStringLiteral("/kavio.socket");
        sockaddr_un address = AddressOf(name);
        int listener = -1;
        ASSERT_TRUE(other.Run([&] {
            listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::chmod(QFile::encodeName(name).constData(), 0777);
            ASSERT_EQ(::listen(listener, 4), 0);
        })) << other.Why().toStdString();
        if (looksOurs) {
            ASSERT_EQ(::chown(QFile::encodeName(name).constData(), user.Uid(), user.Gid()), 0);
        }
        // It takes whatever comes and answers as a running program would.
        std::atomic<bool> stop{false};
        QByteArray got;
        std::thread serve([&] {
            while (!stop) {
                struct pollfd p {listener, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0) continue;
                const int peer = ::accept(listener, nullptr, nullptr);
                if (peer < 0) continue;
                char chunk[4096];
                for (ssize_t n; (n = ::recv(peer, chunk, sizeof chunk, MSG_DONTWAIT)) > 0;) got.append(chunk, n);
                (void)!::send(peer, "1", 1, MSG_NOSIGNAL);
                test::WaitUntil([] { return false; }, 100);
                for (ssize_t n; (n = ::recv(peer, chunk, sizeof chunk, MSG_DONTWAIT)) > 0;) got.append(chunk, n);
                ::close(peer);
            }
        });
        Outcome outcome = Outcome::HandedOver;
        ASSERT_TRUE(user.Run([&] {
            SingleInstance start;
            start.SetAnswerTimeout(1000);
            outcome = start.Start({FolderItem(QStringLiteral("/home/someone/private/photo.jpg"))}, {}, nullptr, name);
        }));
        stop = true;
        serve.join();
        ::close(listener);
        EXPECT_NE(outcome, Outcome::HandedOver);
        EXPECT_NE(outcome, Outcome::NotAnswering);
        EXPECT_TRUE(got.isEmpty()) << got.toStdString();
    }
}

// A start-up lock that another start holds for ever (it hangs) keeps this
// start waiting only for as long as a decision may take: it then runs on its
// own, says so, and takes over nobody's socket.
TEST(SingleInstance, AStartUpLockHeldForEverIsNotWaitedOnForEver) {
    QTemporaryDir dir;
    const QString name = dir.path() + QStringLiteral("/kavio.socket");
    const int held = ::open(QFile::encodeName(name + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::atomic<int> outcome{-1};
    QString message;
    std::thread start([&] {
        SingleInstance later;
        later.SetAnswerTimeout(300);
        outcome = int(later.Start({FolderItem(QStringLiteral("/tmp"))}, {}, nullptr, name, &message));
    });
    const bool ended = test::WaitUntil([&] { return outcome.load() >= 0; }, 15000);
    ::close(held); // lets a start that still waits go on
    start.join();
    ASSERT_TRUE(ended) << "the start waited on the lock for as long as it was held";
    EXPECT_EQ(Outcome(outcome.load()), Outcome::Alone);
    EXPECT_EQ(message, MC::Msg_App_StartLockBusy());
    EXPECT_FALSE(QFileInfo::exists(name)) << "it listens on nothing";
}

// The program of this build tree (tests/app/shell -> src/app).
QString SingleInstanceTestProgram() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../../../src/app/kavio"));
}

// A busy thread at a lower priority, so that the starts below meet a loaded
// machine (their decisions stretched in time) without starving the rest. One
// is enough to shift the two starts against each other; more only burn the
// cores that other test programs run on.
class Load {
public:
    Load()
        : thread_([this] {
              ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 10);
              while (!stop_.load(std::memory_order_relaxed)) {
              }
          }) {}
    ~Load() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Two starts of the real program at the same moment, twenty times: one of
// them hands over and ends, the other runs; never both.
TEST(SingleInstance, TwoStartsAtOnceLeaveOneProgramRunning) {
    if (!QFileInfo(SingleInstanceTestProgram()).isExecutable()) GTEST_SKIP() << "no program at " << SingleInstanceTestProgram().toStdString();
    QTemporaryDir home;
    const QString root = home.path();
    for (const char* sub : {"/photos", "/config", "/data", "/cache", "/run"}) QDir().mkpath(root + QLatin1String(sub));
    QFile::setPermissions(root + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("KAVIO_TEST_GRAB"));

    Load load;
    for (int pair = 0; pair < 20; ++pair) {
        SCOPED_TRACE(pair);
        QProcess a, b;
        for (QProcess* p : {&a, &b}) {
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::MergedChannels);
        }
        a.start(SingleInstanceTestProgram(), {root + QStringLiteral("/photos")});
        b.start(SingleInstanceTestProgram(), {root + QStringLiteral("/photos")});
        ASSERT_TRUE(a.waitForStarted(20000));
        ASSERT_TRUE(b.waitForStarted(20000));
        // One of them hands over and ends.
        ASSERT_TRUE(test::WaitUntil(
            [&] { return a.state() == QProcess::NotRunning || b.state() == QProcess::NotRunning; }, 120000))
            << "both still run: " << a.readAll().toStdString() << b.readAll().toStdString();
        QProcess& ended = a.state() == QProcess::NotRunning ? a : b;
        QProcess& running = &ended == &a ? b : a;
        EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ended.exitCode(), 0) << ended.readAll().toStdString();
        // The other one runs on.
        test::WaitUntil([] { return false; }, 300);
        EXPECT_EQ(running.state(), QProcess::Running) << running.readAll().toStdString();
        ::kill(pid_t(running.processId()), SIGTERM);
        if (!running.waitForFinished(60000)) {
            running.kill();
            running.waitForFinished();
        }
    }
}

} // namespace
} // namespace kavio
