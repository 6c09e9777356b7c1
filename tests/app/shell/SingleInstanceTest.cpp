// One program per user: a later start hands its documents and flags over
// byte for byte; a stale socket is replaced only after a connect to it
// failed; a program that does not answer is not taken over; the start-up
// options are refused while a program runs; messages that are not a start's
// are refused. The real program, started in pairs at the same moment, always
// ends up running once.
#include "app/shell/SingleInstance.h"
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
#include <sys/resource.h>
#include <sys/socket.h>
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
    const Outcome late = start.Start({FolderItem(QStringLiteral("/tmp"))}, {}, nullptr, name, &message);
    EXPECT_EQ(late, Outcome::HandedLate);
    // Handed over: the start ends as one that did its work.
    EXPECT_EQ(SingleInstance::ExitStatus(late), 0);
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
    const Outcome refused = start.Start({FolderItem(QStringLiteral("/tmp"))}, {}, nullptr, name, &message);
    EXPECT_EQ(refused, Outcome::NotAnswering);
    EXPECT_EQ(SingleInstance::ExitStatus(refused), 1);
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
