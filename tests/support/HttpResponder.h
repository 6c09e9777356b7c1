// A scripted HTTP server on 127.0.0.1 for tests of the program's web
// requests: each request is recorded, then answered as the script says (a
// status and a body, a dropped connection, or no answer at all). Runs on the
// thread that made it; answers come from its event loop.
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
    quint16 Port() const;
    // "http://127.0.0.1:<port>" + path.
    QString Url(const QString& path) const;
    const QList<HttpRequest>& Requests() const { return requests_; }

private:
    void OnConnection();
    void OnReadable(QTcpSocket* socket);

    QTcpServer* server_;
    Script script_;
    QList<HttpRequest> requests_;
    std::map<QTcpSocket*, QByteArray> pending_;
};

} // namespace kavio::test
