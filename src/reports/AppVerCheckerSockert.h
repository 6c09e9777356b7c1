// AppVerCheckerSockert: the request of one version check, an HTTP GET of
// "<address>?ver=<code>" through Qt Network, and the progress window of an
// interactive check. It is the checker's child; while the request runs it is
// what keeps the checker alive. It passes the first outcome on (the reply
// body of any HTTP status, or a request error with Qt's error code as
// decimal text) and then drops the checker, which releases itself unless
// something took it; a later outcome is not passed on.
//
// A request error: no connection, no data for VerCheckMng::RequestTimeoutMs,
// or a redirect away from the server set (another scheme, host or port),
// which is not followed. Without a usable address nothing is sent
// and no progress window shows: an error outcome with no content arrives
// from the event loop. A reply longer than
// VerCheckMng::kMaxReplyBytes is cut off and counted invalid.
//
// Main thread only.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace kavio {

class AppVerChecker;
class WinVerCheckChecking;

class AppVerCheckerSockert : public QObject {
    Q_OBJECT
public:
    // Sends the request at once; interactive: shows the progress window.
    AppVerCheckerSockert(AppVerChecker* checker, const QString& address, const QString& code, bool interactive);
    ~AppVerCheckerSockert() override;

    // The outcome handlers (the network reply's; tests call them to show a
    // second outcome is dropped).
    void Event_Error(int code);
    void Event_PageReceived(const QByteArray& body, bool whole);

    WinVerCheckChecking* CheckingWindow() const;
    AppVerChecker* ParentChecker() const { return parentChecker_; }

private:
    void OnResp(bool error, const QString& content, bool whole);
    void OnFinished();

    AppVerChecker* parentChecker_ = nullptr;
    QPointer<WinVerCheckChecking> checkingWindow_;
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    bool overLong_ = false;
};

} // namespace kavio
