// LoopbackHttpServer: a scripted HTTP/1.1 server on 127.0.0.1 for tests of
// code that talks to a web server. Each request is answered with the
// current reply (status and body, or no answer at all, or a dropped
// connection) and its request line's target is recorded. Runs on the
// calling thread's event loop: the test waits with QTest::qWaitFor.
//
//   test::LoopbackHttpServer server;
//   server.Reply(200, "!ver=510\n!url=https://example.invalid/\n");
//   ... ask server.Url("/cgi/x.cgi") ...
//   QTest::qWaitFor([&] { return server.Targets().size() == 1; });
//
// ClosedPortUrl() gives an address on a loopback port nobody listens on.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <memory>

namespace kavio::test {

class LoopbackHttpServer {
public:
    enum class Mode { Answer, Hang, Drop };

    LoopbackHttpServer() : server_(std::make_unique<QTcpServer>()) {
        server_->listen(QHostAddress::LocalHost, 0);
        QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(), [this] { Accept(); });
    }

    void Reply(int status, const QByteArray& body) {
        mode_ = Mode::Answer;
        status_ = status;
        body_ = body;
    }
    // Reads the request and never answers.
    void Hang() { mode_ = Mode::Hang; }
    // Closes the connection without a reply.
    void Drop() { mode_ = Mode::Drop; }

    quint16 Port() const { return server_->serverPort(); }
    QUrl Url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path));
    }
    // The request targets seen, in order ("/cgi/x.cgi?ver=506").
    QList<QByteArray> Targets() const { return targets_; }

    static QUrl ClosedPortUrl(const QString& path) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
    }

private:
    void Accept() {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0) return;
                const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
                targets_ << (requestLine.size() > 1 ? requestLine.at(1) : QByteArray());
                buffer->clear();
                Respond(socket);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void Respond(QTcpSocket* socket) {
        if (mode_ == Mode::Hang) return;
        if (mode_ == Mode::Drop) {
            socket->abort();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status_) + " Status\r\n";
        head += "Content-Type: text/plain; charset=utf-8\r\n";
        head += "Content-Length: " + QByteArray::number(body_.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head + body_);
        socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> server_;
    Mode mode_ = Mode::Answer;
    int status_ = 200;
    QByteArray body_;
    QList<QByteArray> targets_;
};

} // namespace kavio::test
