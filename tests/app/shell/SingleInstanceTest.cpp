#include "app/shell/SingleInstance.h"
#include "support/TestSupport.h"

#include <QtCore/QDataStream>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalSocket>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace kavio {
namespace {

// A running program's side on a private socket, and later starts on threads
// of their own (a start waits for the answer, which the main thread's event
// loop gives).
struct Running {
    QTemporaryDir dir;
    QString name = dir.path() + QStringLiteral("/kavio.socket");
    SingleInstance instance;
    QList<QList<FolderItem>> received;
    Running() {
        EXPECT_TRUE(instance.Listen([this](const QList<FolderItem>& documents) { received << documents; }, name));
    }
    bool StartWith(const QList<FolderItem>& documents) {
        std::atomic<int> result{-1};
        std::thread start([&] { result = SingleInstance::HandOver(documents, name) ? 1 : 0; });
        test::WaitUntil([&] { return result >= 0; });
        start.join();
        return result == 1;
    }
    // Raw bytes from a peer; whether the program answered.
    bool Send(const QByteArray& bytes) {
        std::atomic<int> result{-1};
        std::thread peer([&] {
            QLocalSocket socket;
            socket.connectToServer(name);
            if (!socket.waitForConnected(1000)) return void(result = 0);
            socket.write(bytes);
            socket.waitForBytesWritten(1000);
            result = socket.waitForReadyRead(1000) ? 1 : 0;
        });
        test::WaitUntil([&] { return result >= 0; });
        peer.join();
        return result == 1;
    }
};

TEST(SingleInstance, ALaterStartHandsItsDocumentsOverByteForByte) {
    Running running;
    const FolderItem plain(QStringLiteral("/home/user/写真"));
    // A name that is no UTF-8.
    const FolderItem raw = FolderItem::FromNativeBytes(QByteArray("/tmp/caf\xe9"));
    EXPECT_TRUE(running.StartWith({plain, raw}));
    EXPECT_TRUE(running.StartWith({}));
    ASSERT_EQ(running.received.size(), 2);
    ASSERT_EQ(running.received[0].size(), 2);
    EXPECT_EQ(running.received[0][0].PathBytes(), plain.PathBytes());
    EXPECT_EQ(running.received[0][1].PathBytes(), QByteArray("/tmp/caf\xe9"));
    EXPECT_TRUE(running.received[1].isEmpty());
}

TEST(SingleInstance, NoRunningProgramMeansThisStartRunsAndAStaleSocketIsReplaced) {
    QTemporaryDir dir;
    const QString name = dir.path() + QStringLiteral("/kavio.socket");
    EXPECT_FALSE(SingleInstance::HandOver({FolderItem(QStringLiteral("/tmp"))}, name));
    // A socket file left behind by a program that ended badly.
    ASSERT_TRUE(test::WriteAll(name, QByteArray()));
    SingleInstance instance;
    int received = 0;
    EXPECT_TRUE(instance.Listen([&](const QList<FolderItem>&) { ++received; }, name));
}

TEST(SingleInstance, MessagesThatAreNotAStartsAreRefused) {
    Running running;
    QByteArray tooMany("KAVIO1");
    {
        QDataStream out(&tooMany, QIODevice::Append);
        out << quint32(5000);
    }
    QByteArray relative("KAVIO1");
    {
        QDataStream out(&relative, QIODevice::Append);
        out << quint32(1) << QByteArray("etc/passwd");
    }
    for (const QByteArray& bytes : {QByteArray("GET / HTTP/1.0\r\n\r\n"), tooMany, relative}) {
        EXPECT_FALSE(running.Send(bytes));
    }
    EXPECT_TRUE(running.received.isEmpty());
    // The program still takes a proper start.
    EXPECT_TRUE(running.StartWith({FolderItem(QStringLiteral("/tmp"))}));
    EXPECT_EQ(running.received.size(), 1);
}

} // namespace
} // namespace kavio
