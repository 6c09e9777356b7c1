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

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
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

const QChar kCR(13);

// Acts on the modal window of type T once its own loop shows it.
template <class T>
void WhenReportModal(std::function<void(T*)> act) {
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act] {
        auto* window = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (window && window->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(window);
            return;
        }
        if (clock->elapsed() < 20000) return;
        timer->stop();
        timer->deleteLater();
        ADD_FAILURE() << "the modal window did not come";
    });
    timer->start();
}

class Reports : public ::testing::Test {
protected:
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
        ASSERT_TRUE(KavioSystemReport::Soc());
        const auto soc = KavioSystemReport::Soc();
        ASSERT_TRUE(test::WaitUntil([&] { return soc->IsFinished(); }, 20000));
        QCoreApplication::processEvents();
    }

    test::ScopedXdgHome xdg;
    test::HttpResponder server;
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope{prompter};
};

// ---- texts ------------------------------------------------------------------

TEST_F(Reports, AppInfoHasItsThreeLabelledLines) {
    const QStringList lines = KavioSystemReport::GetAppInfo().split(kCR);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Version      : 5.0.6"));
    EXPECT_EQ(lines[1], QStringLiteral("LongVersion  : ") + AppVersion::LongVersion());
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("OSVersion    : ")));
    EXPECT_TRUE(AppVersion::PackageInfo().startsWith(QStringLiteral("5.0.6 linux_")));
}

TEST_F(Reports, ExceptionReportsNestTheirCausesOutermostFirst) {
    RuntimeException plain(QStringLiteral("plain"));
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
        OutOfBoundsException e(QStringLiteral("index 9"));
        e.SetStack({QStringLiteral("C.Deep")});
        throw e;
    } catch (...) {
        inner = std::current_exception();
    }
    std::exception_ptr middle;
    try {
        ErrMng::KavioException e(QStringLiteral("middle"), 0, inner);
        e.SetStack({});
        throw e;
    } catch (...) {
        middle = std::current_exception();
    }
    ErrMng::KavioException outer(QStringLiteral("outer"), 0, middle);
    outer.SetStack({QStringLiteral("O.Top")});
    const QString report = KavioSystemReport::GetExceptionReport(outer);
    EXPECT_EQ(report, QStringLiteral("ErrMng.KavioException") + kCR + "outer" + kCR + "StackTrace:" + kCR + "O.Top" +
                          kCR + "is caused ..." + kCR + "ErrMng.KavioException" + kCR + "middle" + kCR +
                          "StackTrace:" + kCR + kCR + "is caused ..." + kCR + "OutOfBoundsException" + kCR +
                          "index 9" + kCR + "StackTrace:" + kCR + "C.Deep");

    // The report text around it, and the two messages with empty fields.
    EXPECT_EQ(KavioSystemReport::ReportText(plain), QStringLiteral("AppInfo:") + kCR + KavioSystemReport::GetAppInfo() +
                                                        kCR + kCR + "ExcptionReport:" + kCR +
                                                        KavioSystemReport::GetExceptionReport(plain));
    EXPECT_EQ(KavioSystemReport::ErrorReportMessage({}, {}, {}),
              QStringLiteral("*Comment:") + kCR + kCR + "*Reply:" + kCR + kCR + "*Report:" + kCR);
    EXPECT_EQ(KavioSystemReport::CommentMessage(QStringLiteral("info"), {}),
              QStringLiteral("*Report:") + kCR + "info" + kCR + "*Comment:" + kCR + kCR);
}

// ---- the setting ------------------------------------------------------------

TEST_F(Reports, TheSendSettingDefaultsToTrueAndAStoredFalseSurvives) {
    struct Case {
        const char* what;
        std::function<void()> store;
        bool before;
        bool expected;
    };
    const Case cases[] = {
        {"nothing stored", [] {}, false, true},
        {"an untagged dictionary", [] {
             auto d = std::make_shared<Dictionary>();
             d->SetValue(Variant(QStringLiteral("ShouldSendErrAsDefault")), Variant(false));
             AppPref::AppPref_SetDict(QStringLiteral("KavioSystemReport"), d);
         }, false, true},
        {"tagged without the entry", [] {
             AppPref::AppPref_SetDict(QStringLiteral("KavioSystemReport"),
                                      DictionaryServices::CreateSignedDict(QStringLiteral("KavioSystemReport")));
         }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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
    KavioSystemReport::SetShouldSendErrAsDefault(true);
    KavioSystemReport::InitSystemReport();
    EXPECT_FALSE(KavioSystemReport::ShouldSendErrAsDefault());
}

// ---- uploads ----------------------------------------------------------------

TEST_F(Reports, TheFourFieldsArriveUnchangedInTheirOrder) {
    const QString message = QStringLiteral("a+b & c=d") + kCR + QStringLiteral("日本語 100% ?x#y");
    KavioSystemReport::SendCommentReport(message);
    EXPECT_FALSE(KavioSystemReport::Soc()->IsSent()) << "nothing has answered yet";
    WaitForUpload();
    ASSERT_EQ(server.Requests().size(), 1);
    const test::HttpRequest& request = server.Requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/cgi/report.cgi");
    EXPECT_EQ(request.headers.at("content-type"), "application/x-www-form-urlencoded");
    const QList<std::pair<QString, QString>> expected = {{"app", "kavio"},
                                                         {"type", "comment"},
                                                         {"title", "Message from Kavio"},
                                                         {"msg", message}};
    EXPECT_EQ(request.FormFields(), expected);
    EXPECT_TRUE(KavioSystemReport::Soc()->IsSent());
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_TRUE(prompter->Messages()[0].message.startsWith(QStringLiteral("ご協力ありがとうございます。")));
}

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
             server.SetScript([](const test::HttpRequest&) { return test::HttpAnswer::Hang(); });
             AppPref::AppPref_SetPref(QStringLiteral("KavioSystemReport:TimeoutSeconds"), QStringLiteral("1"));
         }, false},
        {"a refused port", [] {
             AppPref::AppPref_SetPref(QStringLiteral("KavioSystemReport:Address"), QStringLiteral("http://127.0.0.1:1/cgi/report.cgi"));
         }, false},
        {"plain http to another host", [] {
             AppPref::AppPref_SetPref(QStringLiteral("KavioSystemReport:Address"), QStringLiteral("http://example.org/cgi/report.cgi"));
         }, false},
        {"no address at all", [] {
             AppPref::AppPref_SetPref(QStringLiteral("KavioSystemReport:Address"), QString());
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = std::make_shared<ScriptedPrompter>();
        ModMessage::ScopedPrompter inner(p);
        c.arrange();
        if (QString(c.what) == "no address at all" && !AppVersion::MakerServer().isEmpty()) continue;
        KavioSystemReport::SendErrReport(QStringLiteral("m"));
        WaitForUpload();
        EXPECT_EQ(KavioSystemReport::Soc()->IsSent(), c.sent);
        ASSERT_EQ(p->Messages().size(), 1u);
        EXPECT_EQ(p->Messages()[0].message.startsWith(QStringLiteral("エラー情報を作者宛に送信しました。")), c.sent);
        if (!c.sent) {
            EXPECT_TRUE(p->Messages()[0].message.startsWith(QStringLiteral("エラー情報の送信に失敗しました。")));
            EXPECT_TRUE(p->Messages()[0].message.contains(QStringLiteral("https://example.org/ よりご連絡下さい。")));
        }
        AppPref::AppPref_SetPref(QStringLiteral("KavioSystemReport:Address"), server.Url(QStringLiteral("/cgi/report.cgi")));
        AppPref::AppPref_SetPref(QStringLiteral("KavioSystemReport:TimeoutSeconds"), QString());
    }
}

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
        KavioSystemReport::InstallHooks();
        quits = std::make_shared<std::vector<int>>();
        auto q = quits;
        oldQuit = ErrMng::SetQuitHook([q](int code) { q->push_back(code); });
    }
    void TearDown() override {
        ErrMng::SetQuitHook(oldQuit);
        ErrMng::SetExceptionWindow(nullptr);
        ErrMng::SetSleepHook(nullptr);
        Reports::TearDown();
    }
    // An exception thrown in an event handler, as the application object
    // delivers it.
    void ThrowInAnEvent() {
        ErrMng::RunGuarded([]() -> bool { throw OutOfBoundsException(QStringLiteral("index 7 of 3")); });
    }
    std::shared_ptr<std::vector<int>> quits;
    ErrMng::QuitHook oldQuit;
};

TEST_F(ErrorWindow, UntickedSendsNothingAndContinueGoesOn) {
    KavioSystemReport::SetShouldSendErrAsDefault(false);
    WhenReportModal<WinAppErrReport>([](WinAppErrReport* w) {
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
    WhenReportModal<WinAppErrReport>([](WinAppErrReport* w) {
        EXPECT_FALSE(w->EFReport()->isVisible());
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
        w->CBSendReport()->click();
        w->PushButton1()->click();
    });
    ThrowInAnEvent();
    EXPECT_TRUE(server.Requests().isEmpty());
}

TEST_F(ErrorWindow, TickedSendsCommentReplyAndTheEditedReport) {
    KavioSystemReport::SetShouldSendErrAsDefault(true);
    QString shown;
    WhenReportModal<WinAppErrReport>([&shown](WinAppErrReport* w) {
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
    EXPECT_EQ(fields[1].second, QStringLiteral("report"));
    EXPECT_EQ(fields[2].second, QStringLiteral("ExceptionReport from Kavio"));
    const QString msg = fields[3].second;
    EXPECT_TRUE(msg.startsWith(QStringLiteral("*Comment:") + kCR + "It broke & I = sad" + kCR + "*Reply:" + kCR +
                               "me@example.org" + kCR + "*Report:" + kCR + "AppInfo:" + kCR))
        << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("OutOfBoundsException") + kCR + "index 7 of 3" + kCR + "StackTrace:"));
    EXPECT_FALSE(shown.isEmpty()) << "the report area holds the text while hidden";

    // A report changed in the opened area goes as changed.
    WhenReportModal<WinAppErrReport>([](WinAppErrReport* w) {
        w->DTDetail()->click();
        w->EFReport()->setPlainText(QStringLiteral("edited"));
        w->PushButton1()->click();
    });
    ThrowInAnEvent();
    WaitForUpload();
    ASSERT_EQ(server.Requests().size(), 2);
    EXPECT_TRUE(server.Requests()[1].FormFields()[3].second.endsWith(QStringLiteral("*Report:") + kCR + "edited"));
}

TEST_F(ErrorWindow, QuitDeliversTheReportBeforeEndingWithNoBox) {
    KavioSystemReport::SetShouldSendErrAsDefault(true);
    WhenReportModal<WinAppErrReport>([](WinAppErrReport* w) { w->PushButton2()->click(); });
    ThrowInAnEvent();
    // The pause before quitting ran the loop until the upload ended.
    ASSERT_EQ(server.Requests().size(), 1);
    ASSERT_TRUE(KavioSystemReport::Soc());
    EXPECT_TRUE(KavioSystemReport::Soc()->IsSent());
    EXPECT_EQ(*quits, std::vector<int>{0});
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompter->Messages().empty()) << "no box while quitting";
}

// ---- the comment window -------------------------------------------------------

TEST_F(Reports, TheCommentWindowSendsItsLayoutAndCancelSendsNothing) {
    WhenReportModal<WinCommentReport>([](WinCommentReport* w) {
        EXPECT_EQ(w->size(), QSize(532, 335));
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible());
        w->PushButton1()->click();
    });
    KavioSystemReport::OpenCommentWindow();
    WaitForUpload();
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(server.Requests()[0].FormFields()[3].second,
              QStringLiteral("*Report:") + kCR + KavioSystemReport::GetAppInfo() + kCR + "*Comment:" + kCR + kCR);

    const auto before = KavioSystemReport::Soc();
    WhenReportModal<WinCommentReport>([](WinCommentReport* w) {
        w->EFComment()->setPlainText(QStringLiteral("never sent"));
        w->PushButton2()->click();
    });
    KavioSystemReport::OpenCommentWindow();
    QTest::qWait(50);
    EXPECT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(KavioSystemReport::Soc(), before);
}

} // namespace
} // namespace kavio
