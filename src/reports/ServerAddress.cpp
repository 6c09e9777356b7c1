/*
 * Decides which address a request goes to and whether it may be used. Configured picks the stored
 * preference or else the build's default, Check sorts the result into a Problem through Usable,
 * and ProblemText turns that into the message for the user. Everything is read afresh on each
 * call, so a changed preference applies at once.
 */
#include "reports/ServerAddress.h"

#include "core/prefs/AppPref.h"
#include "core/util/AppVersion.h"
#include "messages/MC.h"
#include "reports/VerCheckMng.h"

#include <QtNetwork/QHostAddress>

namespace kavio::ServerAddress {

namespace {

struct ServiceData {
    const char* key;  // the preference key
    const char* path; // the path on the build's server
};

ServiceData DataOf(Service service) {
    if (service == Service::Reports) return {"KavioSystemReport:Address", "/cgi/report.cgi"};
    return {VerCheckMng::kServerAddressKey, "/cgi/ver_kavio/vercheck.cgi"};
}

} // namespace

QString Key(Service service) { return QString::fromLatin1(DataOf(service).key); }

QString Stored(Service service) { return AppPref::AppPref_GetPref(Key(service)).trimmed(); }

void SetStored(Service service, const QString& address) { AppPref::AppPref_SetPref(Key(service), address.trimmed()); }

QString BuildDefault(Service service) {
    const QString host = AppVersion::MakerServer();
    if (host.isEmpty()) return {};
    return QStringLiteral("https://") + host + QString::fromLatin1(DataOf(service).path);
}

QString Configured(Service service) {
    const QString stored = Stored(service);
    return stored.isEmpty() ? BuildDefault(service) : stored;
}

QUrl Usable(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    // Addresses carrying a user name or password are refused along with malformed ones.
    if (address.isEmpty() || !url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return {};
    if (url.scheme() == QLatin1String("https")) return url;
    if (url.scheme() != QLatin1String("http")) return {};
    // Plain http only to a server on this machine (a test server).
    if (url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback()) return url;
    return {};
}

Problem Check(const QString& address) {
    if (address.trimmed().isEmpty()) return Problem::NotSet;
    return Usable(address).isValid() ? Problem::None : Problem::NotUsable;
}

QString ProblemText(Service service) {
    const QString address = Configured(service);
    const Problem problem = Check(address);
    if (problem == Problem::None) return {};
    const bool reports = service == Service::Reports;
    QString headline;
    // Only the unusable case quotes the address, since in the other there is none to show.
    if (problem == Problem::NotSet)
        headline = reports ? MC::Msg_Report_NoServer() : MC::Msg_VerCheck_NoServer();
    else
        headline = MC::FillMsg(reports ? MC::Msg_Report_ServerUnusable() : MC::Msg_VerCheck_ServerUnusable(), address);
    const QString field = reports ? MC::ReportServer() : MC::VerCheckServer();
    return headline + QStringLiteral("\r\r") + MC::FillMsg(MC::Msg_Server_WhereToSet(), MC::OptionalSetting(), field);
}

} // namespace kavio::ServerAddress
