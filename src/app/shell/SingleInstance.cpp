#include "app/shell/SingleInstance.h"

#include "core/errors/ErrMng.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLockFile>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <sys/socket.h>
#include <unistd.h>

namespace kavio {

namespace {

const QString kSender = QStringLiteral("SingleInstance");
const QByteArray kMagic("KAVIO1");
constexpr quint32 kMaxDocuments = 4096;
constexpr qint64 kMaxMessage = 64 * 1024 * 1024;
constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 5000;

QByteArray Message(const QList<FolderItem>& documents) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.writeRawData(kMagic.constData(), int(kMagic.size()));
    out << quint32(documents.size());
    for (const FolderItem& item : documents) out << item.PathBytes();
    return bytes;
}

// The documents of a whole message; false while it is incomplete or when it
// is not one of ours.
enum class Parse { Incomplete, Done, Bad };
Parse ParseMessage(const QByteArray& bytes, QList<FolderItem>& documents) {
    if (bytes.size() < kMagic.size() + 4) return bytes.startsWith(kMagic.left(bytes.size())) ? Parse::Incomplete : Parse::Bad;
    if (!bytes.startsWith(kMagic)) return Parse::Bad;
    QDataStream in(bytes.mid(kMagic.size()));
    quint32 count = 0;
    in >> count;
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
    return Parse::Done;
}

// The peer runs as this user.
bool SameUser(const QLocalSocket* socket) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return credentials.uid == ::getuid();
}

QString LockPath(const QString& name) { return name + QStringLiteral(".lock"); }

} // namespace

QString SingleInstance::SocketName() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime + QStringLiteral("/kavio.socket");
    return QDir::tempPath() + QStringLiteral("/kavio-%1").arg(::getuid());
}

bool SingleInstance::HandOver(const QList<FolderItem>& documents, const QString& name) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kConnectMs)) return false;
    socket.write(Message(documents));
    if (!socket.waitForBytesWritten(kAnswerMs)) return false;
    // The running program answers once it has the documents.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(kAnswerMs)) return false;
    }
    return socket.read(1) == "1";
}

bool SingleInstance::Listen(Receiver receiver, const QString& name) {
    receiver_ = std::move(receiver);
    // Two starts at once: one of them listens, the other hands over.
    QLockFile lock(LockPath(name));
    lock.lock();
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        // A socket left by a program that ended without closing it.
        QLocalServer::removeServer(name);
        if (!server_->listen(name)) {
            ErrMng::LogError(kSender, QStringLiteral("Cannot listen on ") + name + QStringLiteral(": ") +
                                          server_->errorString());
            return false;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!SameUser(socket)) {
                ErrMng::LogError(kSender, QStringLiteral("A start of another user was refused"));
                socket->abort();
                continue;
            }
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
            Read(socket);
        }
    });
    return true;
}

void SingleInstance::Read(QLocalSocket* socket) {
    QByteArray buffer = socket->property("kavioBuffer").toByteArray() + socket->readAll();
    if (buffer.size() > kMaxMessage) {
        ErrMng::LogError(kSender, QStringLiteral("A message too long was refused"));
        socket->abort();
        return;
    }
    QList<FolderItem> documents;
    switch (ParseMessage(buffer, documents)) {
    case Parse::Incomplete:
        socket->setProperty("kavioBuffer", buffer);
        return;
    case Parse::Bad:
        ErrMng::LogError(kSender, QStringLiteral("A message that is not a start's was refused"));
        socket->abort();
        return;
    case Parse::Done:
        break;
    }
    socket->setProperty("kavioBuffer", QByteArray());
    socket->write("1");
    socket->flush();
    socket->disconnectFromServer();
    if (receiver_) receiver_(documents);
}

} // namespace kavio
