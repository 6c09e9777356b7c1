// VerCheckMng: the check for a newer version of the program against a web
// server. It holds three settings (the interval of the automatic check in
// days, the version the user chose not to be told about, the time of the
// last answered check), kept in the preferences under "VerCheckMng", and
// starts checks on demand (CheckNow) or automatically, at most once per run,
// 10 seconds after start-up when the interval has passed (CheckIfNeed, run
// by the one-shot BackgroundVerChecker that InitVerCheckMng arms).
//
// The server's address is a user setting ("VerCheckMng:ServerAddress" in the
// preferences; absent: the address the build was configured with, by
// default none; see ServerAddress). Only an https address is used, or an
// http one on this machine's loopback interface (a local test server); with
// none set, or one that may not be used, the check fails at once, says so
// when it is interactive, and nothing leaves the machine.
//
// Dates are kept as total seconds (runtime/TotalSeconds.h): seconds since
// 1904-01-01 00:00 on the local wall clock, as a double, the form the
// preferences store.
//
// Main thread only: start-up, the save at quit, the windows and the
// checker's network events all run there. Loading and saving pass on what
// they raise.
#pragma once

#include "runtime/TotalSeconds.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <cstdint>
#include <functional>
#include <optional>

class QDateTime;
class QTimer;

namespace kavio {

class AppVerChecker;

namespace VerCheckMng {

// ---- settings

int64_t CheckIntervalDay();
// Any value is kept unchanged; below 1 switches the automatic check off.
void SetCheckIntervalDay(int64_t days);
QString IgnoreVer();
void SetIgnoreVer(const QString& code);
// Total seconds of the last answered check; nullopt before the settings
// were loaded. 0 stands for no check yet.
std::optional<double> LastCheckDate();
void SetLastCheckDate(std::optional<double> totalSeconds);
// Records an answered check: LastCheckDate becomes the clock's time, and
// the listener (the windows that show it) is told.
void SetCheckedDate();
// Called after each SetCheckedDate; empty for none.
void SetCheckedDateListener(std::function<void()> listener);

// Reads the stored dictionary into the settings: the defaults (interval 7,
// no check yet) when there is none, it lacks "CompVer" or "CompVer" is above
// 100; else "IgnoreVer", "CheckIntervalDay" and "LastCheckDate", a missing
// one keeping its default.
void LoadSettings();
// Start-up: LoadSettings, then arms the automatic check (10 seconds).
void InitVerCheckMng();
// Writes the six entries ("ClassName", "Version", "CompVer", "IgnoreVer",
// "CheckIntervalDay", "LastCheckDate": 0 when unset) into the preferences,
// in memory.
void SaveVerCheckMng();

// ---- dates

// Total seconds (runtime/TotalSeconds.h).
using ::kavio::DateOfTotalSeconds;
using ::kavio::TotalSecondsOf;
// The current time as total seconds; replaceable for tests (empty restores
// the system clock).
using NowFn = std::function<double()>;
void SetClock(NowFn now);
double Now();

// ---- the server

inline constexpr char kServerAddressKey[] = "VerCheckMng:ServerAddress";
// The configured address: the setting when stored, else the build's default.
QString ServerAddress();
// The address a check may ask (ServerAddress::Usable); anything else gives
// an invalid URL.
QUrl UsableAddress(const QString& address);
// How long a request may go without data before it fails (30 s; tests
// shorten it).
int RequestTimeoutMs();
void SetRequestTimeoutMs(int ms);
// The largest reply read, in bytes (64 KiB); a longer one is invalid.
inline constexpr qint64 kMaxReplyBytes = 64 * 1024;

// ---- the running version

// Major, minor and bug-fix numbers of the running program (from the
// application's version text, "5.0.6").
struct AppVersion {
    int64_t major = 0;
    int64_t minor = 0;
    int64_t bugFix = 0;
};
AppVersion RunningVersion();

// ---- starting checks

// Starts one check at once and returns its checker. reportOutcome: the
// outcome is shown (AppVerCheckerUI), else only kept by the checker.
// showCheckingUI: a progress window while it runs, and every outcome is
// reported. The checker releases itself once its outcome was handled,
// unless an update window holds it: keep a QPointer to watch it.
AppVerChecker* CheckNow(bool showCheckingUI, bool reportOutcome);
// The automatic check: started (CheckNow(false, true)) unless the interval
// is below 1 or no more than the interval has passed since the last
// answered check. Answers the checker started, or nullptr.
AppVerChecker* CheckIfNeed();

// ---- the automatic check's timer

// A one-shot timer that runs CheckIfNeed once, `seconds` after it was made,
// and then deletes itself. Anything the check raises is dropped.
class BackgroundVerChecker : public QObject {
    Q_OBJECT
public:
    explicit BackgroundVerChecker(int seconds);
    int IntervalMs() const;
    bool IsSingleShot() const;
    // The timer's action (called by the timer; tests call it at once).
    void Event_Action();

private:
    QTimer* timer_;
};
// The timer armed by InitVerCheckMng while it has not fired; nullptr else.
BackgroundVerChecker* PendingBackgroundChecker();

// Back to the state before start-up: settings unset, clock, timeout and
// timer reset (tests).
void ResetForTesting();

} // namespace VerCheckMng
} // namespace kavio
