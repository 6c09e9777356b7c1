/*
 * Accepts loopback connections, collects each one's bytes until a request is complete, records it
 * and carries out the answer the script returns. OnConnection ties a socket's signals to
 * OnReadable, which keeps partial input per socket in pending_ until the head and body are there.
 * Reply, Hang and Drop merely install a script, so the latest one set decides how later requests
 * are answered. Everything after the constructor is driven by signals, so the owning thread's
 * event loop must run.
 */
#include "support/HttpResponder.h"

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace kavio::test {

QList<std::pair<QString, QString>> HttpRequest::FormFields() const {
    QList<std::pair<QString, QString>> fields;
    for (const QByteArray& pair : body.split('&')) {
        // An empty body splits into one empty part, and "a=1&&b=2" has one in the middle; neither
        // becomes a field.
        if (pair.isEmpty()) continue;
        const qsizetype eq = pair.indexOf('=');
        // Plus signs become spaces before the percent codes are decoded, so "1+2%2B3" gives "1
        // 2+3"; the other order would lose the encoded plus.
        auto decode = [](QByteArray part) { return QString::fromUtf8(QByteArray::fromPercentEncoding(part.replace('+', ' '))); };
        fields.append({decode(pair.left(eq)), eq < 0 ? QString() : decode(pair.mid(eq + 1))});
    }
    return fields;
}

HttpResponder::HttpResponder() : server_(new QTcpServer(this)) {
    // Port 0 lets the system choose a free port, which Port() reads back.
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, &HttpResponder::OnConnection);
}

HttpResponder::~HttpResponder() = default;

void HttpResponder::Reply(int status, const QByteArray& body) {
    SetScript([status, body](const HttpRequest&) {
        HttpAnswer answer = HttpAnswer::Reply(status, body);
        answer.headers["Content-Type"] = "text/plain; charset=utf-8";
        return answer;
    });
}

void HttpResponder::Hang() {
    SetScript([](const HttpRequest&) { return HttpAnswer::Hang(); });
}

void HttpResponder::Drop() {
    SetScript([](const HttpRequest&) { return HttpAnswer::Drop(); });
}

QList<QByteArray> HttpResponder::Targets() const {
    QList<QByteArray> targets;
    for (const HttpRequest& request : requests_) targets << request.target;
    return targets;
}

QString HttpResponder::ClosedPortUrl(const QString& path) {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // The port must be read before close(), after which serverPort() gives 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
}

quint16 HttpResponder::Port() const { return server_->serverPort(); }

QString HttpResponder::Url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path);
}

void HttpResponder::OnConnection() {
    // Several connections may be waiting when the signal is handled, so the queue is emptied.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            pending_.erase(socket);
            // The socket is still emitting its signal here, so it is deleted later from the event
            // loop.
            socket->deleteLater();
        });
    }
}

// Runs again for each arriving piece of a request. Until the blank line that ends the head is
// found, it only stores the bytes.
void HttpResponder::OnReadable(QTcpSocket* socket) {
    QByteArray& data = pending_[socket];
    data += socket->readAll();
    const qsizetype headEnd = data.indexOf("\r\n\r\n");
    if (headEnd < 0) return;
    HttpRequest request;
    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0) continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        request.headers[name] = lines[i].mid(colon + 1).trimmed();
        if (name == "content-length") length = lines[i].mid(colon + 1).trimmed().toLongLong();
    }
    // With the head ending at 100 and a Content-Length of 20, 124 bytes are needed: the head, the
    // four bytes of the blank line and the body.
    if (data.size() < headEnd + 4 + length) return; // the body is still coming
    request.body = data.mid(headEnd + 4, length);
    data.clear();
    // Recorded before the script runs, so requests that are dropped or left hanging also show up
    // in Requests().
    requests_.append(request);
    const HttpAnswer answer = script_ ? script_(request) : HttpAnswer::Reply(200);
    switch (answer.kind) {
    case HttpAnswer::Kind::Hang:
        // The socket stays open and silent, so the client waits until it gives up itself.
        return;
    case HttpAnswer::Kind::Drop:
        socket->abort();
        return;
    case HttpAnswer::Kind::Reply: {
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n";
        for (const auto& [name, value] : answer.headers) reply += name + ": " + value + "\r\n";
        reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
        reply += answer.body;
        socket->write(reply);
        // Unlike abort(), this closes only after the written reply has been sent.
        socket->disconnectFromHost();
        return;
    }
    }
}

} // namespace kavio::test
