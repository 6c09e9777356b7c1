// SingleInstance: one running program per user. The first start listens on a
// local socket named for the user; a later start hands its documents to it
// and exits, as if they had been opened in the running one, so two programs
// never write the same settings.
//
// The socket lies in the user's runtime folder ($XDG_RUNTIME_DIR, private to
// the user), else in the temporary folder as "kavio-<uid>" with access for
// the user only; the running program also checks that a peer runs as the
// same user. A start that cannot reach a running program (none, or one that
// does not answer) becomes the running one, a stale socket replaced.
//
// The message: "KAVIO1", then the number of documents and each document's
// absolute path as bytes, each with its length in front (QDataStream). A
// message of more than 4096 documents or 64 MiB is refused.
//
// Main thread; needs the QCoreApplication.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace kavio {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    using Receiver = std::function<void(const QList<FolderItem>& documents)>;

    // The socket's name for this user.
    static QString SocketName();

    // Hands the documents (none: just "come forward") to a running program.
    // True when it took them: this start should end.
    static bool HandOver(const QList<FolderItem>& documents, const QString& name = SocketName());

    // Listens for later starts; received documents go to `receiver` on the
    // main thread. False, logged, when the socket cannot be made.
    bool Listen(Receiver receiver, const QString& name = SocketName());

private:
    void Read(QLocalSocket* socket);

    QLocalServer* server_ = nullptr;
    Receiver receiver_;
};

} // namespace kavio
