#include "core/errors/ErrMng.h"

#include "core/errors/LogMng.h"

#include <syslog.h>

namespace kavio::ErrMng {

namespace {
QString ExceptionText(const std::exception& e) {
    if (const auto* re = dynamic_cast<const RuntimeException*>(&e)) {
        return QStringLiteral("Exception:") + re->FullTypeName() + QLatin1Char(';') + re->Message();
    }
    return QStringLiteral("Exception:std::exception;") + QString::fromLocal8Bit(e.what());
}
} // namespace

void LogError(const QString& sender, const QString& message) {
    const QByteArray line = (QStringLiteral("[err] sender=") + sender + QStringLiteral(",msg=") + message).toUtf8();
    syslog(LOG_INFO, "%s", line.constData());
    LogMng::AddErrorToLog(sender, message);
}

void LogError(const QString& sender, const std::exception& e) { LogError(sender, ExceptionText(e)); }

void Error(const QString& message) {
    const QByteArray line = (QStringLiteral("[err] msg=") + message).toUtf8();
    syslog(LOG_ERR, "%s", line.constData());
}

void Error(const std::exception& e) { Error(ExceptionText(e)); }

} // namespace kavio::ErrMng
