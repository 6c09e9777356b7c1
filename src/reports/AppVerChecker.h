// AppVerChecker: one version check. Its constructor sends the request at once
// (AppVerCheckerSockert, an HTTP GET of "<address>?ver=<code>"); when the
// reply or an error arrives it records the outcome, raises Complete once and,
// when the reply was valid, records the time of the check
// (VerCheckMng::SetCheckedDate). Afterwards it answers the status, whether
// an update exists, the newest version, the download page and the message.
//
// The reply is outside input: at most VerCheckMng::kMaxReplyBytes are read
// and it is only ever shown as plain text; a reply that is not valid fails
// the check and changes no setting.
//
// Reply format: lines split at LF, trailing white space (CR included) cut.
// Outside a message block "key=value" (key: before the first "=", trailing
// blanks cut, letter case ignored; value: all after the first "=", leading
// blanks cut): "!ver" the newest version's code, "!url" the download page,
// other keys ignored; a "!ver" or "!url" line without "=" makes the reply
// invalid. The line "!msg:" opens a message block whose lines (leading
// blanks kept) run to a line "!end". Valid when code and address are set and
// no block is open.
//
// AppVerCheckerUI shows the outcome (update window, "no update", the box
// that no server is set, or the error box) when Complete is raised.
//
// Lifetime: the checker is a parentless QObject owned by its own request
// while that runs; once the outcome was handled it deletes itself (later, on
// the event loop) unless something took it as its child (the update window
// does). Main thread only. Nothing here catches what a Complete handler
// raises.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <cstdint>

namespace kavio {

class AppVerCheckerSockert;

// The pure rules of the protocol, for the checker and its tests.
namespace VerCheckReply {

struct Parsed {
    bool valid = false;
    QString ver;
    QString url;
    QString msg; // lines joined by CR
};
Parsed Parse(const QString& reply);
// The numeric value of a code: its leading decimal digits, 0 without any
// (capped far above any real version).
int64_t CodeValue(const QString& code);
// "507" -> "5.0.7", "0507" -> "5.0.7", "1012" -> "10.1.2", else unchanged.
QString DisplayForm(const QString& code);
// A text for a message box: control characters dropped, at most `limit`
// characters (cut ones end in "…").
QString Printable(const QString& text, int limit);

} // namespace VerCheckReply

class AppVerChecker : public QObject {
    Q_OBJECT
public:
    // Sends the request (to VerCheckMng::ServerAddress); interactive shows
    // the progress window while it runs. Without a usable address nothing
    // is sent and no progress window shows: the check fails from the event
    // loop, with ServerProblem set.
    explicit AppVerChecker(bool interactive);
    ~AppVerChecker() override;

    // 2 running, 3 answered with a valid reply, 4 failed.
    int GetStatus() const;
    // True when the reply's code is newer than `base` (empty: the running
    // version).
    bool HasUpdate(const QString& base) const;
    QString GetUpdateUrl() const { return respUrl_; }
    QString GetUpdateMessage() const { return respMsg_; }
    // The reply's code as received, or its display form.
    QString GetLastVer(bool display) const;

    bool ShowCheckingUI() const { return showCheckingUI_; }
    bool RespIsErr() const { return respIsErr_; }
    bool IsComplete() const { return isComplete_; }
    // The reply text, or after a request error the client's error code.
    QString RespContent() const { return respContent_; }
    AppVerCheckerSockert* CheckSocket() const { return socket_; }
    // Why no request could be sent (no server set, or one that may not be
    // used, and where to set it); empty when the address was usable.
    QString ServerProblem() const { return serverProblem_; }

    // Records an outcome; called by the socket, once. whole false: the reply
    // was cut off at the size limit, and so is not valid.
    void _SetResponse(bool error, const QString& content, bool whole = true);
    // The running version's code for comparisons ("0506" for 5.0.6).
    static QString GetAppVer();
    // The running version's code as sent ("506").
    static QString AppVerCode();

Q_SIGNALS:
    void Complete();

protected:
    // The subclass's handler of Complete, run before the signal's receivers.
    virtual void Event_Complete() {}

private:
    AppVerCheckerSockert* socket_ = nullptr;
    QString serverProblem_;
    bool respIsErr_ = false;
    bool isComplete_ = false;
    QString respContent_;
    QString respVer_;
    QString respUrl_;
    QString respMsg_;
    bool showCheckingUI_ = false;
};

// A check whose outcome is shown: the update window when a newer version
// that is not ignored was found; else, for an interactive check only, the
// "no update" box or the error box.
class AppVerCheckerUI : public AppVerChecker {
    Q_OBJECT
public:
    using AppVerChecker::AppVerChecker;

protected:
    void Event_Complete() override;
};

} // namespace kavio
