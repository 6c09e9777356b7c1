/*
 * Sends one form POST and turns its result into a callback and an optional message box. SendReport
 * either refuses the address or starts the request; both paths end later in Event_PageReceived or
 * Event_Error, which call Finish before Show. An object that has been used once refuses to send
 * again, so a retry needs a new one.
 */
#include "reports/AppReportSocket.h"

#include "core/errors/ModMessage.h"
#include "core/errors/Prompter.h"
#include "messages/MC.h"
#include "reports/ServerAddress.h"

#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <utility>

namespace kavio {

AppReportSocket::AppReportSocket(QString url, QString app, QString type, QString title, QString message)
    : url_(std::move(url)), app_(std::move(app)), type_(std::move(type)), title_(std::move(title)),
      msg_(std::move(message)) {}

AppReportSocket::~AppReportSocket() {
    if (reply_) reply_->abort();
}

QByteArray AppReportSocket::FormBody() const {
    // The array order is the order on the wire. A title of "a b&c" goes out as title=a%20b%26c, so
    // a value cannot spill into another field.
    const std::pair<const char*, const QString*> fields[] = {
        {"app", &app_}, {"type", &type_}, {"title", &title_}, {"msg", &msg_}};
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty()) body += '&';
        // Everything but the unreserved characters is escaped: "+", "&",
        // "=", line ends and every non-ASCII byte arrive as they were.
        body += QByteArray(name) + '=' + value->toUtf8().toPercentEncoding();
    }
    return body;
}

bool AppReportSocket::IsAllowedAddress(const QString& url) { return ServerAddress::Usable(url).isValid(); }

bool AppReportSocket::SendReport() {
    if (isPosted_ || finished_) return false;
    // Set before the address check, so a refused address uses up the object too; IsSent still
    // answers false, as isCompleted_ stays unset on that path.
    isPosted_ = true;
    if (!IsAllowedAddress(url_)) {
        // Reported as the network's failures are: later, from the loop.
        QTimer::singleShot(0, this, [this] { Event_Error(); });
        return false;
    }
    network_ = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(url_)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Delivered to the server set or not at all: a redirect to another
    // host, port or scheme ends the request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // Qt measures this as time without data moving, not as total duration. SetTimeoutMs has no
    // effect on the request after this point.
    request.setTransferTimeout(timeoutMs_);
    reply_ = network_->post(request, FormBody());
    connect(reply_, &QNetworkReply::finished, this, [this] {
        QNetworkReply* reply = reply_;
        if (!reply) return;
        // Without an HTTP response the attribute is empty and toInt gives 0, which fails the 2xx
        // test below.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300 &&
                        IsAllowedAddress(reply->url().toString());
        // The reply is still emitting finished here, so it must not be deleted directly.
        reply->deleteLater();
        reply_.clear();
        ok ? Event_PageReceived() : Event_Error();
    });
    return true;
}

void AppReportSocket::Event_PageReceived() {
    // Must come before Finish, which passes this flag to the callback.
    isCompleted_ = true;
    Finish();
    Show(msgOnSuccess);
}

void AppReportSocket::Event_Error() {
    Finish();
    Show(msgOnErr);
}

// The callers go on to Show, which reads members, so onFinished must not delete this object
// directly.
void AppReportSocket::Finish() {
    finished_ = true;
    // Once only, and not again from within the call.
    if (const auto finished = std::exchange(onFinished, nullptr)) finished(isCompleted_);
}

void AppReportSocket::Show(const QString& text) const {
    if (text.isEmpty() || quiet_) return;
    MessageRequest request;
    request.message = text;
    request.action = MC::OK();
    if (const auto prompter = ModMessage::CurrentPrompter()) prompter->ShowMessage(request);
}

} // namespace kavio
