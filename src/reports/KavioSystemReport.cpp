/*
 * Turns an exception or a user's comment into one plain text and uploads it, keeping the shared
 * state in a single function-local object. SendErrReport and SendCommentReport both go through
 * StartUpload, which checks the configured address, replaces the held socket, hands it its outcome
 * texts and callback, and starts it. InitSystemReport has to run before the send setting reflects
 * the preferences, and SaveSystemRepoert writes that setting back. InstallHooks connects the
 * report window and the wait for its upload to ErrMng.
 */
#include "reports/KavioSystemReport.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/errors/ModMessage.h"
#include "core/prefs/AppPref.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/util/AppVersion.h"
#include "core/util/MacSysInfoMng.h"
#include "messages/MC.h"
#include "reports/AppReportSocket.h"
#include "reports/ServerAddress.h"
#include "reports/WinAppErrReport.h"
#include "reports/WinCommentReport.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <utility>

namespace kavio::KavioSystemReport {

namespace {

const QString kReportKey = QStringLiteral("KavioSystemReport");
const QString kReportSendKey = QStringLiteral("ShouldSendErrAsDefault");
const QString kReportTimeoutKey = QStringLiteral("KavioSystemReport:TimeoutSeconds");
const QChar kCR(13);

// shouldSend is false only until InitSystemReport runs. soc shares ownership of the latest upload,
// which keeps the socket alive after the call that started it has returned.
struct ReportState {
    bool shouldSend = false;
    std::shared_ptr<AppReportSocket> soc;
};

// Built on first use, so it does not depend on the order in which static objects of other sources
// are initialised.
ReportState& TheReportState() {
    static ReportState state;
    return state;
}

QString HomePage() {
    return AppPref::AppPref_GetPref(QStringLiteral("App:HelpWebAddress")).trimmed();
}

// A failure text, followed by where to write instead when a home page is
// set; without one that sentence is left out.
QString FailureText(const QString& failed, const QString& contact) {
    const QString home = HomePage();
    if (home.isEmpty()) return failed;
    return failed + kCR + MC::FillMsg(contact, home);
}

bool StartUpload(const QString& type, const QString& title, const QString& message, const QString& onSuccess,
                 const QString& onErr, std::function<void(bool)> finished) {
    // No usable server: say so at once, and nothing leaves the machine.
    if (const QString problem = ServerAddress::ProblemText(ServerAddress::Service::Reports); !problem.isEmpty()) {
        // The box is shown before the false answer, and finished is not called on this path, so a
        // caller must handle the return value as well as the callback.
        ModMessage::Msg_ShowMessage(problem, QString(), MC::OK(), QString(), 0);
        return false;
    }
    // Released from the event loop: an outcome box may still be open on it
    // when the next report replaces it.
    std::shared_ptr<AppReportSocket> socket(
        new AppReportSocket(ReportAddress(), QStringLiteral("kavio"), type, title, message),
        [](AppReportSocket* s) { s->deleteLater(); });
    // Storing the new socket drops this state's hold on the previous one. A caller that still has
    // a copy from Soc() keeps that older upload alive until it lets go.
    TheReportState().soc = socket;
    // The texts, the callback and the time limit are all in place before SendReport, so that the
    // upload has them from its start.
    socket->msgOnSuccess = onSuccess;
    socket->msgOnErr = onErr;
    socket->onFinished = std::move(finished);
    socket->SetTimeoutMs(TimeoutMs());
    return socket->SendReport();
}

// The exception report of e, with the causes of ours nested after it.
void AppendReport(QString& out, const std::exception& e, int depth) {
    // Each level adds type, message and "StackTrace:" on lines of their own. The stack itself
    // follows only for a RuntimeException; for other exceptions the heading stands with nothing
    // under it.
    out += ErrMng::FullTypeName(e) + kCR + ErrMng::MessageOf(e) + kCR + QStringLiteral("StackTrace:") + kCR;
    if (const auto* runtime = dynamic_cast<const RuntimeException*>(&e)) out += runtime->Stack().join(kCR);
    // Only a KavioException can carry a cause. The identity test stops an exception that names
    // itself, and the depth limit bounds longer loops: levels 0 to 32 give at most 33 blocks.
    const auto* ours = dynamic_cast<const ErrMng::KavioException*>(&e);
    // A chain that loops back on itself ends where it would repeat.
    if (!ours || !ours->Cause() || ours->Cause() == &e || depth >= 32) return;
    out += kCR + QStringLiteral("is caused ...") + kCR;
    AppendReport(out, *ours->Cause(), depth + 1);
}

} // namespace

bool ShouldSendErrAsDefault() { return TheReportState().shouldSend; }
void SetShouldSendErrAsDefault(bool value) { TheReportState().shouldSend = value; }
std::shared_ptr<AppReportSocket> Soc() { return TheReportState().soc; }

void InitSystemReport() {
    DictionaryRef dict = AppPref::AppPref_GetDict(kReportKey);
    if (!dict || !DictionaryServices::CheckSignedDict(dict, kReportKey)) {
        // A missing dictionary, or one that fails the check, is replaced by a fresh one with
        // sending switched on. It is used here only to set the state; nothing is stored until
        // SaveSystemRepoert.
        dict = DictionaryServices::CreateSignedDict(kReportKey);
        dict->SetValue(Variant(kReportSendKey), Variant(true));
    }
    // A dictionary that passes the check but lacks the entry leaves the current setting as it was.
    if (dict->HasKey(Variant(kReportSendKey))) TheReportState().shouldSend = dict->Value(Variant(kReportSendKey)).BooleanValue();
}

void SaveSystemRepoert(bool writeNow) {
    // Built anew each time, so entries other than the send setting are not carried over from the
    // stored dictionary.
    const DictionaryRef dict = DictionaryServices::CreateSignedDict(kReportKey);
    dict->SetValue(Variant(kReportSendKey), Variant(TheReportState().shouldSend));
    AppPref::AppPref_SetDict(kReportKey, dict);
    // With writeNow false the caller has to call SaveAppPref itself, as the about window does
    // right after this.
    if (writeNow) AppPref::SaveAppPref();
}

QString GetAppInfo() {
    return QStringLiteral("Version      : ") + AppVersion::ShortVersion() + kCR + QStringLiteral("LongVersion  : ") +
           AppVersion::LongVersion() + kCR + QStringLiteral("OSVersion    : ") + MacSysInfoMng::MacSys_GetSysVersion();
}

QString GetExceptionReport(const std::exception& e) {
    QString out;
    AppendReport(out, e, 0);
    return out;
}

QString ReportText(const std::exception& e) {
    return QStringLiteral("AppInfo:") + kCR + GetAppInfo() + kCR + kCR + QStringLiteral("ExcptionReport:") + kCR +
           GetExceptionReport(e);
}

QString ErrorReportMessage(const QString& comment, const QString& reply, const QString& report) {
    return QStringLiteral("*Comment:") + kCR + comment + kCR + QStringLiteral("*Reply:") + kCR + reply + kCR +
           QStringLiteral("*Report:") + kCR + report;
}

// The sections stand in the opposite order to ErrorReportMessage, with no reply section and a
// closing CR after the comment.
QString CommentMessage(const QString& appInfo, const QString& comment) {
    return QStringLiteral("*Report:") + kCR + appInfo + kCR + QStringLiteral("*Comment:") + kCR + comment + kCR;
}

QString ReportAddress() { return ServerAddress::Configured(ServerAddress::Service::Reports); }

// Applies the same Check to the same configured address as ProblemText does in StartUpload, so the
// two agree as long as the preference is unchanged.
bool CanSend() { return ServerAddress::CheckConfigured(ServerAddress::Service::Reports) == ServerAddress::Problem::None; }

int TimeoutMs() {
    bool ok = false;
    const int seconds = AppPref::AppPref_GetPref(kReportTimeoutKey).trimmed().toInt(&ok);
    // The preference is in seconds, the result in milliseconds: "45" gives 45000. Empty text, text
    // that is no number, zero and negative values all give 30000. It is read for each upload, so a
    // change applies to the next one.
    return ok && seconds > 0 ? seconds * 1000 : 30000;
}

bool SendErrReport(const QString& message, std::function<void(bool sent)> finished) {
    // The failure text is put together now, so it names the home page set when the upload starts,
    // even if the preference changes before the upload ends.
    return StartUpload(QStringLiteral("report"), QStringLiteral("ExceptionReport from Kavio"), message,
                       MC::Msg_Report_ErrSent(), FailureText(MC::Msg_Report_ErrSendFailed(), MC::Msg_Report_ErrContact()),
                       std::move(finished));
}

bool SendCommentReport(const QString& message, std::function<void(bool sent)> finished) {
    return StartUpload(QStringLiteral("comment"), QStringLiteral("Message from Kavio"), message,
                       MC::Msg_Report_CommentSent(),
                       FailureText(MC::Msg_Report_CommentSendFailed(), MC::Msg_Report_CommentContact()),
                       std::move(finished));
}

bool OpenExceptionWindow(const RuntimeException& e) {
    // Holding the earlier upload lets the comparison below tell whether this window started a new
    // one. The reference also keeps the old object alive, so a new socket cannot appear at the
    // same address and look like the old one.
    const auto before = Soc();
    WinAppErrReport window;
    window.SetReport(ReportText(e));
    window.exec();
    const bool quit = window.GetShouldQuit();
    // Quitting: the upload this window started ends without a box.
    if (quit && Soc() && Soc() != before) Soc()->SetQuiet(true);
    return quit;
}

void OpenCommentWindow() {
    WinCommentReport window;
    window.exec();
}

void WaitForUpload(int ms) {
    // This copy keeps the socket alive while the loop runs, even if an event handled there starts
    // another report and replaces the shared one.
    const auto socket = Soc();
    if (!MainThreadCallbackExecutor::IsMainThread()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    if (!socket || socket->IsFinished()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    // The event loop runs, so that the request goes out and ends.
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    // Captures by reference are sound here because exec returns before any of these locals goes
    // out of scope. Completion is polled, so the wait needs no signal or callback from the socket
    // and leaves its onFinished untouched.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (socket->IsFinished() || clock.elapsed() >= ms) loop.quit();
    });
    // Both conditions are looked at about every 10 ms, so the wait can run slightly past ms.
    poll.start(10);
    loop.exec();
}

void InstallHooks() {
    ErrMng::SetExceptionWindow([](const RuntimeException& e) { return OpenExceptionWindow(e); });
    ErrMng::SetSleepHook([](int ms) { WaitForUpload(ms); });
}

} // namespace kavio::KavioSystemReport
