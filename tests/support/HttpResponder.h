// A scripted HTTP server on 127.0.0.1 for tests of the program's web
// requests: each request is recorded, then answered as the script says (a
// status and a body, a dropped connection, or no answer at all). Runs on the
// thread that made it; answers come from its event loop (the test waits with
// QTest::qWaitFor or test::WaitUntil).
//
//   test::HttpResponder server;
//   server.Reply(200, "!ver=510\n!url=https://example.invalid/\n");
//   ... ask server.Url("/cgi/x.cgi") ...
//   QTest::qWaitFor([&] { return server.Targets().size() == 1; });
//
// ClosedPortUrl() gives an address on a loopback port nobody listens on.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrlQuery>
#include <functional>
#include <map>

class QTcpServer;
class QTcpSocket;

namespace kavio::test {

struct HttpRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    std::map<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    // The form fields of an application/x-www-form-urlencoded body, decoded.
    QList<std::pair<QString, QString>> FormFields() const;
};

struct HttpAnswer {
    enum class Kind { Reply, Drop, Hang };
    Kind kind = Kind::Reply;
    int status = 200;
    QByteArray body;
    std::map<QByteArray, QByteArray> headers;

    static HttpAnswer Reply(int status, QByteArray body = {}) { return {Kind::Reply, status, std::move(body), {}}; }
    static HttpAnswer Drop() { return {Kind::Drop, 0, {}, {}}; }
    static HttpAnswer Hang() { return {Kind::Hang, 0, {}, {}}; }
};

class HttpResponder : public QObject {
public:
    using Script = std::function<HttpAnswer(const HttpRequest&)>;
    // Listens on a free port of 127.0.0.1; every request gets 200 and an
    // empty body until a script is set.
    HttpResponder();
    ~HttpResponder() override;

    void SetScript(Script script) { script_ = std::move(script); }
    // Scripts for the common cases: every request gets this status and body
    // (as UTF-8 plain text); is read and never answered; or has its
    // connection closed without a reply.
    void Reply(int status, const QByteArray& body);
    void Hang();
    void Drop();

    quint16 Port() const;
    // "http://127.0.0.1:<port>" + path.
    QString Url(const QString& path) const;
    const QList<HttpRequest>& Requests() const { return requests_; }
    // The requests' targets, in order ("/cgi/x.cgi?ver=506").
    QList<QByteArray> Targets() const;

    // "http://127.0.0.1:<port>" + path on a port nobody listens on.
    static QString ClosedPortUrl(const QString& path);

private:
    void OnConnection();
    void OnReadable(QTcpSocket* socket);

    QTcpServer* server_;
    Script script_;
    QList<HttpRequest> requests_;
    std::map<QTcpSocket*, QByteArray> pending_;
};

} // namespace kavio::test
