// The version-check bench on the module itself, a local scripted server and
// an injected clock: the values it shows, "SetToPref" as typed, the rule of
// "CheckIfNeed", the outcomes of "CheckNow", and the save at quit.
#include "devtools/testbench/WinDebugSandBox_VerCheck.h"

#include "core/archive/DictionaryServices.h"
#include "reports/AppVerCheckerSockert.h"
#include "reports/VerCheckFixture.h"

#include <QtCore/QLocale>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <limits>

namespace kavio {
namespace {

namespace VC = VerCheckMng;

// Drives the version-check window against the fixture's scripted server, with the module's time
// taken from `now`, which the tests move by hand. The window's fields go to the module by the
// third button, while the first two ask the server. Replies come in through the event loop, so a
// test waits for the recorded check date, a message or a window before it compares. Settings stay
// in memory until SaveVerCheckMng writes them to the preferences.
constexpr double kNow = 3789504000.0; // total seconds
// kNow is 43860 of these exactly, so the clock starts at a midnight.
constexpr double kDay = 86400.0;

class VerCheckBenchTest : public test::VerCheckFixture {
protected:
    // The base class comes first, as the settings, the clock and the server's reply are set on top
    // of what it prepares.
    void SetUp() override {
        VerCheckFixture::SetUp();
        VC::LoadSettings();
        // The lambda reads the member at each call, so a change to `now` moves the module's clock
        // at once.
        VC::SetClock([this] { return now; });
        // 506 is also the version the request names, so this reply offers nothing newer.
        server.Reply(200, test::VerCheckOffer("506"));
    }
    // The window goes before the fixture it was used with.
    void TearDown() override {
        delete WinDebugSandBox_VerCheck::Instance();
        VerCheckFixture::TearDown();
    }
    WinDebugSandBox_VerCheck* Open() {
        WinDebugSandBox_VerCheck* bench = WinDebugSandBox_VerCheck::Shared();
        bench->show();
        return bench;
    }
    // Goes through the fields and the button, so the window's own parsing of the interval is
    // tested with it.
    void SetToPref(const QString& interval, const QString& ignore) {
        WinDebugSandBox_VerCheck* bench = Open();
        bench->EFInterval()->setText(interval);
        bench->EFIgnore()->setText(ignore);
        bench->PushButton3()->click();
    }
    // The requests since `before`, once a check known to ask has had its
    // reply: a check that should have asked nothing before it would be
    // counted too.
    int RequestsThroughAControlCheck(qsizetype before) {
        // The new second gives this check a date no earlier one has, so the wait below ends on its
        // own reply. A last date of 0 with an interval of 1 makes it due. Both settings stay
        // changed afterwards, so a caller has to set its interval anew.
        now += 1;
        VC::SetLastCheckDate(0.0);
        VC::SetCheckIntervalDay(1);
        Open()->PushButton2()->click();
        EXPECT_TRUE(test::WaitUntil([&] { return VC::LastCheckDate() == now; }));
        QCoreApplication::processEvents();
        return int(server.Requests().size() - before);
    }

    double now = kNow;
};

TEST_F(VerCheckBenchTest, AtOpenTheModulesValuesAndTheNeverCheckedDateFormatted) {
    WinDebugSandBox_VerCheck* bench = Open();
    EXPECT_EQ(bench->windowTitle(), QStringLiteral("名称未設定"));
    EXPECT_EQ(bench->size(), QSize(329, 235));
    EXPECT_EQ(bench->EFInterval()->text(), QStringLiteral("7"));
    EXPECT_EQ(bench->EFIgnore()->text(), QString());
    const QLocale system = QLocale::system();
    // A stored date of 0 seconds is the start of 1904. The expected text is built with the
    // system's locale, so the test holds whatever the machine's formats are.
    EXPECT_EQ(bench->STLast()->text(), system.toString(QDate(1904, 1, 1), QLocale::ShortFormat) + QLatin1Char(' ') +
                                            system.toString(QTime(0, 0), QLocale::ShortFormat));
    EXPECT_NE(bench->STLast()->text(), QStringLiteral("(none)"));
    bench->close();

    // Only settings never loaded have no date at all.
    VC::ResetForTesting();
    VC::SetIgnoreVer(QStringLiteral("510"));
    VC::SetCheckIntervalDay(-3);
    bench = Open();
    EXPECT_EQ(bench->STLast()->text(), QStringLiteral("(none)"));
    EXPECT_EQ(bench->EFInterval()->text(), QStringLiteral("-3"));
    EXPECT_EQ(bench->EFIgnore()->text(), QStringLiteral("510"));
}

TEST_F(VerCheckBenchTest, SetToPrefTakesTheIgnoredVersionAsTypedAndTheIntervalAsATruncatedNumber) {
    // The leading number counts and the rest is dropped, so "12days" gives 12 and "abc" gives 0.
    // Fractions are cut towards zero: "-2.7" gives -2, not -3. Numbers too large for int64_t stop
    // at its limits.
    const struct {
        const char* typed;
        int64_t interval;
    } cases[] = {
        {"14", 14},
        {"3.9", 3},
        {"-2", -2},
        {"-2.7", -2},
        {"abc", 0},
        {"", 0},
        {" 5", 5},
        {"12days", 12},
        {"1e30", std::numeric_limits<int64_t>::max()},
        {"-1e30", std::numeric_limits<int64_t>::min()},
        {"1e999", std::numeric_limits<int64_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SetToPref(QString::fromLatin1(c.typed), QStringLiteral(" 5.1 beta"));
        EXPECT_EQ(VC::CheckIntervalDay(), c.interval);
        EXPECT_EQ(VC::IgnoreVer(), QStringLiteral(" 5.1 beta"));
    }
    // The loop left " 5.1 beta" set, so this shows that an empty field clears it.
    SetToPref(QStringLiteral("7"), QString());
    EXPECT_EQ(VC::IgnoreVer(), QString()) << "an empty field ignores no version";
    EXPECT_FALSE(AppPref::AppPref_GetDict(QString::fromLatin1(AppPref::Keys::VerCheckMng)))
        << "nothing stored before the quit";
}

TEST_F(VerCheckBenchTest, CheckIfNeedAsksQuietlyOnlyPastTheInterval) {
    // Never checked: one quiet request, the date of its reply recorded.
    Open()->PushButton2()->click();
    ASSERT_TRUE(test::WaitUntil([&] { return VC::LastCheckDate() == kNow; }));
    EXPECT_EQ(server.Targets(), QList<QByteArray>{"/cgi/ver_kavio/vercheck.cgi?ver=506"});
    EXPECT_TRUE(Windows<WinVerCheckChecking>().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompter->Messages().empty()) << "no box for a quiet check";

    // Within the interval and at its very end: nothing.
    for (double later : {kDay, 7 * kDay}) {
        now = kNow + later;
        Open()->PushButton2()->click();
    }
    // Past it: one more.
    now = kNow + 7 * kDay + 1;
    Open()->PushButton2()->click();
    ASSERT_TRUE(test::WaitUntil([&] { return VC::LastCheckDate() == now; }));
    QCoreApplication::processEvents();
    // Counted after the second reply, so a request from the two clicks within the interval would
    // show here as a third.
    EXPECT_EQ(server.Requests().size(), 2);
    EXPECT_TRUE(prompter->Messages().empty());
}

TEST_F(VerCheckBenchTest, AnIntervalBelowOneStopsCheckIfNeed) {
    for (const char* typed : {"abc", "", "0", "-2"}) {
        SCOPED_TRACE(typed);
        SetToPref(QString::fromLatin1(typed), QString());
        // With 1000 days passed, only the interval itself can hold the check back.
        now += 1000 * kDay;
        // Taken before the click, so that a request it sends by mistake is counted with the
        // control check's.
        const qsizetype before = server.Requests().size();
        Open()->PushButton2()->click();
        EXPECT_EQ(RequestsThroughAControlCheck(before), 1) << "only the control check asked";
    }
}

TEST_F(VerCheckBenchTest, CheckNowShowsProgressThenTheOutcomeAndTheFieldsKeepTheirValues) {
    WinDebugSandBox_VerCheck* bench = Open();
    bench->EFInterval()->setText(QStringLiteral("3.9"));
    bench->EFIgnore()->setText(QStringLiteral("507"));
    const QString last = bench->STLast()->text();

    // The answer is set before the click, ready for the box that comes with the reply.
    prompter->AnswerMessage(MessageButton::Action);
    bench->PushButton1()->click();
    ASSERT_EQ(Windows<WinVerCheckChecking>().size(), 1);
    ASSERT_TRUE(test::WaitUntil([&] { return prompter->Messages().size() == 1; }));
    EXPECT_EQ(prompter->Messages()[0].message, QStringLiteral("利用可能なアップデートはありません。"));
    EXPECT_EQ(VC::LastCheckDate(), kNow);

    // 508 is newer than 506, so this time a window opens, showing it as 5.0.8, and the count of
    // messages stays at 1.
    server.Reply(200, test::VerCheckOffer("508"));
    bench->PushButton1()->click();
    ASSERT_TRUE(test::WaitUntil([&] { return Windows<WinVerCheckResp>().size() == 1; }));
    EXPECT_EQ(Windows<WinVerCheckResp>().first()->STNewVer()->text(), QStringLiteral("5.0.8"));
    EXPECT_EQ(prompter->Messages().size(), 1);

    // Neither outcome writes the typed values to the module or the module's values back to the
    // fields.
    EXPECT_EQ(bench->EFInterval()->text(), QStringLiteral("3.9"));
    EXPECT_EQ(bench->EFIgnore()->text(), QStringLiteral("507"));
    EXPECT_EQ(bench->STLast()->text(), last) << "the label keeps the date of its opening";
    EXPECT_EQ(VC::IgnoreVer(), QString()) << "typed, not set";
}

TEST_F(VerCheckBenchTest, TheValuesSetAreSavedAtQuit) {
    SetToPref(QStringLiteral("30"), QStringLiteral("509"));
    VC::SaveVerCheckMng();
    const DictionaryRef saved = AppPref::AppPref_GetDict(QString::fromLatin1(AppPref::Keys::VerCheckMng));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Value(QStringLiteral("CheckIntervalDay")).IntegerValue(), 30);
    EXPECT_EQ(saved->Value(QStringLiteral("IgnoreVer")).StringValue(), QStringLiteral("509"));
    // No check was made in this test, so the date saved is the one for never checked.
    EXPECT_EQ(saved->Value(QStringLiteral("LastCheckDate")).DoubleValue(), 0.0);

    // A new window shows them.
    delete WinDebugSandBox_VerCheck::Instance();
    VC::LoadSettings();
    EXPECT_EQ(Open()->EFInterval()->text(), QStringLiteral("30"));
    EXPECT_EQ(Open()->EFIgnore()->text(), QStringLiteral("509"));
}

} // namespace
} // namespace kavio
