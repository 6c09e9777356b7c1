// AppReportSocket: one report carried to the maker's web server, an HTTP
// POST of four form fields ("app", "type", "title", "msg", in this order,
// UTF-8, form-encoded), followed by a box with a fixed text when the server
// answered or when the request failed. One object serves one request.
//
// Only HTTPS leaves the machine: a plain "http" address is accepted for the
// loopback host alone (a local test server). A redirect is followed on the
// server set only (the same scheme, host and port); one that points
// elsewhere ends the request as a failure. A status other than 2xx is a
// failure. A time-out ends a request that does not finish.
//
// Main thread only; the outcome arrives through the event loop.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace kavio {

class AppReportSocket : public QObject {
public:
    // The address, then the values of "app", "type", "title" and "msg".
    AppReportSocket(QString url, QString app, QString type, QString title, QString message);
    ~AppReportSocket() override;

    QString msgOnErr;     // shown when the request fails; empty: nothing shown
    QString msgOnSuccess; // shown when the server answered; empty: nothing shown
    // Called once when the request has ended, before its box: true when the
    // server took the report.
    std::function<void(bool sent)> onFinished;

    // Starts the POST and returns at once; true when it was started. An
    // address that may not be used fails at once (the failure text shows
    // once the event loop runs).
    bool SendReport();
    // The POST was started and the server answered with success.
    bool IsSent() const { return isPosted_ && isCompleted_; }
    // The request has ended, one way or the other.
    bool IsFinished() const { return finished_; }
    // No box at the end (the program is quitting).
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    void SetTimeoutMs(int ms) { timeoutMs_ = ms; }

    // The form body: the four fields percent-encoded, joined by "&".
    QByteArray FormBody() const;
    // Whether the address may be used (ServerAddress::Usable).
    static bool IsAllowedAddress(const QString& url);

private:
    void Event_PageReceived();
    void Event_Error();
    void Finish();
    void Show(const QString& text) const;

    const QString url_;
    const QString app_, type_, title_, msg_;
    bool isPosted_ = false;
    bool isCompleted_ = false;
    bool finished_ = false;
    bool quiet_ = false;
    int timeoutMs_ = 30000;
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> reply_;
};

} // namespace kavio
