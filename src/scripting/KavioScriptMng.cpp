/*
 * Keeps script values and the fixed system values in two dictionaries behind one mutex, and the
 * two per-thread slots in thread-local variables that take no lock. SetPref, GetPref and HasKey
 * first divert the hand-over key to its slot; other keys go through Ready(), which locks the store
 * and fills it on first use.
 */
#include "scripting/KavioScriptMng.h"

#include <mutex>
#include <utility>

namespace kavio::KavioScriptMng {

namespace {

struct Store {
    std::mutex mutex;
    DictionaryRef prefs; // the values of scripts; made on first use
    DictionaryRef system;
};

Store& TheStore() {
    static Store store;
    return store;
}

// Under the store's lock.
void InitLocked(Store& store) {
    store.prefs = Dictionary::Create();
    store.system = Dictionary::Create();
    store.system->SetValue(QStringLiteral("__System.Version"), QStringLiteral("0005"));
    store.system->SetValue(QStringLiteral("__System.App"), QStringLiteral("name=kAvio3&ver=f101"));
}

// The lock passes to the caller's variable and is held until that goes out of scope. The mutex is
// not recursive, so a caller must not re-enter the store meanwhile.
Store& Ready(std::unique_lock<std::mutex>& lock) {
    Store& store = TheStore();
    lock = std::unique_lock(store.mutex);
    if (!store.prefs) InitLocked(store);
    return store;
}

thread_local Picture targetPicture;
// The graphics hand-over entry of this thread (see the header).
thread_local Variant graphicsHandOver;

// Ignores case as the store does, so another spelling cannot slip into the shared dictionary.
bool IsHandOverKey(const QString& key) {
    return key.compare(QLatin1String(kGraphicsHandOverKey), Qt::CaseInsensitive) == 0;
}

} // namespace

// Leaves the per-thread slots as they are.
void Init() {
    Store& store = TheStore();
    const std::lock_guard lock(store.mutex);
    InitLocked(store);
}

void SetPref(const QString& key, const Variant& value) {
    if (IsHandOverKey(key)) {
        Variant replaced = std::exchange(graphicsHandOver, value);
        return;
    }
    // The replaced value goes after the lock: an object's end may run code.
    Variant replaced;
    // Must stay declared after replaced: locals end in reverse order, so the mutex is free before
    // the old value goes.
    std::unique_lock<std::mutex> lock;
    Store& store = Ready(lock);
    if (store.prefs->HasKey(key)) replaced = store.prefs->Value(key);
    store.prefs->SetValue(key, value);
}

Variant GetPref(const QString& key) {
    if (IsHandOverKey(key)) return graphicsHandOver;
    std::unique_lock<std::mutex> lock;
    Store& store = Ready(lock);
    if (store.system->HasKey(key)) return store.system->Value(key);
    if (store.prefs->HasKey(key)) return store.prefs->Value(key);
    return Variant();
}

bool HasKey(const QString& key) {
    // A nil hand-over counts as absent, whereas a stored key with a nil value counts as present.
    if (IsHandOverKey(key)) return !graphicsHandOver.IsNil();
    std::unique_lock<std::mutex> lock;
    Store& store = Ready(lock);
    return store.system->HasKey(key) || store.prefs->HasKey(key);
}

Picture TargetPicture() { return targetPicture; }
void SetTargetPicture(Picture picture) { targetPicture = std::move(picture); }

} // namespace kavio::KavioScriptMng
