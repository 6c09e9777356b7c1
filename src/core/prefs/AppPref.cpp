/*
 * Holds one shared PrefMng, which the other functions fetch through PM. The mutex guards the
 * pointer alone: callers work on their own copy after the lock is released. Until InitAppPref has
 * set it, the setters do nothing and the getters give empty results, but SaveAppPref raises.
 */
#include "core/prefs/AppPref.h"

#include "core/errors/LogMng.h"
#include "core/prefs/PrefsText.h"
#include "core/prefs/SpFolders.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <mutex>

namespace kavio::AppPref {

namespace {
std::mutex g_mutex;
std::shared_ptr<PrefMng> g_pm;
} // namespace

std::shared_ptr<PrefMng> PM() {
    std::lock_guard lock(g_mutex);
    return g_pm;
}

void InitAppPref() {
    // The developer log keeps its break message here.
    LogMng::BindBreakMsgStore([] { return AppPref_GetPref(QString::fromLatin1(Keys::BreakMsg)); },
                              [](const QString& text) { AppPref_SetPref(QString::fromLatin1(Keys::BreakMsg), text); });
    // Comes after the binding above, so the log has its break message functions even when there is
    // no settings folder; they then find no store.
    const QString file = SpFolders::AppPrefFile();
    if (file.isEmpty()) return;
    auto pm = std::make_shared<PrefMng>();
    {
        // The lock ends before the file is loaded: g_mutex is not recursive, so a call to PM on
        // this thread while holding it would deadlock.
        std::lock_guard lock(g_mutex);
        g_pm = pm;
    }
    pm->InitWithFolderItem(file);
}

int64_t VersionNum() {
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    // A missing part counts as 0, so "5.1" gives 510.
    auto part = [&parts](int i) { return i < parts.size() ? PrefsText::LeadingInteger(parts[i]) : 0; };
    return part(0) * 100 + part(1) * 10 + part(2);
}

bool SaveAppPref() {
    // Set before the write so that the saved file carries it; without a store this does nothing
    // and the check below raises.
    AppPref_SetPref(QString::fromLatin1(Keys::LastOpenVer), QString::number(VersionNum()));
    const auto pm = PM();
    if (!pm) throw NilObjectException(QStringLiteral("AppPref: the preferences are not open"));
    return pm->SavePref();
}

void AppPref_SetPref(const QString& key, const QString& value) {
    if (const auto pm = PM()) pm->SetPref(key, value);
}

QString AppPref_GetPref(const QString& key) {
    const auto pm = PM();
    if (!pm) return QString();
    const Variant v = pm->GetPref(key);
    if (v.VarType() == Variant::TypeString) return v.StringValue();
    if (v.IsNil()) return QString();
    return QStringLiteral("NOT String data");
}

void AppPref_SetDict(const QString& key, const DictionaryRef& dict) {
    // A null dictionary goes in as a default Variant, not as a dictionary value holding null.
    if (const auto pm = PM()) pm->SetPref(key, dict ? Variant(dict) : Variant());
}

DictionaryRef AppPref_GetDict(const QString& key) {
    const auto pm = PM();
    if (!pm) return nullptr;
    return pm->GetPref(key).DictionaryValue();
}

int64_t LastOpenVer() { return PrefsText::LeadingInteger(AppPref_GetPref(QString::fromLatin1(Keys::LastOpenVer))); }

} // namespace kavio::AppPref
