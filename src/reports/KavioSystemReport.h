// KavioSystemReport: the error report offered after an exception that
// nothing caught, and the user's comment, sent to the maker's web server on
// the user's request. Builds the texts about the program, the system and the
// exception, starts each upload (AppReportSocket) and keeps the one setting:
// whether the boxes that offer to send error reports start ticked.
//
// Stored in the preferences: the dictionary "KavioSystemReport" tagged
// "sig:KavioSystemReport" with "ShouldSendErrAsDefault"; the plain entries
// "KavioSystemReport:Address" (where reports go: a user setting, see
// ServerAddress; by default none) and "KavioSystemReport:TimeoutSeconds"
// (30).
//
// Main thread only.
#pragma once

#include <QtCore/QString>
#include <exception>
#include <functional>
#include <memory>

namespace kavio {

class AppReportSocket;
class RuntimeException;

namespace KavioSystemReport {

bool ShouldSendErrAsDefault();
void SetShouldSendErrAsDefault(bool value);
// The upload started last; nullptr before the first.
std::shared_ptr<AppReportSocket> Soc();

void InitSystemReport();
void SaveSystemRepoert(bool writeNow);

// "Version      : 5.0.6" CR "LongVersion  : ..." CR "OSVersion    : ...".
QString GetAppInfo();
// Type, message, "StackTrace:" and the stack, then each cause nested after
// "is caused ...".
QString GetExceptionReport(const std::exception& e);
// What the error report shows in its report area.
QString ReportText(const std::exception& e);
// The "msg" of an error report and of a comment.
QString ErrorReportMessage(const QString& comment, const QString& reply, const QString& report);
QString CommentMessage(const QString& appInfo, const QString& comment);

// Where reports go, and how long one may take.
QString ReportAddress();
int TimeoutMs();
// True when a usable report server is set.
bool CanSend();

// Start one upload each and return at once; true when it was started.
// Without a usable report server nothing is sent: the box that says so (and
// where to set one) is shown at once, and the answer is false. `finished`,
// when given, is called once the upload has ended (true: the server took
// it), before the box that tells the outcome; always from the event loop,
// never before the call has returned.
bool SendErrReport(const QString& message, std::function<void(bool sent)> finished = {});
bool SendCommentReport(const QString& message, std::function<void(bool sent)> finished = {});

// The error report for e, modal; true when the user chose to quit.
bool OpenExceptionWindow(const RuntimeException& e);
// The comment window, modal.
void OpenCommentWindow();

// Waits up to ms for the running upload while the event loop runs; ends at
// once when none runs. Used as the pause before quitting.
void WaitForUpload(int ms);

// Makes the error report the window of exceptions nothing caught, and the
// pause before quitting after it a wait for its upload.
void InstallHooks();

} // namespace KavioSystemReport
} // namespace kavio
