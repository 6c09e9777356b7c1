/*
 * Covers the stored settings of the version check and the decision built on them, whether an
 * automatic check is due. Tests put a dictionary into the preferences or set values directly, load
 * or save, and read the result back; ResetForTesting drops what is in memory, so that the next
 * load has to find it again. The later tests convert dates to seconds, run the decision against a
 * set clock and fire the start-up timer by hand.
 */
#include "reports/VerCheckMng.h"
#include "reports/AppVerCheckerSockert.h"

#include "VerCheckFixture.h"

#include <QtCore/QTimeZone>

using namespace kavio;
namespace VC = kavio::VerCheckMng;

namespace {

class VerCheckSettingsTest : public test::VerCheckFixture {};

// Stores the entries under the name LoadSettings reads. The pairs are listed by the caller, so a
// test can leave a key out, "CompVer" included.
DictionaryRef VerCheckStored(const QList<std::pair<const char*, Variant>>& entries) {
    const DictionaryRef d = Dictionary::Create();
    for (const auto& [key, value] : entries) d->SetValue(key, value);
    AppPref::AppPref_SetDict(QStringLiteral("VerCheckMng"), d);
    return d;
}

TEST_F(VerCheckSettingsTest, LoadsTheStoredDictionaryOrDefaults) {
    // First start.
    VC::LoadSettings();
    EXPECT_EQ(VC::CheckIntervalDay(), 7);
    EXPECT_EQ(VC::LastCheckDate(), 0.0);
    EXPECT_EQ(VC::IgnoreVer(), "");

    // Readable.
    VerCheckStored({{"CompVer", 100}, {"IgnoreVer", "507"}, {"CheckIntervalDay", 3}, {"LastCheckDate", 3789504000.0}});
    VC::LoadSettings();
    EXPECT_EQ(VC::CheckIntervalDay(), 3);
    EXPECT_EQ(VC::LastCheckDate(), 3789504000.0);
    EXPECT_EQ(VC::IgnoreVer(), "507");

    // Not read: a newer store, or no "CompVer".
    for (const int64_t comp : {int64_t(101), int64_t(-1)}) {
        // Without this the values loaded above would still be in memory, and a store that was not
        // read could not be told from one that was.
        VC::ResetForTesting();
        // -1 is not stored; it stands for the case that has no "CompVer" at all.
        if (comp < 0)
            VerCheckStored({{"IgnoreVer", "507"}, {"CheckIntervalDay", 3}, {"LastCheckDate", 5.0}});
        else
            VerCheckStored({{"CompVer", comp}, {"IgnoreVer", "507"}, {"CheckIntervalDay", 3}, {"LastCheckDate", 5.0}});
        VC::LoadSettings();
        // All three fall back although each stored value is usable: the dictionary is refused as a
        // whole.
        EXPECT_EQ(VC::CheckIntervalDay(), 7) << comp;
        EXPECT_EQ(VC::LastCheckDate(), 0.0) << comp;
        EXPECT_EQ(VC::IgnoreVer(), "") << comp;
    }

    // A key missing keeps that setting's default, and start-up still arms
    // the automatic check.
    VC::ResetForTesting();
    VerCheckStored({{"CompVer", 100}, {"CheckIntervalDay", 0}});
    VC::InitVerCheckMng();
    EXPECT_EQ(VC::CheckIntervalDay(), 0);
    EXPECT_EQ(VC::LastCheckDate(), 0.0);
    EXPECT_EQ(VC::IgnoreVer(), "");
    // The timer is armed even with an interval of 0; whether a check is due is decided later, by
    // CheckIfNeed.
    EXPECT_NE(VC::PendingBackgroundChecker(), nullptr);
}

TEST_F(VerCheckSettingsTest, SavesSixEntriesInOrderAndSurvivesARestart) {
    VC::SetCheckIntervalDay(-2);
    VC::SetIgnoreVer("507");
    VC::SaveVerCheckMng();
    DictionaryRef d = AppPref::AppPref_GetDict(QStringLiteral("VerCheckMng"));
    ASSERT_TRUE(d);
    const char* keys[] = {"ClassName", "Version", "CompVer", "IgnoreVer", "CheckIntervalDay", "LastCheckDate"};
    // An ASSERT, since the loop below reads entries by index.
    ASSERT_EQ(d->Count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d->Key(i).StringValue(), QString::fromLatin1(keys[i]));
    EXPECT_EQ(d->Value("ClassName").StringValue(), "VerCheckMng");
    EXPECT_EQ(d->Value("Version").IntegerValue(), 100);
    EXPECT_EQ(d->Value("CompVer").IntegerValue(), 100);
    // No date yet: 0.
    EXPECT_EQ(d->Value("LastCheckDate").VarType(), Variant::TypeDouble);
    EXPECT_EQ(d->Value("LastCheckDate").DoubleValue(), 0.0);

    // Through the file and back.
    VC::SetLastCheckDate(3789504000.0);
    VC::SaveVerCheckMng();
    ASSERT_TRUE(AppPref::SaveAppPref());
    VC::ResetForTesting();
    // Reads the file again, so the values checked below have been through the disk and not just
    // through memory.
    AppPref::InitAppPref();
    VC::LoadSettings();
    EXPECT_EQ(VC::CheckIntervalDay(), -2);
    EXPECT_EQ(VC::IgnoreVer(), "507");
    EXPECT_EQ(VC::LastCheckDate(), 3789504000.0);
}

TEST_F(VerCheckSettingsTest, TotalSecondsCountFrom1904OnTheLocalClock) {
    // The same wall-clock day in two time specs. From 1 January 1904 to this day are 43860 days,
    // times 86400 gives the 3789504000 expected below.
    const QDateTime utcDay(QDate(2024, 1, 31), QTime(0, 0), Qt::UTC);
    const QDateTime local(QDate(2024, 1, 31), QTime(0, 0), Qt::LocalTime);
    // Whatever the machine's zone, local midnight is the serial midnight.
    EXPECT_EQ(VC::TotalSecondsOf(local), 3789504000.0);
    EXPECT_EQ(VC::DateOfTotalSeconds(3789504000.0), local);
    // The two specs name the same moment only where the machine's zone has no offset on that day.
    if (QTimeZone::systemTimeZone().offsetFromUtc(utcDay) == 0) {
        EXPECT_EQ(VC::TotalSecondsOf(utcDay), 3789504000.0);
    }
}

// The automatic check against a clock the test sets.
TEST_F(VerCheckSettingsTest, ChecksOnlyWhenTheIntervalHasPassed) {
    const double week = 7 * 86400.0;
    const double stored = 3789504000.0;
    // The interval must be exceeded: 604801 seconds after the last check starts one, 604800 does
    // not. A date of 0.0 and an unset one both count as due, a clock that has gone backwards does
    // not, and an interval of 0 or less turns the check off even without a date.
    struct Case {
        const char* label;
        int64_t interval;
        std::optional<double> last;
        double now;
        bool checks;
    } cases[] = {
        {"no date yet", 7, 0.0, stored, true},
        {"never loaded", 7, std::nullopt, stored, true},
        {"one second over", 7, stored, stored + week + 1, true},
        {"exactly the interval", 7, stored, stored + week, false},
        {"within", 7, stored, stored + 3600, false},
        {"clock set back", 7, stored, stored - week - 1, false},
        {"interval 0", 0, 0.0, stored, false},
        {"interval negative", -3, 0.0, stored, false},
    };
    SetAddress(QString()); // whatever starts fails at once, quietly
    for (const Case& c : cases) {
        VC::SetCheckIntervalDay(c.interval);
        VC::SetLastCheckDate(c.last);
        VC::SetClock([&c] { return c.now; });
        // Null when nothing is due, otherwise the checker already at work.
        QPointer<AppVerChecker> started = VC::CheckIfNeed();
        EXPECT_EQ(started != nullptr, c.checks) << c.label;
        if (started) {
            // The automatic check shows nothing of itself.
            EXPECT_EQ(started->CheckSocket()->CheckingWindow(), nullptr) << c.label;
            // Lets this check end before the next case changes the clock and the date.
            EXPECT_TRUE(WaitDone(started));
        }
    }
    EXPECT_TRUE(prompter->Messages().empty());
    EXPECT_TRUE(Windows<WinVerCheckResp>().isEmpty());
}

TEST_F(VerCheckSettingsTest, StartUpArmsOneTimerOfTenSecondsThatChecksOnce) {
    server.Reply(200, "nothing here");
    VC::InitVerCheckMng();
    QPointer<VC::BackgroundVerChecker> timer = VC::PendingBackgroundChecker();
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->IntervalMs(), 10000);
    EXPECT_TRUE(timer->IsSingleShot());
    // Arming alone sends nothing.
    EXPECT_TRUE(server.Targets().isEmpty());
    // Does what the timer would do after its ten seconds, without the wait.
    timer->Event_Action();
    EXPECT_TRUE(WaitGone(timer.data()));
    EXPECT_TRUE(test::WaitUntil([&] { return server.Targets().size() == 1; }));
    EXPECT_EQ(server.Targets().value(0), "/cgi/ver_kavio/vercheck.cgi?ver=506");
    EXPECT_EQ(VC::PendingBackgroundChecker(), nullptr);
    // An error page is no answer: the date stays, and nothing is shown.
    QTest::qWait(200);
    // The request reaching the server does not mean its reply has been handled, hence the pause
    // before the date and the messages are read.
    EXPECT_EQ(VC::LastCheckDate(), 0.0);
    EXPECT_TRUE(prompter->Messages().empty());
}

} // namespace
