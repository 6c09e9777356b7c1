// SingleInstance: one running program per user. The first start listens on a
// local socket named for the user; a later start hands its documents to it
// and exits, as if they had been opened in the running one, so two programs
// never write the same settings.
//
// The socket, "kavio.socket", lies in the user's runtime folder: the one
// QStandardPaths gives ($XDG_RUNTIME_DIR, else the folder Qt makes in the
// temporary folder when the session gave none: su, sudo -u, ssh, cron), used
// only when lstat shows a real folder of the user's that nobody else may
// enter. Another user could otherwise have made the folder, or put a socket
// or lock of their own at the name, to receive the names of the user's files
// or keep every start waiting. Without such a folder this start runs on its
// own. A later start hands nothing to a socket that is not the user's, nor
// to a program of another user listening on it (SO_PEERCRED); the running
// program checks its peers the same way.
//
// Start decides, holding a lock (flock on "<socket>.lock", which the kernel
// drops when a process ends) over the whole decision, so that two starts at
// the same moment never both run. The lock is waited on for as long as a
// start's decision may take (the answer time and a second); a lock still
// taken then is held by a start that hangs: this start runs on its own and
// says so (Outcome::Alone).
// - a program answers on the socket: it takes the documents, this start ends;
// - a program accepts the connection but does not answer in time: it is not
//   taken over, this start ends and says what became of the documents: when
//   the whole message reached the program's socket, the program opens them
//   once it reads it; else nothing was handed over;
// - nobody is listening (no socket, or a connect to it fails): a socket left
//   by a program that ended without removing it is removed and this start
//   listens.
// The running program answers on a thread of its own, so a busy main thread
// (start-up, a long operation) does not make it look gone; the documents
// reach the receiver on the main thread when it next turns its event loop.
//
// Start-up flags given to a later start: --debug-log is handed over (the
// running program switches its developer log on); the start-up options can
// only be shown when the program starts, so a later start asking for them is
// refused with a message and hands nothing over.
//
// The message: "KAVIO1" (no flags) or "KAVIO2" and the flags (quint32), then
// the number of documents and each document's absolute path as bytes, each
// with its length in front (QDataStream). A message of more than 4096
// documents or 64 MiB is refused. The answer is "1".
//
// Start and the destructor on the main thread; the receiver runs there.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <atomic>
#include <functional>
#include <thread>

namespace kavio {

class SingleInstance {
public:
    struct Flags {
        bool debugLog = false;       // the developer log on
        bool startupOptions = false; // the start-up options dialog first
    };
    using Receiver = std::function<void(const QList<FolderItem>& documents, const Flags& flags)>;

    enum class Outcome {
        Running,       // this start is the program: it listens now
        HandedOver,    // a running program took the documents: end this start
        NotAnswering,  // a program listens but did not answer in time: end this start
        Refused,       // the start-up options were asked for while a program runs
        CannotListen,  // no program runs, but the socket could not be made (logged)
        Alone,         // the start-up lock stayed taken: this start runs on its own (told)
    };

    SingleInstance() = default;
    // Stops listening and removes the socket it made.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // The socket's name for this user; empty when no private runtime folder
    // can be had (logged), and then Start runs this start on its own.
    static QString SocketName();

    // The whole decision (see the file comment). With Running the receiver
    // gets the documents of later starts; `message`, when given, receives
    // what a start that ends should tell the user.
    Outcome Start(const QList<FolderItem>& documents, const Flags& flags, Receiver receiver,
                  const QString& name = SocketName(), QString* message = nullptr);

    // How long a running program has to answer (tests shorten it).
    void SetAnswerTimeout(int ms) { answerMs_ = ms; }

private:
    // HandedNoAnswer: the whole message went to the program, which did not
    // answer in time; it takes the documents once it reads them.
    // Stranger: the socket, or the program on it, is another user's.
    enum class Delivery { Taken, NotAnswering, HandedNoAnswer, NobodyListens, Stranger };
    Delivery Deliver(const QByteArray& message, const QString& name) const;
    bool Listen(const QString& name);
    void Serve();
    void Answer(int connection);

    Receiver receiver_;
    int answerMs_ = 5000;
    int listenFd_ = -1;
    int stopFd_ = -1;  // an eventfd that wakes the serving thread to end it
    QByteArray socketPath_;
    uint64_t socketInode_ = 0;
    std::thread server_;
};

} // namespace kavio
