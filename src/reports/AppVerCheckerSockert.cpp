#include "reports/AppVerCheckerSockert.h"

#include "reports/AppVerChecker.h"
#include "reports/VerCheckMng.h"
#include "reports/WinVerCheckChecking.h"

#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace kavio {

AppVerCheckerSockert::AppVerCheckerSockert(AppVerChecker* checker, const QString& address, const QString& code,
                                           bool interactive)
    : QObject(checker), parentChecker_(checker) {
    QUrl url = VerCheckMng::UsableAddress(address);
    if (!url.isValid()) {
        // Nothing leaves the machine and nothing is shown as asked; the
        // outcome still arrives from the event loop, as any other does.
        QTimer::singleShot(0, this, [this] { OnResp(true, QString(), true); });
        return;
    }
    if (interactive) checkingWindow_ = new WinVerCheckChecking;
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("ver"), code);
    url.setQuery(query);
    network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // The answer comes from the server set or not at all: a redirect to
    // another host, port or scheme ends the request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(VerCheckMng::RequestTimeoutMs());
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
        if (!reply_) return;
        const QByteArray chunk = reply_->read(VerCheckMng::kMaxReplyBytes + 1 - body_.size());
        body_ += chunk;
        if (body_.size() > VerCheckMng::kMaxReplyBytes) {
            overLong_ = true;
            body_.truncate(VerCheckMng::kMaxReplyBytes);
            reply_->abort();
        }
    });
    connect(reply_, &QNetworkReply::finished, this, &AppVerCheckerSockert::OnFinished);
}

AppVerCheckerSockert::~AppVerCheckerSockert() {
    parentChecker_ = nullptr;
    if (reply_) reply_->disconnect(this);
}

void AppVerCheckerSockert::OnFinished() {
    QNetworkReply* reply = reply_;
    if (!reply) return;
    reply->deleteLater();
    if (overLong_) {
        Event_PageReceived(body_, false);
        return;
    }
    if (reply->bytesAvailable() > 0) {
        body_ += reply->read(VerCheckMng::kMaxReplyBytes + 1 - body_.size());
        if (body_.size() > VerCheckMng::kMaxReplyBytes) {
            body_.truncate(VerCheckMng::kMaxReplyBytes);
            Event_PageReceived(body_, false);
            return;
        }
    }
    const QNetworkReply::NetworkError error = reply->error();
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // A server's page of any status is its answer; a time-out, a transfer
    // that never reached a server, or a redirect that was not followed is a
    // request error. Where the page came from is checked once more.
    const bool fromServerSet = VerCheckMng::UsableAddress(reply->url().toString()).isValid();
    if (answered && fromServerSet && error != QNetworkReply::OperationCanceledError &&
        error != QNetworkReply::TimeoutError && error != QNetworkReply::InsecureRedirectError)
        Event_PageReceived(body_, true);
    else
        Event_Error(int(error == QNetworkReply::NoError ? QNetworkReply::UnknownNetworkError : error));
}

WinVerCheckChecking* AppVerCheckerSockert::CheckingWindow() const { return checkingWindow_; }

void AppVerCheckerSockert::Event_Error(int code) { OnResp(true, QString::number(code), true); }

void AppVerCheckerSockert::Event_PageReceived(const QByteArray& body, bool whole) {
    OnResp(false, QString::fromUtf8(body), whole);
}

void AppVerCheckerSockert::OnResp(bool error, const QString& content, bool whole) {
    AppVerChecker* checker = parentChecker_;
    if (!checker) return;
    parentChecker_ = nullptr;
    checker->_SetResponse(error, content, whole);
    if (checkingWindow_) checkingWindow_->close();
    // Nobody took the checker in its outcome: it goes, and this request with it.
    if (!checker->parent()) checker->deleteLater();
}

} // namespace kavio
