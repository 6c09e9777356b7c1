// Version checks against a local server: what the user sees for each
// outcome, and what is recorded.
#include "reports/AppVerCheckerSockert.h"

#include "VerCheckFixture.h"
#include "core/util/AppVersion.h"
#include "support/ScopedLanguage.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

using namespace kavio;
namespace VC = kavio::VerCheckMng;

namespace {

// Runs whole checks against the fixture's local server. A test sets the reply, starts a check,
// lets the event loop run until a box or window comes, then looks at the text shown, the stored
// date and the windows left.
class VerCheckServerTest : public test::VerCheckFixture {
protected:
    void SetUp() override {
        VerCheckFixture::SetUp();
        // Loading gives the last check date its default of 0.0, the value the failure tests
        // compare with to see that nothing was recorded.
        VC::LoadSettings();
        // A fixed clock lets a recorded date be compared exactly.
        VC::SetClock([] { return 3789504000.0; });
    }

    // What an interactive check that ends in a box showed.
    struct Boxed {
        // 0 is none of the statuses expected here, so a Complete that did not come shows up as a
        // wrong status.
        int status = 0;
        QString text;
        bool progress = false; // a progress window came while it ran
        QString problem;       // the checker's ServerProblem
    };
    // Runs one interactive check to its end and collects what it showed. Complete is connected
    // only after CheckNow has returned, which works because the outcome comes later, on the event
    // loop.
    Boxed CheckToBox(const char* label) {
        Boxed out;
        // The prompter keeps its messages from case to case, so the new box is found by counting
        // on from here and not by expecting a single one.
        const size_t before = prompter->Messages().size();
        prompter->AnswerMessage(MessageButton::Action);
        QPointer<AppVerChecker> checker = VC::CheckNow(true, true);
        // Read now, before the event loop runs: once the box has been answered, both the progress
        // window and the checker may be gone.
        out.progress = checker->CheckSocket()->CheckingWindow() != nullptr;
        out.problem = checker->ServerProblem();
        // The status is taken inside the signal, while the checker surely exists; after the wait
        // it may have been deleted.
        QObject::connect(checker, &AppVerChecker::Complete, [&out, checker] { out.status = checker->GetStatus(); });
        EXPECT_TRUE(test::WaitUntil([&] { return prompter->Messages().size() == before + 1; })) << label;
        EXPECT_TRUE(WaitDone(checker)) << label;
        // The checks above do not stop the function, so a box that did not come must not lead to
        // back() on an empty list.
        if (prompter->Messages().size() == before + 1) out.text = prompter->Messages().back().message;
        return out;
    }
};

const QString kNoUpdateText = QStringLiteral("利用可能なアップデートはありません。");

TEST_F(VerCheckServerTest, InteractiveUpdateShowsProgressThenTheUpdateWindow) {
    server.Reply(200, test::VerCheckOffer("507"));
    QPointer<AppVerChecker> checker = VC::CheckNow(true, true);
    // A QPointer, because this window is deleted while the test still asks about it.
    QPointer<WinVerCheckChecking> progress = checker->CheckSocket()->CheckingWindow();
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->size(), QSize(393, 77));
    EXPECT_EQ(checker->GetStatus(), 2);

    // The wait runs the event loop, and only there do the request, the reply and the window
    // happen.
    ASSERT_TRUE(test::WaitUntil([&] { return Windows<WinVerCheckResp>().size() == 1; }));
    // Exactly one request, carrying the running version as "506", the form AppVerCode gives, not
    // the "0506" of GetAppVer.
    EXPECT_EQ(server.Targets(), QList<QByteArray>{"/cgi/ver_kavio/vercheck.cgi?ver=506"});
    WinVerCheckResp* window = Windows<WinVerCheckResp>().first();
    EXPECT_EQ(window->STCrVer()->text(), "5.0.6");
    EXPECT_EQ(window->STNewVer()->text(), "5.0.7");
    // The parser joins message lines with "\r"; the text box gives them back with "\n".
    EXPECT_EQ(window->Msg()->toPlainText(), "Faster.\nFixed.");
    // The address's query is kept whole.
    EXPECT_EQ(window->STUrl()->text(), "https://downloads.example/kavio?os=linux&ch=1");
    EXPECT_TRUE(window->PBOpenUrl()->isEnabled());
    // Interactive: centred on the screen, not faded in.
    EXPECT_EQ(window->frameGeometry().topLeft(),
              QPoint((1440 - window->width()) / 2, 23 + (877 - window->height()) / 2));
    EXPECT_TRUE(WaitGone(progress.data()));
    // The window holds the checker; an answered check records its time.
    EXPECT_TRUE(checker);
    // From here the window's lifetime decides the checker's, which the closing steps below rely
    // on.
    EXPECT_EQ(window->Checker(), checker.data());
    EXPECT_EQ(VC::LastCheckDate(), 3789504000.0);
    EXPECT_TRUE(prompter->Messages().empty());

    window->close();
    // Closing only posts the window's deletion. Delivering the posted deletions here destroys the
    // window, and the checker with it, before the next line looks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(checker.isNull());
    // Closing without ticking the box ignores no version.
    EXPECT_EQ(VC::IgnoreVer(), "");
}

TEST_F(VerCheckServerTest, InteractiveNoUpdateKeepsProgressUntilTheBoxIsDismissed) {
    server.Reply(200, test::VerCheckOffer("506"));
    // The windows that show the last check's time are told of the answer.
    int told = 0;
    VC::SetCheckedDateListener([&told] { ++told; });
    QPointer<AppVerChecker> checker = VC::CheckNow(true, true);
    QPointer<WinVerCheckChecking> progress = checker->CheckSocket()->CheckingWindow();
    bool progressShownDuringBox = false;
    // This runs while the box is open, the only moment at which it can be seen whether the
    // progress window is still there. The pointer is tested first in case that window has already
    // been deleted.
    prompter->AnswerMessage([&](const MessageRequest&) {
        progressShownDuringBox = progress && progress->isVisible();
        return MessageButton::Action;
    });
    ASSERT_TRUE(test::WaitUntil([&] { return prompter->Messages().size() == 1; }));
    EXPECT_EQ(prompter->Messages()[0].message, kNoUpdateText);
    EXPECT_TRUE(progressShownDuringBox);
    // Only now, with the box answered, does the progress window go, and the checker after it.
    EXPECT_TRUE(WaitGone(progress.data()));
    EXPECT_TRUE(WaitGone(checker.data()));
    EXPECT_TRUE(Windows<WinVerCheckResp>().isEmpty());
    // "No update" is an answer too, so the time is recorded and the listener is told once. A
    // failed check does neither.
    EXPECT_EQ(VC::LastCheckDate(), 3789504000.0);
    EXPECT_EQ(told, 1);
    // The listener refers to the local counter, so it is taken out before that counter ends.
    VC::SetCheckedDateListener(nullptr);
}

// Every failure gives the error box, quoting the code or the reply, and
// leaves the date of the last check alone.
TEST_F(VerCheckServerTest, FailuresShowTheErrorBoxAndChangeNothing) {
    // The quoted replies lose their control characters: the first keeps "[31m" but not the escape
    // before it, and the three lines of the malformed one run together as "!ver=510!msg:no end".
    // An empty "quoted" leaves the end of the message unchecked.
    struct Case {
        const char* label;
        std::function<void()> arrange;
        QString quoted; // the end of the message
    } cases[] = {
        {"500 page", [&] { server.Reply(500, "<h1>Internal \x1b[31mError</h1>\r\n"); },
         QStringLiteral("(エラーコード=<h1>Internal [31mError</h1>)")},
        {"malformed", [&] { server.Reply(200, "!ver=510\n!msg:\nno end\n"); },
         QStringLiteral("(エラーコード=!ver=510!msg:no end)")},
        {"hung server",
         [&] {
             server.Hang();
             VC::SetRequestTimeoutMs(300);
         }, QStringLiteral("(エラーコード=5)")},
        {"refused port",
         [&] { SetAddress(test::HttpResponder::ClosedPortUrl(QStringLiteral("/v.cgi"))); },
         QStringLiteral("(エラーコード=1)")},
        {"dropped connection", [&] { server.Drop(); }, QString()},
    };
    int told = 0;
    VC::SetCheckedDateListener([&told] { ++told; });
    for (Case& c : cases) {
        // Each round starts again from the server's address and the default time limit, and only
        // then arranges its failure. Otherwise the 300 ms of the hung server or the closed port
        // would carry over into the next case.
        SetAddress(server.Url(QStringLiteral("/v.cgi")));
        VC::SetRequestTimeoutMs(0); // back to the default
        c.arrange();
        const Boxed shown = CheckToBox(c.label);
        EXPECT_EQ(shown.status, 4) << c.label;
        const QString text = shown.text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("最新バージョンの情報を取得できませんでした。\r\r通信中にエラーが発生しました。")))
            << c.label;
        if (!c.quoted.isEmpty()) {
            EXPECT_TRUE(text.endsWith(c.quoted)) << c.label << " " << text.toStdString();
        }
        // Still the 0.0 from loading; as the cases share one store, a date written by one of them
        // would fail the later ones too.
        EXPECT_EQ(VC::LastCheckDate(), 0.0) << c.label;
        EXPECT_TRUE(Windows<WinVerCheckResp>().isEmpty()) << c.label;
    }
    VC::SetCheckedDateListener(nullptr);
    // Counted over all the cases together.
    EXPECT_EQ(told, 0) << "no answer, no new time";
}

// No server set (the default), or one that may not be used: an interactive
// check says so and where to set one, shows no progress, asks nothing; an
// automatic one shows nothing.
TEST_F(VerCheckServerTest, WithoutAUsableServerTheCheckSaysWhereToSetOneAndAsksNothing) {
    // With a server built in, an empty address would not mean that there is nobody to ask.
    if (!kavio::AppVersion::MakerServer().isEmpty()) GTEST_SKIP() << "this build names a server";
    // "start" is how the message must begin. For an address that may not be used it quotes that
    // address, so the user sees which one was refused.
    struct Case {
        const char* label;
        QString address;
        QString start;
    } cases[] = {
        {"no address", QString(), QStringLiteral("バージョン確認先が設定されていないため、確認できませんでした。")},
        {"plain http elsewhere", QStringLiteral("http://downloads.example/v.cgi"),
         QStringLiteral("バージョン確認先「http://downloads.example/v.cgi」は使用できないため、確認できませんでした。")},
    };
    for (Case& c : cases) {
        SetAddress(c.address);
        const Boxed shown = CheckToBox(c.label);
        EXPECT_FALSE(shown.progress) << c.label << ": nothing is being asked";
        // The reason is there as soon as CheckNow returns, before any box, since no reply has to
        // be waited for.
        EXPECT_FALSE(shown.problem.isEmpty()) << c.label;
        // The same status as a network failure; only the message tells the two apart.
        EXPECT_EQ(shown.status, 4) << c.label;
        const QString text = shown.text;
        EXPECT_TRUE(text.startsWith(c.start)) << c.label << " " << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("「高度な設定」の「バージョン確認先」で設定できます。"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("エラーコード"))) << "no network error is blamed";
        EXPECT_TRUE(Windows<WinVerCheckChecking>().isEmpty()) << c.label;
        EXPECT_EQ(VC::LastCheckDate(), 0.0) << c.label;
    }
    // The automatic check: not a word.
    SetAddress(QString());
    // The loop has already left its boxes in the list, so the automatic check is measured against
    // this count.
    const size_t before = prompter->Messages().size();
    QPointer<AppVerChecker> checker = VC::CheckNow(false, true);
    EXPECT_TRUE(WaitDone(checker));
    // A little longer after the end, so that a box opened late would still be caught.
    QTest::qWait(20);
    EXPECT_EQ(prompter->Messages().size(), before);
    // Holds for the interactive checks above as well, since the list covers the whole test.
    EXPECT_TRUE(server.Requests().isEmpty()) << "nothing left the machine";
    // English.
    test::ScopedLanguage english(QStringLiteral("en"));
    prompter->AnswerMessage(MessageButton::Action);
    VC::CheckNow(true, true);
    // "before" still holds, because the automatic check added no box.
    ASSERT_TRUE(test::WaitUntil([&] { return prompter->Messages().size() == before + 1; }));
    EXPECT_EQ(prompter->Messages().back().message,
              QStringLiteral("No version check server is set, so no check was made.\r\rYou can set the address in "
                             "Edit > Preferences..., on the “Advanced Settings” page, under “Version check server”."));
}

// The answer comes from the server set alone: a redirect to another port or
// host name is not followed (the check fails with the error box, and the
// other server, offering an update, is never asked); one on the same server
// is.
TEST_F(VerCheckServerTest, OnlyTheServerSetAnswers) {
    // Offers 510 so that following the redirect would show twice over: a request here and an
    // update window.
    test::HttpResponder elsewhere;
    elsewhere.Reply(200, test::VerCheckOffer("510"));
    // The "localhost" case leads back to the same server and port, where "/moved.cgi" would offer
    // 507. It is therefore refused for its host name and not for where it ends, and only the error
    // box and the absent window can show that.
    struct Case {
        const char* label;
        QString location;
        bool answered;
    } cases[] = {
        {"another port", elsewhere.Url(QStringLiteral("/v.cgi")), false},
        {"another host name",
         QStringLiteral("http://localhost:") + QString::number(server.Port()) + QStringLiteral("/moved.cgi"), false},
        {"the same server", server.Url(QStringLiteral("/moved.cgi")), true},
    };
    for (Case& c : cases) {
        const QByteArray location = c.location.toUtf8();
        // One script serves both steps: "/moved.cgi" gives the offer, any other target redirects
        // there or elsewhere. The location is captured by value because the script is called
        // later, from the event loop.
        server.SetScript([location](const test::HttpRequest& request) {
            if (request.target.startsWith("/moved.cgi")) return test::HttpAnswer::Reply(200, test::VerCheckOffer("507"));
            test::HttpAnswer moved = test::HttpAnswer::Reply(302, "<a href=elsewhere>moved</a>");
            moved.headers["Location"] = location;
            return moved;
        });
        SetAddress(server.Url(QStringLiteral("/v.cgi")));
        if (c.answered) {
            VC::CheckNow(true, true);
            ASSERT_TRUE(test::WaitUntil([&] { return Windows<WinVerCheckResp>().size() == 1; })) << c.label;
            // 5.0.7 can only have come from "/moved.cgi", so the redirect really was followed.
            EXPECT_EQ(Windows<WinVerCheckResp>().first()->STNewVer()->text(), "5.0.7") << c.label;
        } else {
            const Boxed shown = CheckToBox(c.label);
            EXPECT_EQ(shown.status, 4) << c.label;
            EXPECT_TRUE(shown.text.startsWith(QStringLiteral("最新バージョンの情報を取得できませんでした。"))) << c.label;
            EXPECT_TRUE(Windows<WinVerCheckResp>().isEmpty()) << c.label;
        }
        EXPECT_TRUE(elsewhere.Requests().isEmpty()) << c.label;
        // A window left open would spoil the window counts of a case added after this one.
        for (WinVerCheckResp* w : Windows<WinVerCheckResp>()) w->close();
    }
}

TEST_F(VerCheckServerTest, AnOverlongReplyIsCutAndQuotedShort) {
    // The reply begins with a complete offer of a newer version, so reading just the part that was
    // kept would open the update window. The 204800 bytes behind it make the whole reply a
    // failure.
    QByteArray huge = test::VerCheckOffer("510");
    huge += QByteArray(200 * 1024, 'x');
    server.Reply(200, huge);
    prompter->AnswerMessage(MessageButton::Action);
    QPointer<AppVerChecker> checker = VC::CheckNow(true, true);
    ASSERT_TRUE(test::WaitUntil([&] { return prompter->Messages().size() == 1; }));
    const QString text = prompter->Messages()[0].message;
    EXPECT_LT(text.size(), 400);
    // The ellipsis before the closing bracket shows that the quote was cut, not that the reply
    // ended there.
    EXPECT_TRUE(text.endsWith(QChar(0x2026) + QStringLiteral(")")));
    EXPECT_TRUE(Windows<WinVerCheckResp>().isEmpty());
    EXPECT_EQ(VC::LastCheckDate(), 0.0);
}

TEST_F(VerCheckServerTest, AutomaticCheckShowsOnlyAnUpdateFadingInAtTheBottomRight) {
    // Collects each opacity a window is given. The sink is set before any check starts, so the
    // first value is not missed.
    QList<double> alphas;
    ZbExWinMng::SetAlphaSink([&alphas](QWidget*, double alpha) { alphas << alpha; });
    // Nothing for no update or a failure.
    for (const QByteArray& reply : {test::VerCheckOffer("506"), QByteArray("garbage")}) {
        server.Reply(200, reply);
        QPointer<AppVerChecker> checker = VC::CheckNow(false, true);
        // Without a user asking, no progress window is made, whatever the reply will be.
        EXPECT_EQ(checker->CheckSocket()->CheckingWindow(), nullptr);
        EXPECT_TRUE(WaitDone(checker));
    }
    EXPECT_TRUE(prompter->Messages().empty());
    EXPECT_TRUE(Windows<WinVerCheckResp>().isEmpty());

    server.Reply(200, test::VerCheckOffer("510"));
    QPointer<AppVerChecker> checker = VC::CheckNow(false, true);
    ASSERT_TRUE(test::WaitUntil([&] { return Windows<WinVerCheckResp>().size() == 1; }));
    WinVerCheckResp* window = Windows<WinVerCheckResp>().first();
    // 20 pixels from the right and bottom edges of the full 1440 by 900 screen. The interactive
    // window is centred in the area below the top 23 pixels instead.
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(1440 - window->width() - 20, 900 - window->height() - 20));
    // first() on an empty list is not allowed, hence the ASSERT.
    ASSERT_FALSE(alphas.isEmpty());
    // The fade starts at fully transparent, so the window does not flash up before it.
    EXPECT_EQ(alphas.first(), 0.0);
    EXPECT_TRUE(prompter->Messages().empty());
}

// Not telling about one version: that offer is silent, a newer one shows.
TEST_F(VerCheckServerTest, IgnoringAVersionSilencesOnlyThatOffer) {
    server.Reply(200, test::VerCheckOffer("507"));
    VC::CheckNow(true, true);
    ASSERT_TRUE(test::WaitUntil([&] { return Windows<WinVerCheckResp>().size() == 1; }));
    WinVerCheckResp* window = Windows<WinVerCheckResp>().first();
    window->CBIgnore()->setChecked(true);
    // The choice is stored on closing, so the box has to be ticked first.
    window->PBClose()->click();
    EXPECT_EQ(VC::IgnoreVer(), "507");

    // Again 507: interactive says there is none, automatic shows nothing.
    prompter->AnswerMessage(MessageButton::Action);
    VC::CheckNow(true, true);
    ASSERT_TRUE(test::WaitUntil([&] { return prompter->Messages().size() == 1; }));
    // An ignored offer counts as no update even when the user asks: the usual text comes, with no
    // mention of 507.
    EXPECT_EQ(prompter->Messages()[0].message, kNoUpdateText);
    QPointer<AppVerChecker> automatic = VC::CheckNow(false, true);
    EXPECT_TRUE(WaitDone(automatic));
    EXPECT_TRUE(Windows<WinVerCheckResp>().isEmpty());

    // 510 is news; closing unticked keeps the earlier choice.
    server.Reply(200, test::VerCheckOffer("510"));
    VC::CheckNow(true, true);
    ASSERT_TRUE(test::WaitUntil([&] { return Windows<WinVerCheckResp>().size() == 1; }));
    // The stored choice is neither emptied nor replaced by 510.
    Windows<WinVerCheckResp>().first()->close();
    EXPECT_EQ(VC::IgnoreVer(), "507");

    // An ignored code older than the running version silences nothing new.
    VC::SetIgnoreVer("505");
    // 506 is newer than the ignored 505 but is the running version. Comparing with the ignored
    // code alone would take it for an update.
    server.Reply(200, test::VerCheckOffer("506"));
    prompter->AnswerMessage(MessageButton::Action);
    VC::CheckNow(true, true);
    ASSERT_TRUE(test::WaitUntil([&] { return prompter->Messages().size() == 2; }));
    EXPECT_EQ(prompter->Messages()[1].message, kNoUpdateText);
}

// The square at the top left holds the program's icon, not only its
// background.
TEST_F(VerCheckServerTest, TheUpdateWindowShowsTheProgramsIcon) {
    WinVerCheckResp window;
    // The fixed format gives opaque pixels, which can be compared directly with qRgb values.
    const QImage icon = window.Canvas1()->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(icon.size(), QSize(64, 64));
    // Counts the pixels that differ from the grey background; more than 1024 of the 4096 must, so
    // a few stray ones do not pass for an icon.
    int drawn = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) drawn += icon.pixel(x, y) != qRgb(0xEE, 0xEE, 0xEE);
    EXPECT_GT(drawn, 64 * 64 / 4);
}

TEST_F(VerCheckServerTest, OnlyWebAddressesOpenAndResizingMovesTheBottomRows) {
    // The reply is valid and newer, so the window still opens; only the button that would open the
    // address is off. Without a "!msg:" the text stays empty.
    server.Reply(200, "!ver=510\n!url=file:///etc/passwd\n");
    VC::CheckNow(true, true);
    ASSERT_TRUE(test::WaitUntil([&] { return Windows<WinVerCheckResp>().size() == 1; }));
    WinVerCheckResp* window = Windows<WinVerCheckResp>().first();
    EXPECT_FALSE(window->PBOpenUrl()->isEnabled());
    EXPECT_EQ(window->Msg()->toPlainText(), "");

    EXPECT_EQ(window->minimumSize(), QSize(400, 339));
    // Taken before resizing, so the checks below compare movement and not fixed positions.
    const QRect msg = window->Msg()->geometry();
    const QRect close = window->PBClose()->geometry();
    const QRect crVer = window->STCrVer()->geometry();
    window->resize(window->width() + 40, window->height() + 60);
    // The message takes up all the extra room, the close button moves along with the corner, and
    // the version label at the top stays where it was.
    EXPECT_EQ(window->Msg()->geometry().size(), msg.size() + QSize(40, 60));
    EXPECT_EQ(window->PBClose()->geometry().topLeft(), close.topLeft() + QPoint(40, 60));
    EXPECT_EQ(window->STCrVer()->geometry(), crVer);
}

} // namespace
