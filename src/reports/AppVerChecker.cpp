/*
 * Reads a version server's text reply, compares its code with the running version and shows the
 * result. The AppVerChecker constructor creates the socket that sends the request; the socket
 * later calls _SetResponse, which parses and stores the reply, marks the check complete, and then
 * runs Event_Complete followed by the Complete signal. The getters answer from those stored
 * fields, and AppVerCheckerUI uses them to choose between the update window, a box or silence.
 */
#include "reports/AppVerChecker.h"

#include "core/errors/ModMessage.h"
#include "core/errors/Prompter.h"
#include "messages/MC.h"
#include "reports/AppVerCheckerSockert.h"
#include "reports/ServerAddress.h"
#include "reports/VerCheckMng.h"
#include "reports/WinVerCheckResp.h"

#include <QtCore/QStringList>
#include <algorithm>

namespace kavio {

namespace {

// A line with its trailing white space (CR included) removed.
QString VerCheckChopTrailing(const QString& line) {
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace()) --end;
    return line.left(end);
}

QString VerCheckChopLeading(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace()) ++start;
    return text.mid(start);
}

// How much of a reply the error box quotes.
constexpr int kVerCheckQuotedChars = 200;

void VerCheckShowBox(const QString& text) {
    MessageRequest request;
    request.message = text;
    request.action = MC::OK();
    if (const auto prompter = ModMessage::CurrentPrompter()) prompter->ShowMessage(request);
}

} // namespace

namespace VerCheckReply {

// Values gather in locals and reach the result only at the end, so a failed parse returns empty
// fields with valid false. When a key is repeated, the last value wins. "!ver=0507", "!url=p?a=1",
// "!msg:", "Hi", "!end" gives ver "0507", url "p?a=1" and msg "Hi".
Parsed Parse(const QString& reply) {
    Parsed out;
    QString ver;
    QString url;
    QStringList message;
    bool inBlock = false;
    for (const QString& raw : reply.split(QLatin1Char('\n'))) {
        const QString line = VerCheckChopTrailing(raw);
        // Inside a block even a "!ver=" line or an empty line is message text. A second block adds
        // to the same message.
        if (inBlock) {
            if (line.compare(QLatin1String("!end"), Qt::CaseInsensitive) == 0)
                inBlock = false;
            else
                message << line;
            continue;
        }
        if (line.isEmpty()) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = VerCheckChopTrailing(eq < 0 ? line : line.left(eq));
        const bool isVer = key.compare(QLatin1String("!ver"), Qt::CaseInsensitive) == 0;
        const bool isUrl = key.compare(QLatin1String("!url"), Qt::CaseInsensitive) == 0;
        if (key.compare(QLatin1String("!msg:"), Qt::CaseInsensitive) == 0) {
            inBlock = true;
            continue;
        }
        if (!isVer && !isUrl) continue;
        if (eq < 0) return out; // a version or address line without a value
        // The whole rest of the line: a download address may carry a query.
        const QString value = VerCheckChopLeading(line.mid(eq + 1));
        (isVer ? ver : url) = value;
    }
    // A block still open here means its "!end" never came, so the reply may have been cut short.
    if (ver.isEmpty() || url.isEmpty() || inBlock) return out;
    out.valid = true;
    out.ver = ver;
    out.url = url;
    out.msg = message.join(QLatin1Char('\r'));
    return out;
}

int64_t CodeValue(const QString& code) {
    // The cap is applied at every digit: ten times 2^53 plus 9 still fits in int64_t, so no length
    // of input overflows. Two codes beyond the cap compare as equal.
    constexpr int64_t kCap = int64_t(1) << 53;
    int64_t value = 0;
    for (const QChar c : code) {
        // Leading zeros add nothing, so "0507" and "507" both give 507; "50a7" stops at 50.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        value = std::min(kCap, value * 10 + (c.unicode() - '0'));
    }
    return value;
}

QString DisplayForm(const QString& code) {
    const QString dot = QStringLiteral(".");
    // Only the length and a leading zero choose the form; the characters are not checked to be
    // digits.
    if (code.size() == 3) return code.mid(0, 1) + dot + code.mid(1, 1) + dot + code.mid(2, 1);
    if (code.size() == 4) {
        if (code.at(0) == QLatin1Char('0')) return code.mid(1, 1) + dot + code.mid(2, 1) + dot + code.mid(3, 1);
        return code.mid(0, 2) + dot + code.mid(2, 1) + dot + code.mid(3, 1);
    }
    return code;
}

QString Printable(const QString& text, int limit) {
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), limit));
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) continue;
        if (c.isLowSurrogate() && out.isEmpty()) continue;
        // Tested before appending, so the ellipsis appears only when a printable character is
        // really left out. With limit 2, "ab" stays "ab" and "abc" becomes "ab…", one longer than
        // the limit.
        if (out.size() >= limit) {
            // Never end on half a surrogate pair.
            if (!out.isEmpty() && out.back().isHighSurrogate()) out.chop(1);
            return out + QChar(0x2026);
        }
        out += c;
    }
    return out;
}

} // namespace VerCheckReply

AppVerChecker::AppVerChecker(bool interactive)
    : serverProblem_(ServerAddress::ProblemText(ServerAddress::Service::VersionCheck)), showCheckingUI_(interactive) {
    // The socket is a child of this object and reports only from the event loop. An outcome during
    // construction would miss the subclass's Event_Complete, which is not yet in place.
    socket_ = new AppVerCheckerSockert(this, VerCheckMng::ServerAddress(), AppVerCode(), interactive);
}

AppVerChecker::~AppVerChecker() = default;

int AppVerChecker::GetStatus() const {
    if (!isComplete_) return 2;
    return respIsErr_ ? 4 : 3;
}

bool AppVerChecker::HasUpdate(const QString& base) const {
    const QString against = base.isEmpty() ? GetAppVer() : base;
    // Before a valid reply respVer_ is empty and counts as 0, so there is no update.
    return VerCheckReply::CodeValue(respVer_) > VerCheckReply::CodeValue(against);
}

QString AppVerChecker::GetLastVer(bool display) const {
    return display ? VerCheckReply::DisplayForm(respVer_) : respVer_;
}

QString AppVerChecker::AppVerCode() {
    const VerCheckMng::AppVersion v = VerCheckMng::RunningVersion();
    // The parts are joined without padding, so comparison and DisplayForm rely on minor and bugFix
    // having one digit each.
    return QString::number(v.major) + QString::number(v.minor) + QString::number(v.bugFix);
}

QString AppVerChecker::GetAppVer() {
    const QString code = AppVerCode();
    return VerCheckMng::RunningVersion().major < 10 ? QStringLiteral("0") + code : code;
}

void AppVerChecker::_SetResponse(bool error, const QString& content, bool whole) {
    respIsErr_ = error;
    respContent_ = content;
    bool valid = false;
    if (!error) {
        // A cut-off reply is not parsed at all, since it could look valid while lacking its end.
        // Its text stays in respContent_ for the error box.
        const VerCheckReply::Parsed parsed = whole ? VerCheckReply::Parse(content) : VerCheckReply::Parsed{};
        valid = parsed.valid;
        if (valid) {
            respVer_ = parsed.ver;
            respUrl_ = parsed.url;
            respMsg_ = parsed.msg;
        } else {
            respIsErr_ = true;
        }
    }
    // Must be set before the handlers run, because GetStatus answers 2 until then.
    isComplete_ = true;
    // The signal is emitted on this object afterwards, so a handler must not delete the checker
    // directly.
    Event_Complete();
    Q_EMIT Complete();
    // Only a valid reply counts as a check: an error page (a proxy's, a
    // captive portal's) must not put off the next automatic check.
    if (valid) VerCheckMng::SetCheckedDate();
}

void AppVerCheckerUI::Event_Complete() {
    const QString ignored = VerCheckMng::IgnoreVer();
    // The reply must beat both the running and the ignored version: with "0508" ignored, "0508" is
    // passed over and "0509" is offered. An interactive check that finds only an ignored version
    // ends in the "no update" box.
    if (GetStatus() == 3 && HasUpdate(QString()) && (ignored.isEmpty() || HasUpdate(ignored))) {
        auto* window = new WinVerCheckResp;
        window->InitWithChecker(this, ShowCheckingUI());
        return;
    }
    if (!ShowCheckingUI()) return;
    // Tested before RespIsErr, because an unusable address also counts as an error but brings no
    // content to quote.
    if (!ServerProblem().isEmpty()) {
        VerCheckShowBox(ServerProblem());
        return;
    }
    if (RespIsErr()) {
        VerCheckShowBox(MC::Msg_VerCheck_Failed() + QStringLiteral("\r\r") +
                        MC::FillMsg(MC::Msg_VerCheck_FailedDetail(),
                                    VerCheckReply::Printable(RespContent(), kVerCheckQuotedChars)));
        return;
    }
    VerCheckShowBox(MC::Msg_VerCheck_NoUpdate());
}

} // namespace kavio
