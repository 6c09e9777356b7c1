// The report module: its texts, its one setting, the upload against a local
// scripted server, and the two windows driven as a user drives them.
#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/AppPref.h"
#include "core/prefs/SpFolders.h"
#include "core/util/AppVersion.h"
#include "messages/MC.h"
#include "reports/AppReportSocket.h"
#include "reports/KavioSystemReport.h"
#include "reports/WinAppErrReport.h"
#include "reports/WinCommentReport.h"
#include "runtime/RuntimeException.h"
#include "support/HttpResponder.h"
#include "support/TestSupport.h"
#include "support/WhenModal.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// Report texts end their lines with a carriage return, code 13, and not a line feed. Expected
// texts are joined with this constant and GetAppInfo is split on it; a line feed in either place
// would make the comparisons fail.
const QChar kCR(13);

// Points the report module at a local scripted server and catches its message boxes in a scripted
// prompter, so a test can look at both ends of an upload. The module's own state, the last socket
// and the default for sending, is static and is not reset here. Tests that depend on the default
// therefore set it first, and tests that expect no upload compare Soc() before and after.
class Reports : public ::testing::Test {
protected:
    // The members are constructed before SetUp runs, so the private folders and the server already
    // exist here. The folders are reset before the preferences are opened, so that paths
    // remembered from an earlier test are not used again.
    void SetUp() override {
        MC::SetLanguage("ja");
        SpFolders::ResetForTesting();
        AppPref::InitAppPref();
        AppPref::AppPref_SetPref(QStringLiteral("KavioSystemReport:Address"), server.Url(QStringLiteral("/cgi/report.cgi")));
        AppPref::AppPref_SetPref(QStringLiteral("App:HelpWebAddress"), QStringLiteral("https://example.org/"));
    }
    void TearDown() override {
        SpFolders::ResetForTesting();
    }
    // Runs the event loop until the last upload has ended.
    void WaitForUpload() {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its
        // own checks.
        ASSERT_TRUE(KavioSystemReport::Soc());
        // Takes the socket once, so the wait stays with this upload even if Soc() came to name
        // another while the loop runs.
        const auto soc = KavioSystemReport::Soc();
        ASSERT_TRUE(test::WaitUntil([&] { return soc->IsFinished(); }, 20000));
        // One more pass through the queue delivers what was posted as the upload ended, before the
        // caller looks at boxes and windows.
        QCoreApplication::processEvents();
    }

    // The declaration order matters: scope is initialised from prompter and so must come after it,
    // and xdg, declared first, is destroyed last, after the server and the prompter scope are
    // gone.
    test::ScopedXdgHome xdg;
    test::HttpResponder server;
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope{prompter};
};

// ---- texts ------------------------------------------------------------------

TEST_F(Reports, AppInfoHasItsThreeLabelledLines) {
    const QStringList lines = KavioSystemReport::GetAppInfo().split(kCR);
    ASSERT_EQ(lines.size(), 3);
    // The labels are padded to 13 characters before the colon, "Version" with six spaces and
    // "LongVersion" with two, so the values line up in a fixed-width font.
    EXPECT_EQ(lines[0], QStringLiteral("Version      : 5.0.6"));
    EXPECT_EQ(lines[1], QStringLiteral("LongVersion  : ") + AppVersion::LongVersion());
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("OSVersion    : ")));
    EXPECT_TRUE(AppVersion::PackageInfo().startsWith(QStringLiteral("5.0.6 linux_")));
}

TEST_F(Reports, ExceptionReportsNestTheirCausesOutermostFirst) {
    RuntimeException plain(QStringLiteral("plain"));
    // Fixed frames replace whatever stack the exception holds, so the whole text can be compared.
    // The frames are joined by CR with none after the last one.
    plain.SetStack({QStringLiteral("A.One"), QStringLiteral("A.Two")});
    EXPECT_EQ(KavioSystemReport::GetExceptionReport(plain),
              QStringLiteral("RuntimeException") + kCR + "plain" + kCR + "StackTrace:" + kCR + "A.One" + kCR + "A.Two");

    // An empty stack: the header and one CR.
    ErrMng::KavioException alone(QStringLiteral("alone"), 0);
    alone.SetStack({});
    EXPECT_EQ(KavioSystemReport::GetExceptionReport(alone),
              QStringLiteral("ErrMng.KavioException") + kCR + "alone" + kCR + "StackTrace:" + kCR);

    // Two causes: outer, then middle, then the runtime exception.
    std::exception_ptr inner;
    try {
        // The exceptions are really thrown because std::current_exception gives a pointer only
        // while one is being handled. The stack must be set before the throw, since throw copies
        // the object; the pointer then keeps the exception alive after the catch block.
        OutOfBoundsException e(QStringLiteral("index 9"));
        e.SetStack({QStringLiteral("C.Deep")});
        throw e;
    } catch (...) {
        inner = std::current_exception();
    }
    std::exception_ptr middle;
    try {
        // The third argument is the cause. Chaining inner into middle and middle into outer gives
        // a depth of two, which shows that the report follows causes of causes and not just the
        // first.
        ErrMng::KavioException e(QStringLiteral("middle"), 0, inner);
        e.SetStack({});
        throw e;
    } catch (...) {
        middle = std::current_exception();
    }
    ErrMng::KavioException outer(QStringLiteral("outer"), 0, middle);
    outer.SetStack({QStringLiteral("O.Top")});
    const QString report = KavioSystemReport::GetExceptionReport(outer);
    // Each cause follows after a CR, "is caused ..." and another CR. The middle exception has an
    // empty stack, so its header's own CR and the separator's CR stand together, which gives the
    // two in a row after its "StackTrace:".
    EXPECT_EQ(report, QStringLiteral("ErrMng.KavioException") + kCR + "outer" + kCR + "StackTrace:" + kCR + "O.Top" +
                          kCR + "is caused ..." + kCR + "ErrMng.KavioException" + kCR + "middle" + kCR +
                          "StackTrace:" + kCR + kCR + "is caused ..." + kCR + "OutOfBoundsException" + kCR +
                          "index 9" + kCR + "StackTrace:" + kCR + "C.Deep");

    // The report text around it, and the two messages with empty fields.
    EXPECT_EQ(KavioSystemReport::ReportText(plain), QStringLiteral("AppInfo:") + kCR + KavioSystemReport::GetAppInfo() +
                                                        kCR + kCR + "ExcptionReport:" + kCR +
                                                        KavioSystemReport::GetExceptionReport(plain));
    // Empty fields keep their label and their line, so the layout does not depend on what the user
    // filled in. The error message ends with the report text itself and adds no CR after it, while
    // the comment message below closes its last field with one.
    EXPECT_EQ(KavioSystemReport::ErrorReportMessage({}, {}, {}),
              QStringLiteral("*Comment:") + kCR + kCR + "*Reply:" + kCR + kCR + "*Report:" + kCR);
    EXPECT_EQ(KavioSystemReport::CommentMessage(QStringLiteral("info"), {}),
              QStringLiteral("*Report:") + kCR + "info" + kCR + "*Comment:" + kCR + kCR);
}

// ---- the setting ------------------------------------------------------------

TEST_F(Reports, TheSendSettingDefaultsToTrueAndAStoredFalseSurvives) {
    // store puts something in the preferences, before is the value in memory ahead of
    // InitSystemReport, and expected is the value after it. before is false in each case, so a
    // true afterwards can only have come from InitSystemReport.
    struct Case {
        const char* what;
        std::function<void()> store;
        bool before;
        bool expected;
    };
    const Case cases[] = {
        {"nothing stored", [] {}, false, true},
        {"an untagged dictionary", [] {
             // This dictionary holds an explicit false but no tag, so its entry is not used and
             // the default of true applies.
             auto d = std::make_shared<Dictionary>();
             d->SetValue(Variant(QStringLiteral("ShouldSendErrAsDefault")), Variant(false));
             AppPref::AppPref_SetDict(QStringLiteral("KavioSystemReport"), d);
         }, false, true},
        {"tagged without the entry", [] {
             // Here the tag is present and the entry is not. The result is false, so the default
             // of true belongs to a missing or untagged dictionary and not to a missing entry.
             AppPref::AppPref_SetDict(QStringLiteral("KavioSystemReport"),
                                      DictionaryServices::CreateSignedDict(QStringLiteral("KavioSystemReport")));
         }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The preferences live on from case to case, so the dictionary of the previous case is
        // removed first.
        AppPref::AppPref_SetDict(QStringLiteral("KavioSystemReport"), nullptr);
        c.store();
        KavioSystemReport::SetShouldSendErrAsDefault(c.before);
        KavioSystemReport::InitSystemReport();
        EXPECT_EQ(KavioSystemReport::ShouldSendErrAsDefault(), c.expected);
    }
    // A tagged False, written to the file and read at the next start.
    KavioSystemReport::SetShouldSendErrAsDefault(false);
    KavioSystemReport::SaveSystemRepoert(true);
    SpFolders::ResetForTesting();
    AppPref::InitAppPref();
    // Memory is set to the opposite of what was saved. The false expected below can then only have
    // been read from the file, not left over from before.
    KavioSystemReport::SetShouldSendErrAsDefault(true);
    KavioSystemReport::InitSystemReport();
    EXPECT_FALSE(KavioSystemReport::ShouldSendErrAsDefault());
}

// ---- uploads ----------------------------------------------------------------

TEST_F(Reports, TheFourFieldsArriveUnchangedInTheirOrder) {
    // The text holds the characters that form encoding gives a meaning to. Left unescaped, the "&"
    // would end the msg field and start a new one, and the "+" would arrive as a space; the CR and
    // the Japanese text check the other bytes.
    const QString message = QStringLiteral("a+b & c=d") + kCR + QStringLiteral("日本語 100% ?x#y");
    KavioSystemReport::SendCommentReport(message);
    EXPECT_FALSE(KavioSystemReport::Soc()->IsSent()) << "nothing has answered yet";
    WaitForUpload();
    ASSERT_EQ(server.Requests().size(), 1);
    const test::HttpRequest& request = server.Requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/cgi/report.cgi");
    EXPECT_EQ(request.headers.at("content-type"), "application/x-www-form-urlencoded");
    // A list of pairs and not a map, so that the order of the fields is compared along with their
    // values.
    const QList<std::pair<QString, QString>> expected = {{"app", "kavio"},
                                                         {"type", "comment"},
                                                         {"title", "Message from Kavio"},
                                                         {"msg", message}};
    EXPECT_EQ(request.FormFields(), expected);
    EXPECT_TRUE(KavioSystemReport::Soc()->IsSent());
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_TRUE(prompter->Messages()[0].message.startsWith(QStringLiteral("ご協力ありがとうございます。")));
}

// arrange changes the server's script or the settings just before the upload, and sent says
// whether the report should count as delivered.
TEST_F(Reports, OnlyASuccessStatusCountsAsDelivered) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool sent;
    };
    const Case cases[] = {
        {"200", [this] { server.SetScript([](const test::HttpRequest&) { return test::HttpAnswer::Reply(200, "ok"); }); }, true},
        {"500", [this] { server.SetScript([](const test::HttpRequest&) { return test::HttpAnswer::Reply(500); }); }, false},
        {"404", [this] { server.SetScript([](const test::HttpRequest&) { return test::HttpAnswer::Reply(404); }); }, false},
        {"a dropped connection", [this] { server.SetScript([](const test::HttpRequest&) { return test::HttpAnswer::Drop(); }); }, false},
        {"no answer within the time-out", [this] {
             // The server never answers here, so the upload has to end by its own time-out. One
             // second keeps that well inside the 20 seconds WaitForUpload allows.
             server.SetScript([](const test::HttpRequest&) { return test::HttpAnswer::Hang(); });
             AppPref::AppPref_SetPref(QStringLiteral("KavioSystemReport:TimeoutSeconds"), QStringLiteral("1"));
         }, false},
        {"a refused port", [] {
             // The hanging script of the previous case is still set, but this address leads to
             // another port, so the connection fails without the server being asked.
             AppPref::AppPref_SetPref(QStringLiteral("KavioSystemReport:Address"), QStringLiteral("http://127.0.0.1:1/cgi/report.cgi"));
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh prompter for each case, installed for this round only, makes the count below
        // start at zero: one message means that this upload raised one box.
        auto p = std::make_shared<ScriptedPrompter>();
        ModMessage::ScopedPrompter inner(p);
        c.arrange();
        KavioSystemReport::SendErrReport(QStringLiteral("m"));
        WaitForUpload();
        EXPECT_EQ(KavioSystemReport::Soc()->IsSent(), c.sent);
        ASSERT_EQ(p->Messages().size(), 1u);
        // Compares two truth values, so the line checks both directions: the success text must
        // appear when the report was delivered and must not appear otherwise.
        EXPECT_EQ(p->Messages()[0].message.startsWith(QStringLiteral("エラー情報を作者宛に送信しました。")), c.sent);
        if (!c.sent) {
            EXPECT_TRUE(p->Messages()[0].message.startsWith(QStringLiteral("エラー情報の送信に失敗しました。")));
            // The address in the failure text is the App:HelpWebAddress that SetUp stored.
            EXPECT_TRUE(p->Messages()[0].message.contains(QStringLiteral("https://example.org/ よりご連絡下さい。")));
        }
        // Two of the cases change the address or the time-out, and settings outlast the round, so
        // both are put back for the next one.
        AppPref::AppPref_SetPref(QStringLiteral("KavioSystemReport:Address"), server.Url(QStringLiteral("/cgi/report.cgi")));
        AppPref::AppPref_SetPref(QStringLiteral("KavioSystemReport:TimeoutSeconds"), QString());
    }
}

// A redirect is followed on the server set alone: one to another port, host
// name or scheme carries the report nowhere and counts as a failure.
TEST_F(Reports, OnlyTheServerSetTakesAReport) {
    // A second server on its own port. It is there to record any request that reaches it, and its
    // list must stay empty in every case.
    test::HttpResponder elsewhere;
    const QString port = QString::number(server.Port());
    struct Case {
        const char* what;
        QString location;
        bool sent;
    };
    // The first three locations each differ from the set server in one part only. "localhost" with
    // the same port leads to the same machine, yet it counts as another server because the names
    // differ.
    const Case cases[] = {
        {"another port", elsewhere.Url(QStringLiteral("/cgi/report.cgi")), false},
        {"another host name", QStringLiteral("http://localhost:") + port + QStringLiteral("/cgi/moved.cgi"), false},
        {"another scheme", QStringLiteral("https://127.0.0.1:") + port + QStringLiteral("/cgi/moved.cgi"), false},
        {"the same server", server.Url(QStringLiteral("/cgi/moved.cgi")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = std::make_shared<ScriptedPrompter>();
        ModMessage::ScopedPrompter inner(p);
        const QByteArray location = c.location.toUtf8();
        // Only the original path is redirected and any other gets a 200, so a followed redirect
        // ends in success instead of a loop. A 307 tells the client to repeat the same method and
        // body, which a report needs. The location is captured by value because the script stays
        // set on the server after this round's variable is gone.
        server.SetScript([location](const test::HttpRequest& request) {
            if (request.target != "/cgi/report.cgi") return test::HttpAnswer::Reply(200, "ok");
            test::HttpAnswer moved = test::HttpAnswer::Reply(307);
            moved.headers["Location"] = location;
            return moved;
        });
        const qsizetype before = server.Requests().size();
        KavioSystemReport::SendErrReport(QStringLiteral("m"));
        WaitForUpload();
        EXPECT_EQ(KavioSystemReport::Soc()->IsSent(), c.sent);
        EXPECT_TRUE(elsewhere.Requests().isEmpty());
        // The server keeps its requests from all rounds, so the difference is counted: 2 when the
        // redirect was followed, the report and its repeat at the new path, and 1 when it was not.
        EXPECT_EQ(server.Requests().size() - before, c.sent ? 2 : 1);
        ASSERT_EQ(p->Messages().size(), 1u);
        EXPECT_EQ(p->Messages()[0].message.startsWith(QStringLiteral("エラー情報を作者宛に送信しました。")), c.sent);
    }
}

// The failure box in the user's language, and without a home page set no
// sentence points to an empty address.
TEST_F(Reports, TheFailureBoxSpeaksTheUsersLanguageAndNamesOnlyASetHomePage) {
    // home is the stored home page, start the opening of the failure box in that language, and
    // contact its expected ending.
    struct Case {
        const char* language;
        const char* home;
        const char* start;
        const char* contact; // empty: no sentence about where to write
    };
    const Case cases[] = {
        {"en", "https://example.org/", "The error report could not be sent.",
         "please contact them directly at https://example.org/."},
        {"en", "", "The error report could not be sent.", ""},
        {"ja", "https://example.org/", "エラー情報の送信に失敗しました。", "https://example.org/ よりご連絡下さい。"},
        {"ja", "", "エラー情報の送信に失敗しました。", ""},
    };
    server.SetScript([](const test::HttpRequest&) { return test::HttpAnswer::Reply(500); });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.home);
        MC::SetLanguage(QString::fromLatin1(c.language));
        AppPref::AppPref_SetPref(QStringLiteral("App:HelpWebAddress"), QString::fromLatin1(c.home));
        auto p = std::make_shared<ScriptedPrompter>();
        ModMessage::ScopedPrompter inner(p);
        KavioSystemReport::SendErrReport(QStringLiteral("m"));
        WaitForUpload();
        ASSERT_EQ(p->Messages().size(), 1u);
        const QString text = p->Messages()[0].message;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.start))) << text.toStdString();
        // An empty contact has the terminating zero as its first character, so this is false and
        // the other branch checks that the sentence is absent. Both languages' words are looked
        // for there, which also catches a sentence in the wrong language.
        if (*c.contact) {
            EXPECT_TRUE(text.endsWith(QString::fromUtf8(c.contact))) << text.toStdString();
        } else {
            EXPECT_FALSE(text.contains(QStringLiteral("直接"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("directly"))) << text.toStdString();
        }
    }
    // TearDown does not reset the language, so it is put back here for what runs next in the same
    // process.
    MC::SetLanguage(QStringLiteral("ja"));
}

// No report server set (the default), or one that may not be used: both
// kinds of report say so and where to set one, at once, and send nothing.
TEST_F(Reports, WithoutAUsableServerNothingIsSentAndTheBoxSaysWhereToSetOne) {
    // The test needs an empty setting to mean that there is no server at all, which a build with a
    // server of its own cannot show.
    if (!AppVersion::MakerServer().isEmpty()) GTEST_SKIP() << "this build names a server";
    struct Case {
        const char* what;
        QString address;
        QString start;
    };
    // The fixture's own address is plain http as well and is accepted, so in the second case it is
    // the foreign host that makes the address unusable. The last two boxes quote the address as it
    // was entered.
    const Case cases[] = {
        {"no address", QString(), QStringLiteral("レポートの送信先が設定されていないため、何も送信しませんでした。")},
        {"plain http to another host", QStringLiteral("http://example.org/cgi/report.cgi"),
         QStringLiteral("レポートの送信先「http://example.org/cgi/report.cgi」は使用できないため")},
        {"not an address", QStringLiteral("report server"), QStringLiteral("レポートの送信先「report server」は使用できない")},
    };
    // Kept to compare identity at the end. Soc() names the last upload, so the same value means
    // that none was started in between.
    const auto before = KavioSystemReport::Soc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppPref::AppPref_SetPref(QStringLiteral("KavioSystemReport:Address"), c.address);
        EXPECT_FALSE(KavioSystemReport::CanSend());
        for (const bool comment : {false, true}) {
            auto p = std::make_shared<ScriptedPrompter>();
            ModMessage::ScopedPrompter inner(p);
            const bool started = comment ? KavioSystemReport::SendCommentReport(QStringLiteral("m"))
                                         : KavioSystemReport::SendErrReport(QStringLiteral("m"));
            EXPECT_FALSE(started);
            // No event loop has run since the call, so the box must have been raised inside it,
            // before it returned false.
            ASSERT_EQ(p->Messages().size(), 1u) << "the box comes at once";
            const QString text = p->Messages()[0].message;
            EXPECT_TRUE(text.startsWith(c.start)) << text.toStdString();
            EXPECT_TRUE(text.endsWith(QStringLiteral("「環境設定...」を開き、「高度な設定」の「レポートの送信先」で設定できます。")))
                << text.toStdString();
        }
    }
    // Gives a wrongly started upload time to reach the server; without the pause the empty list
    // would prove little.
    QTest::qWait(50);
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_EQ(KavioSystemReport::Soc(), before) << "no upload was started";

    // In English, the same in English.
    MC::SetLanguage(QStringLiteral("en"));
    AppPref::AppPref_SetPref(QStringLiteral("KavioSystemReport:Address"), QString());
    auto p = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter inner(p);
    KavioSystemReport::SendCommentReport(QStringLiteral("m"));
    ASSERT_EQ(p->Messages().size(), 1u);
    EXPECT_EQ(p->Messages()[0].message,
              QStringLiteral("No report server is set, so nothing was sent.\r\rYou can set the address in Edit > "
                             "Preferences..., on the “Advanced Settings” page, under “Report server”."));
    MC::SetLanguage(QStringLiteral("ja"));
}

// Uses the socket directly, without giving it a success or a failure text, and checks both
// outcomes. The socket is a local object, so the wait must end before the round does, or it would
// be destroyed in the middle of its upload.
TEST_F(Reports, EmptyTextsShowNoBox) {
    for (int status : {200, 500}) {
        server.SetScript([status](const test::HttpRequest&) { return test::HttpAnswer::Reply(status); });
        AppReportSocket socket(server.Url(QStringLiteral("/r")), "kavio", "comment", "t", "m");
        socket.SendReport();
        ASSERT_TRUE(test::WaitUntil([&] { return socket.IsFinished(); }, 20000));
    }
    EXPECT_TRUE(prompter->Messages().empty());
}

// ---- the error-report window --------------------------------------------------

class ErrorWindow : public Reports {
protected:
    void SetUp() override {
        Reports::SetUp();
        // Connects the report window to ErrMng, so that an exception caught by RunGuarded opens
        // WinAppErrReport.
        KavioSystemReport::InstallHooks();
        quits = std::make_shared<std::vector<int>>();
        // The quit hook records the exit code instead of ending the test process. It holds the
        // vector through its own shared pointer, so the vector lives as long as the hook does.
        auto q = quits;
        oldQuit = ErrMng::SetQuitHook([q](int code) { q->push_back(code); });
    }
    void TearDown() override {
        // The hooks are global and are taken out before the base class resets the folders, so
        // later tests do not meet this fixture's window or quit recorder.
        ErrMng::SetQuitHook(oldQuit);
        ErrMng::SetExceptionWindow(nullptr);
        ErrMng::SetSleepHook(nullptr);
        Reports::TearDown();
    }
    // An exception thrown in an event handler, as the application object
    // delivers it.
    void ThrowInAnEvent() {
        // Returns only after the window opened for the exception has closed again. What a test
        // does in the window must therefore be registered with WhenModal before this call, and its
        // checks on the outcome come after it.
        ErrMng::RunGuarded([]() -> bool { throw OutOfBoundsException(QStringLiteral("index 7 of 3")); });
    }
    std::shared_ptr<std::vector<int>> quits;
    ErrMng::QuitHook oldQuit;
};

TEST_F(ErrorWindow, UntickedSendsNothingAndContinueGoesOn) {
    KavioSystemReport::SetShouldSendErrAsDefault(false);
    test::WhenModal<WinAppErrReport>([](WinAppErrReport* w) {
        EXPECT_FALSE(w->CBSendReport()->isChecked());
        EXPECT_FALSE(w->EFComment()->isEnabled());
        EXPECT_FALSE(w->TFReply()->isEnabled());
        EXPECT_EQ(w->size(), QSize(532, 362));
        w->PushButton1()->click();
    });
    ThrowInAnEvent();
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_TRUE(quits->empty());
}

TEST_F(ErrorWindow, TheTriangleAndItsLabelSwitchTheReportArea) {
    KavioSystemReport::SetShouldSendErrAsDefault(false);
    test::WhenModal<WinAppErrReport>([](WinAppErrReport* w) {
        EXPECT_FALSE(w->EFReport()->isVisible());
        // Two rounds show that closing really restores the first state. The window grows by 100,
        // from 362 to 462, and comes back; the triangle opens the area and a click on its label
        // closes it, so both act on the same switch.
        for (int round = 0; round < 2; ++round) {
            w->DTDetail()->click();
            EXPECT_EQ(w->height(), 462);
            EXPECT_TRUE(w->EFReport()->isVisible());
            EXPECT_EQ(w->EFReport()->height(), 91);
            EXPECT_EQ(w->PushButton1()->y(), 422);
            QTest::mouseClick(w->StaticText3(), Qt::LeftButton);
            EXPECT_EQ(w->height(), 362);
            EXPECT_FALSE(w->DTDetail()->isChecked());
            EXPECT_FALSE(w->EFReport()->isVisible());
        }
        // Ticking the box opens the comment and the reply address.
        w->CBSendReport()->click();
        EXPECT_TRUE(w->EFComment()->isEnabled());
        EXPECT_TRUE(w->TFReply()->isEnabled());
        // Escape and the title bar do not close it.
        QTest::keyClick(w, Qt::Key_Escape);
        w->close();
        EXPECT_TRUE(w->isVisible());
        // Unticked again, so that the button below closes the window without starting an upload.
        w->CBSendReport()->click();
        w->PushButton1()->click();
    });
    ThrowInAnEvent();
    EXPECT_TRUE(server.Requests().isEmpty());
}

TEST_F(ErrorWindow, TickedSendsCommentReplyAndTheEditedReport) {
    KavioSystemReport::SetShouldSendErrAsDefault(true);
    QString shown;
    // Capturing the local by reference is sound because ThrowInAnEvent does not return until the
    // window is closed.
    test::WhenModal<WinAppErrReport>([&shown](WinAppErrReport* w) {
        EXPECT_TRUE(w->EFComment()->isEnabled());
        w->EFComment()->setPlainText(QStringLiteral("It broke & I = sad"));
        w->TFReply()->setText(QStringLiteral("me@example.org"));
        shown = w->EFReport()->toPlainText();
        w->PushButton1()->click();
    });
    ThrowInAnEvent();
    WaitForUpload();
    ASSERT_EQ(server.Requests().size(), 1);
    const auto fields = server.Requests().first().FormFields();
    ASSERT_EQ(fields.size(), 4);
    // The fields come in the order app, type, title, msg, so index 1 is the type and index 3 the
    // message.
    EXPECT_EQ(fields[1].second, QStringLiteral("report"));
    EXPECT_EQ(fields[2].second, QStringLiteral("ExceptionReport from Kavio"));
    const QString msg = fields[3].second;
    EXPECT_TRUE(msg.startsWith(QStringLiteral("*Comment:") + kCR + "It broke & I = sad" + kCR + "*Reply:" + kCR +
                               "me@example.org" + kCR + "*Report:" + kCR + "AppInfo:" + kCR))
        << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("OutOfBoundsException") + kCR + "index 7 of 3" + kCR + "StackTrace:"));
    EXPECT_FALSE(shown.isEmpty()) << "the report area holds the text while hidden";

    // A report changed in the opened area goes as changed.
    test::WhenModal<WinAppErrReport>([](WinAppErrReport* w) {
        w->DTDetail()->click();
        w->EFReport()->setPlainText(QStringLiteral("edited"));
        w->PushButton1()->click();
    });
    ThrowInAnEvent();
    WaitForUpload();
    // The first report is still in the server's list, so the second one is at index 1.
    ASSERT_EQ(server.Requests().size(), 2);
    EXPECT_TRUE(server.Requests()[1].FormFields()[3].second.endsWith(QStringLiteral("*Report:") + kCR + "edited"));
}

TEST_F(ErrorWindow, QuitDeliversTheReportBeforeEndingWithNoBox) {
    KavioSystemReport::SetShouldSendErrAsDefault(true);
    test::WhenModal<WinAppErrReport>([](WinAppErrReport* w) { w->PushButton2()->click(); });
    ThrowInAnEvent();
    // The pause before quitting ran the loop until the upload ended.
    ASSERT_EQ(server.Requests().size(), 1);
    ASSERT_TRUE(KavioSystemReport::Soc());
    EXPECT_TRUE(KavioSystemReport::Soc()->IsSent());
    EXPECT_EQ(*quits, std::vector<int>{0});
    // Lets a box that was merely queued appear before the check that there is none.
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompter->Messages().empty()) << "no box while quitting";
}

// A report the server did not take: the window stays with the comment and
// the reply address, under the failure box; unticked, Continue goes on.
TEST_F(ErrorWindow, AReportThatFailsKeepsTheWindowWithWhatWasTyped) {
    KavioSystemReport::SetShouldSendErrAsDefault(true);
    server.SetScript([](const test::HttpRequest&) { return test::HttpAnswer::Reply(503); });
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "continue");
        // The prompter is shared by both rounds, so each one counts from the number of boxes
        // already shown.
        const size_t boxes = prompter->Messages().size();
        test::WhenModal<WinAppErrReport>([&](WinAppErrReport* w) {
            w->EFComment()->setPlainText(QStringLiteral("I had just pasted a picture"));
            w->TFReply()->setText(QStringLiteral("me@example.org"));
            (quit ? w->PushButton2() : w->PushButton1())->click();
            EXPECT_TRUE(w->IsSending());
            EXPECT_FALSE(w->PushButton1()->isEnabled());
            ASSERT_TRUE(test::WaitUntil([&] { return !w->IsSending(); }, 20000));
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->EFComment()->toPlainText(), QStringLiteral("I had just pasted a picture"));
            EXPECT_EQ(w->TFReply()->text(), QStringLiteral("me@example.org"));
            EXPECT_TRUE(w->PushButton1()->isEnabled());
            ASSERT_EQ(prompter->Messages().size(), boxes + 1);
            EXPECT_TRUE(prompter->Messages().back().message.startsWith(QStringLiteral("エラー情報の送信に失敗しました。")));
            // With the box unticked, the same button goes through without an upload: Continue
            // closes the window, and Quit also calls the quit hook.
            w->CBSendReport()->click();
            (quit ? w->PushButton2() : w->PushButton1())->click();
        });
        ThrowInAnEvent();
    }
    // One failed upload for each round; the second, unticked click adds none.
    EXPECT_EQ(server.Requests().size(), 2);
    EXPECT_EQ(*quits, std::vector<int>{0}) << "the second one quit, once it was answered";
}

TEST_F(ErrorWindow, WithoutAServerTheOfferStartsUntickedAndTickedItStaysWithTheComment) {
    KavioSystemReport::SetShouldSendErrAsDefault(true);
    AppPref::AppPref_SetPref(QStringLiteral("KavioSystemReport:Address"), QString());
    if (KavioSystemReport::CanSend()) GTEST_SKIP() << "this build names a server";
    // The answer is set before the window opens because the box appears inside the click on the
    // button, where the test has no chance to step in.
    prompter->AnswerMessage(MessageButton::Action);
    test::WhenModal<WinAppErrReport>([this](WinAppErrReport* w) {
        // The stored default is true, but the window also takes into account whether a report can
        // be sent at all.
        EXPECT_FALSE(w->CBSendReport()->isChecked()) << "an offer that could not be kept";
        w->CBSendReport()->click();
        w->EFComment()->setPlainText(QStringLiteral("what I did"));
        w->PushButton1()->click();
        EXPECT_TRUE(w->isVisible()) << "the window stays with what was typed";
        EXPECT_EQ(w->EFComment()->toPlainText(), QStringLiteral("what I did"));
        ASSERT_EQ(prompter->Messages().size(), 1u);
        EXPECT_TRUE(prompter->Messages()[0].message.startsWith(QStringLiteral("レポートの送信先が設定されていない")));
        // Unticked, Continue goes on.
        w->CBSendReport()->click();
        w->PushButton1()->click();
    });
    ThrowInAnEvent();
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_TRUE(quits->empty());
}

// ---- the comment window -------------------------------------------------------

TEST_F(Reports, TheCommentWindowSendsItsLayoutAndCancelSendsNothing) {
    test::WhenModal<WinCommentReport>([](WinCommentReport* w) {
        EXPECT_EQ(w->size(), QSize(532, 335));
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible());
        w->PushButton1()->click();
    });
    KavioSystemReport::OpenCommentWindow();
    WaitForUpload();
    ASSERT_EQ(server.Requests().size(), 1);
    // A comment left empty is still sent. Its field is then just the label followed by two CRs,
    // one ending the label's line and one closing the empty text.
    EXPECT_EQ(server.Requests()[0].FormFields()[3].second,
              QStringLiteral("*Report:") + kCR + KavioSystemReport::GetAppInfo() + kCR + "*Comment:" + kCR + kCR);

    const auto before = KavioSystemReport::Soc();
    test::WhenModal<WinCommentReport>([](WinCommentReport* w) {
        w->EFComment()->setPlainText(QStringLiteral("never sent"));
        w->PushButton2()->click();
    });
    KavioSystemReport::OpenCommentWindow();
    // Time for an upload that should not exist to show itself before the count is compared.
    QTest::qWait(50);
    EXPECT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(KavioSystemReport::Soc(), before);
}

// A server that does not answer, then one that fails: the window stays with
// the text while the comment is on its way and after each failure; it goes
// once the server has taken the comment, which arrives as typed.
TEST_F(Reports, TheCommentWindowKeepsItsTextUntilTheServerHasTakenIt) {
    AppPref::AppPref_SetPref(QStringLiteral("KavioSystemReport:TimeoutSeconds"), QStringLiteral("1"));
    server.SetScript([](const test::HttpRequest&) { return test::HttpAnswer::Hang(); });
    const QString typed = QStringLiteral("The slideshow stops\nafter the third picture");
    // Set at the very end of the window's script. A failed ASSERT in there leaves only the lambda,
    // so this flag is what tells the test that all its steps ran.
    bool closedAtLast = false;
    test::WhenModal<WinCommentReport>([&](WinCommentReport* w) {
        w->EFComment()->setPlainText(typed);
        // The names only label the output; the behaviour comes from the script. The first round
        // meets the hanging server set above, and the end of that round sets the 500 that the
        // second one meets.
        for (const char* failure : {"no answer", "500"}) {
            SCOPED_TRACE(failure);
            const size_t boxes = prompter->Messages().size();
            w->PushButton1()->click();
            EXPECT_TRUE(w->isVisible()) << "the window waits for the answer";
            EXPECT_TRUE(w->IsSending());
            // isVisibleTo asks whether the label would show if the window does, so the answer
            // rests on the label's own state and not on the window's.
            EXPECT_TRUE(w->STSending()->isVisibleTo(w));
            EXPECT_TRUE(w->EFComment()->isReadOnly());
            EXPECT_FALSE(w->PushButton1()->isEnabled());
            ASSERT_TRUE(test::WaitUntil([&] { return !w->IsSending(); }, 20000));
            EXPECT_TRUE(w->isVisible()) << "not taken: the window stays";
            EXPECT_EQ(w->EFComment()->toPlainText(), typed);
            EXPECT_FALSE(w->EFComment()->isReadOnly());
            EXPECT_TRUE(w->PushButton1()->isEnabled());
            EXPECT_FALSE(w->STSending()->isVisibleTo(w));
            ASSERT_EQ(prompter->Messages().size(), boxes + 1);
            EXPECT_TRUE(prompter->Messages().back().message.startsWith(QStringLiteral("コメント情報の送信に失敗しました。")));
            server.SetScript([](const test::HttpRequest&) { return test::HttpAnswer::Reply(500); });
        }
        server.SetScript([](const test::HttpRequest&) { return test::HttpAnswer::Reply(200, "ok"); });
        w->PushButton1()->click();
        EXPECT_TRUE(test::WaitUntil([&] { return !w->isVisible(); }, 20000));
        closedAtLast = true;
    });
    KavioSystemReport::OpenCommentWindow();
    EXPECT_TRUE(closedAtLast);
    // Three clicks, three requests: the unanswered one counts too, since the server had received
    // it before the time-out ended it.
    ASSERT_EQ(server.Requests().size(), 3);
    const QString sent = server.Requests().last().FormFields()[3].second;
    // The typed text holds a line feed and the lines around it end in CR. The comparison shows
    // that the user's own line breaks are sent unchanged and not turned into CR.
    EXPECT_TRUE(sent.endsWith(QStringLiteral("*Comment:") + kCR + typed + kCR))
        << sent.toStdString();
    EXPECT_TRUE(prompter->Messages().back().message.startsWith(QStringLiteral("ご協力ありがとうございます。")));
}

TEST_F(Reports, WithoutAServerTheCommentWindowSaysSoAndKeepsTheComment) {
    AppPref::AppPref_SetPref(QStringLiteral("KavioSystemReport:Address"), QString());
    if (KavioSystemReport::CanSend()) GTEST_SKIP() << "this build names a server";
    prompter->AnswerMessage(MessageButton::Action);
    test::WhenModal<WinCommentReport>([this](WinCommentReport* w) {
        w->EFComment()->setPlainText(QStringLiteral("a long comment"));
        w->PushButton1()->click();
        // The box was answered within the click, so the window can be checked straight away,
        // without waiting for an upload.
        EXPECT_TRUE(w->isVisible()) << "not sent: the window stays open";
        EXPECT_EQ(w->EFComment()->toPlainText(), QStringLiteral("a long comment"));
        ASSERT_EQ(prompter->Messages().size(), 1u);
        EXPECT_TRUE(prompter->Messages()[0].message.startsWith(QStringLiteral("レポートの送信先が設定されていない")));
        // Nothing was sent, so the window is still open and has to be closed by its second button
        // before OpenCommentWindow can return.
        w->PushButton2()->click();
    });
    KavioSystemReport::OpenCommentWindow();
    QTest::qWait(50);
    EXPECT_TRUE(server.Requests().isEmpty());
}

} // namespace
} // namespace kavio
