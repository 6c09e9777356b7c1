/*
 * Keeps the settings of the version check and decides when an automatic check is due.
 * InitVerCheckMng loads the settings and then arms a one-shot timer; when it fires, CheckIfNeed
 * compares the clock with the last answered check and may start a checker through CheckNow.
 * SetCheckedDate moves that date forward, and SaveVerCheckMng puts the settings back into the
 * preferences. All functions share one state object, so loading must come before anything that
 * relies on stored values.
 */
#include "reports/VerCheckMng.h"

#include "core/prefs/AppPref.h"
#include "core/prefs/PrefsText.h"
#include "reports/AppVerChecker.h"
#include "reports/ServerAddress.h"
#include "runtime/Variant.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <cmath>
#include <utility>

namespace kavio::VerCheckMng {

namespace {

constexpr int64_t kVerCheckDefaultInterval = 7;
constexpr int64_t kVerCheckPrefVersion = 100;
constexpr int kVerCheckDefaultTimeoutMs = 30 * 1000;
constexpr int kVerCheckDelaySeconds = 10;
constexpr double kSecondsPerDay = 86400.0;

// lastCheckDate without a value means that nothing was loaded yet, which is distinct from 0,
// loaded but never checked. pending is a QPointer and turns null by itself when the timer object
// is deleted.
struct VerCheckState {
    int64_t checkIntervalDay = kVerCheckDefaultInterval;
    QString ignoreVer;
    std::optional<double> lastCheckDate;
    NowFn now;
    std::function<void()> checkedListener;
    int timeoutMs = kVerCheckDefaultTimeoutMs;
    QPointer<BackgroundVerChecker> pending;
};

VerCheckState& S() {
    static VerCheckState state;
    return state;
}

QString VerCheckKey(const char* key) { return QString::fromLatin1(key); }

} // namespace

int64_t CheckIntervalDay() { return S().checkIntervalDay; }
void SetCheckIntervalDay(int64_t days) { S().checkIntervalDay = days; }
QString IgnoreVer() { return S().ignoreVer; }
void SetIgnoreVer(const QString& code) { S().ignoreVer = code; }
std::optional<double> LastCheckDate() { return S().lastCheckDate; }
void SetLastCheckDate(std::optional<double> totalSeconds) { S().lastCheckDate = totalSeconds; }
void SetCheckedDate() {
    // The date is set before the listener runs, so the listener already reads the new one. The
    // listener is called through a copy and may therefore replace or clear itself.
    S().lastCheckDate = Now();
    if (const auto listener = S().checkedListener) listener();
}

void SetCheckedDateListener(std::function<void()> listener) { S().checkedListener = std::move(listener); }

void SetClock(NowFn now) { S().now = std::move(now); }

double Now() {
    if (S().now) return S().now();
    return TotalSecondsOf(QDateTime::currentDateTime());
}

void LoadSettings() {
    VerCheckState& s = S();
    const DictionaryRef stored = AppPref::AppPref_GetDict(VerCheckKey(AppPref::Keys::VerCheckMng));
    const QString compKey = QStringLiteral("CompVer");
    // The defaults first: a stored dictionary lacking a key keeps that one.
    s.lastCheckDate = 0.0;
    s.checkIntervalDay = kVerCheckDefaultInterval;
    // CompVer tells which reader a stored dictionary needs: 100 is accepted, 101 is left unread.
    if (!stored || !stored->HasKey(compKey) || stored->Value(compKey).IntegerValue() > kVerCheckPrefVersion) return;
    const QString ignoreKey = QStringLiteral("IgnoreVer");
    const QString intervalKey = QStringLiteral("CheckIntervalDay");
    const QString dateKey = QStringLiteral("LastCheckDate");
    if (stored->HasKey(ignoreKey)) s.ignoreVer = stored->Value(ignoreKey).StringValue();
    if (stored->HasKey(intervalKey)) s.checkIntervalDay = stored->Value(intervalKey).IntegerValue();
    if (stored->HasKey(dateKey)) {
        const double seconds = stored->Value(dateKey).DoubleValue();
        // A NaN or infinite date could keep the comparison in CheckIfNeed from ever becoming true.
        // Falling back to 0 makes the next automatic check due instead.
        s.lastCheckDate = std::isfinite(seconds) ? seconds : 0.0;
    }
}

void InitVerCheckMng() {
    LoadSettings();
    // The timer deletes itself once it has fired.
    S().pending = new BackgroundVerChecker(kVerCheckDelaySeconds);
}

void SaveVerCheckMng() {
    const VerCheckState& s = S();
    const DictionaryRef d = Dictionary::Create();
    d->SetValue(QStringLiteral("ClassName"), QStringLiteral("VerCheckMng"));
    d->SetValue(QStringLiteral("Version"), kVerCheckPrefVersion);
    d->SetValue(QStringLiteral("CompVer"), kVerCheckPrefVersion);
    d->SetValue(QStringLiteral("IgnoreVer"), s.ignoreVer);
    d->SetValue(QStringLiteral("CheckIntervalDay"), s.checkIntervalDay);
    // An unset date is written as 0 and so comes back as "no check yet".
    d->SetValue(QStringLiteral("LastCheckDate"), s.lastCheckDate.value_or(0.0));
    AppPref::AppPref_SetDict(VerCheckKey(AppPref::Keys::VerCheckMng), d);
}

QString ServerAddress() { return kavio::ServerAddress::Configured(kavio::ServerAddress::Service::VersionCheck); }

QUrl UsableAddress(const QString& address) { return kavio::ServerAddress::Usable(address); }

int RequestTimeoutMs() { return S().timeoutMs; }
// Zero or a negative value restores the default of 30000 ms.
void SetRequestTimeoutMs(int ms) { S().timeoutMs = ms > 0 ? ms : kVerCheckDefaultTimeoutMs; }

AppVersion RunningVersion() {
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    // Missing parts count as 0, so "5.1" gives 5, 1, 0.
    auto part = [&parts](int i) { return i < parts.size() ? PrefsText::LeadingInteger(parts[i]) : 0; };
    return {part(0), part(1), part(2)};
}

AppVerChecker* CheckNow(bool showCheckingUI, bool reportOutcome) {
    if (reportOutcome) return new AppVerCheckerUI(showCheckingUI);
    return new AppVerChecker(showCheckingUI);
}

AppVerChecker* CheckIfNeed() {
    const double now = Now();
    const VerCheckState& s = S();
    if (s.checkIntervalDay < 1) return nullptr;
    // Without a loaded date there is nothing to compare, and the check starts straight away.
    if (s.lastCheckDate) {
        const double elapsed = now - *s.lastCheckDate;
        const double interval = double(s.checkIntervalDay) * kSecondsPerDay;
        // With an interval of 7 the elapsed time must exceed 604800 seconds; exactly 7 days is not
        // enough. A last check dated in the future gives a negative elapsed time and starts
        // nothing. A date of 0 lies so far back that a check is due at ordinary intervals.
        if (!(elapsed > interval)) return nullptr;
    }
    return CheckNow(false, true);
}

// The timer is a child of this object and is destroyed with it, so it cannot fire afterwards.
BackgroundVerChecker::BackgroundVerChecker(int seconds) : timer_(new QTimer(this)) {
    timer_->setInterval(seconds * 1000);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &BackgroundVerChecker::Event_Action);
    timer_->start();
}

int BackgroundVerChecker::IntervalMs() const { return timer_->interval(); }
bool BackgroundVerChecker::IsSingleShot() const { return timer_->isSingleShot(); }

void BackgroundVerChecker::Event_Action() {
    // Matters when the action is called directly: the timer is still running then and would start
    // a second check.
    timer_->stop();
    try {
        CheckIfNeed();
    } catch (...) {
        // The automatic check fails silently; the next start tries again.
    }
    // Deletion is left to the event loop because this normally runs inside a signal of the
    // object's own timer. Until then PendingBackgroundChecker still answers this object.
    deleteLater();
}

BackgroundVerChecker* PendingBackgroundChecker() { return S().pending; }

void ResetForTesting() {
    VerCheckState& s = S();
    // Deleted before the state is overwritten, which would lose the pointer and leave an armed
    // timer behind. Deleting null is harmless, so this also works when none is pending.
    delete s.pending.data();
    s = VerCheckState{};
}

} // namespace kavio::VerCheckMng
