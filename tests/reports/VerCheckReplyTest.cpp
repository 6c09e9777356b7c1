/*
 * Tests replies in two stages: first the text functions that read, compare and display them, then
 * a checker that takes one in. The first tests pass plain strings to the functions, with no
 * network. The fixture tests start a check that is not interactive and hand a page to its socket
 * themselves, before the event loop can bring the request's own failure. The checker's status then
 * tells the story: 2 while it is asking, 3 after a usable reply, 4 after a failed one, and the
 * first outcome is the one that counts.
 */
#include "reports/AppVerChecker.h"
#include "reports/AppVerCheckerSockert.h"

#include "VerCheckFixture.h"

using namespace kavio;
namespace R = kavio::VerCheckReply;

namespace {

// One reply and what must be read from it. Rows that are not valid expect all three strings empty,
// so a parser that leaves a half-read "ver" behind fails as well.
struct ReplyCase {
    const char* label;
    const char* reply;
    bool valid;
    const char* ver;
    const char* url;
    const char* msg;
};

TEST(VerCheckReplyTest, ReadsRepliesByTheProtocol) {
    // Message lines are joined by "\r" with none at the end, and a second block adds to the first
    // (a, then b, gives "a\rb"), whereas a repeated "!ver" or "!url" replaces the earlier one.
    // Blanks around a value are trimmed, but a line with a blank before its "!" is not a key, and
    // message lines keep their indent.
    const ReplyCase cases[] = {
        {"message block", "!ver=507\n!url=https://d.example/\n!msg:\nline one\nline two\n!end\n", true, "507",
         "https://d.example/", "line one\rline two"},
        {"open block", "!ver=507\n!url=https://d.example/\n!msg:\nline one\n", false, "", "", ""},
        {"no message", "!ver=507\n!url=https://d.example/", true, "507", "https://d.example/", ""},
        {"CR LF and blanks", "!ver = 507 \r\n!url =  https://d.example/\r\n!msg:\r\n  indented\r\n!END\r\n", true, "507",
         "https://d.example/", "  indented"},
        {"capital keys", "!VER=510\n!Url=https://d.example/\n", true, "510", "https://d.example/", ""},
        {"blank before key", " !ver=507\n!url=https://d.example/\n", false, "", "", ""},
        {"ver without =", "!ver\n!url=https://d.example/\n", false, "", "", ""},
        {"url without =", "!ver=507\n!url\n", false, "", "", ""},
        {"no url", "!ver=507\n", false, "", "", ""},
        {"later lines win", "!ver=506\n!ver=508\n!url=https://a.example/\n!url=https://b.example/\n", true, "508",
         "https://b.example/", ""},
        {"two blocks", "!ver=507\n!url=https://d.example/\n!msg:\na\n!end\nother=1\n!msg:\nb\n!end\n", true, "507",
         "https://d.example/", "a\rb"},
        {"query kept whole", "!ver=507\n!url=https://d.example/get?os=linux&v=2\n", true, "507",
         "https://d.example/get?os=linux&v=2", ""},
        {"an error page", "<html><body>500 Internal Server Error</body></html>", false, "", "", ""},
        {"empty", "", false, "", "", ""},
    };
    for (const ReplyCase& c : cases) {
        const R::Parsed p = R::Parse(QString::fromUtf8(c.reply));
        EXPECT_EQ(p.valid, c.valid) << c.label;
        EXPECT_EQ(p.ver, QString::fromUtf8(c.ver)) << c.label;
        EXPECT_EQ(p.url, QString::fromUtf8(c.url)) << c.label;
        EXPECT_EQ(p.msg, QString::fromUtf8(c.msg)) << c.label;
    }
}

TEST(VerCheckReplyTest, CodesCompareByValueAndDisplayWithPoints) {
    EXPECT_EQ(R::CodeValue("0507"), R::CodeValue("507"));
    EXPECT_EQ(R::CodeValue("507"), 507);
    // Digits are read up to the first other character: "5a7" stops after 5, and "x507" stops
    // before it has any, which gives 0 just as an empty code does.
    EXPECT_EQ(R::CodeValue("5a7"), 5);
    EXPECT_EQ(R::CodeValue("x507"), 0);
    EXPECT_EQ(R::CodeValue(""), 0);
    // Absurdly long codes do not overflow into small or negative numbers.
    EXPECT_GT(R::CodeValue(QString(400, QLatin1Char('9'))), R::CodeValue("9999"));

    // Only values of three or four digits get points: the last two digits become parts of their
    // own and the rest leads, so 1012 is 10.1.2. Leading zeros go first, which makes "0507" a
    // three-digit 5.0.7; codes with more or fewer digits come back unchanged.
    const std::pair<const char*, const char*> display[] = {
        {"507", "5.0.7"}, {"0507", "5.0.7"}, {"1012", "10.1.2"}, {"10123", "10123"}, {"51", "51"}, {"", ""}};
    for (const auto& [code, shown] : display) EXPECT_EQ(R::DisplayForm(code), QString::fromLatin1(shown)) << code;
}

TEST(VerCheckReplyTest, QuotedTextDropsControlsAndIsCut) {
    // Only the escape character itself is dropped; the "[2J" after it is ordinary text and stays.
    EXPECT_EQ(R::Printable(QStringLiteral("a\rb\x1b[2Jc\td"), 200), QStringLiteral("ab[2Jcd"));
    const QString cut = R::Printable(QString(500, QLatin1Char('x')), 200);
    // 200 characters are kept and the ellipsis is added to them, so the result is one longer than
    // the limit.
    EXPECT_EQ(cut.size(), 201);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
}

class VerCheckCheckerTest : public test::VerCheckFixture {};

// Running version 5.0.6: an offered code is an update when it is newer.
TEST_F(VerCheckCheckerTest, AnswersFromAValidReplyAndTakesOneOutcome) {
    EXPECT_EQ(AppVerChecker::AppVerCode(), "506");
    EXPECT_EQ(AppVerChecker::GetAppVer(), "0506");
    struct Offer {
        const char* code;
        bool update;
    } offers[] = {{"506", false}, {"0506", false}, {"505", false}, {"510", true}, {"0507", true}};
    for (const Offer& o : offers) {
        // No address: the request fails on the event loop, after the page
        // delivered here.
        SetAddress(QStringLiteral("ftp://127.0.0.1/"));
        // With both arguments false no window takes hold of the checker, not even for the newer
        // 510, which is why each round can wait for it to go. The QPointer turns null at that
        // moment, where a plain pointer would dangle.
        QPointer<AppVerChecker> checker = VerCheckMng::CheckNow(false, false);
        int completes = 0;
        QObject::connect(checker, &AppVerChecker::Complete, [&completes] { ++completes; });
        // No event loop has run since CheckNow, so the request has not failed yet and the page
        // below comes first.
        EXPECT_EQ(checker->GetStatus(), 2);
        EXPECT_FALSE(checker->HasUpdate(QString()));
        checker->CheckSocket()->Event_PageReceived(
            QByteArray("!ver=") + o.code + "\n!url=https://d.example/\n!msg:\nhi\n!end\n", true);
        ASSERT_TRUE(checker) << o.code;
        EXPECT_EQ(checker->GetStatus(), 3) << o.code;
        EXPECT_EQ(checker->HasUpdate(QString()), o.update) << o.code;
        // The code comes back as it was sent: "0507" keeps its zero although it is compared as
        // 507.
        EXPECT_EQ(checker->GetLastVer(false), QString::fromLatin1(o.code));
        EXPECT_EQ(checker->GetUpdateMessage(), "hi");
        // The queued request error is a second outcome: dropped.
        checker->CheckSocket()->Event_Error(99);
        EXPECT_EQ(completes, 1) << o.code;
        EXPECT_EQ(checker->GetStatus(), 3);
        // Nobody holds the checker: it goes.
        EXPECT_TRUE(WaitGone(checker.data()));
    }
    EXPECT_TRUE(prompter->Messages().empty());
}

TEST_F(VerCheckCheckerTest, ATruncatedReplyIsInvalidWhateverItHolds) {
    SetAddress(QString());
    QPointer<AppVerChecker> checker = VerCheckMng::CheckNow(false, false);
    // The text alone would be a valid offer of 510, newer than 506; the false, for a page that did
    // not arrive whole, is what makes it fail.
    checker->CheckSocket()->Event_PageReceived("!ver=510\n!url=https://d.example/\n", false);
    EXPECT_EQ(checker->GetStatus(), 4);
    EXPECT_FALSE(checker->HasUpdate(QString()));
    // Settings were not loaded here, so the date is unset rather than 0.0, and a failed check must
    // leave it so.
    EXPECT_FALSE(VerCheckMng::LastCheckDate().has_value());
}

} // namespace
