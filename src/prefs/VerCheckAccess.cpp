/*
 * Holds one process-wide set of version-check functions and the watchers told when the last check
 * changes. Install supplies the set, Current hands it out, and LastCheckChanged calls the watchers
 * in the order they were added.
 */
#include "prefs/VerCheckAccess.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <utility>
#include <vector>

namespace kavio::VerCheckAccess {

namespace {
Functions& InstalledVerCheckFunctions() {
    static Functions functions;
    return functions;
}
struct Watcher {
    QPointer<QObject> owner;
    std::function<void()> changed;
};

std::vector<Watcher>& Watchers() {
    static std::vector<Watcher> watchers;
    return watchers;
}
} // namespace

void Install(Functions functions) {
    // An incomplete set is replaced by an empty one, which is why Installed needs to test only
    // CheckNow.
    const bool complete = functions.CheckIntervalDay && functions.SetCheckIntervalDay && functions.LastCheckDate &&
                          functions.CheckNow;
    InstalledVerCheckFunctions() = complete ? std::move(functions) : Functions{};
}

bool Installed() { return static_cast<bool>(InstalledVerCheckFunctions().CheckNow); }

const Functions& Current() { return InstalledVerCheckFunctions(); }

void LastCheckChanged() {
    std::vector<Watcher>& watchers = Watchers();
    std::erase_if(watchers, [](const Watcher& w) { return !w.owner; });
    // A watcher may add another while it runs: call a copy.
    const std::vector<Watcher> now = watchers;
    // The owner is tested again for each call, since an earlier watcher may have destroyed it.
    for (const Watcher& w : now)
        if (w.owner) w.changed();
}

void WatchLastCheck(QObject* owner, std::function<void()> changed) {
    // Entries of destroyed owners are swept here too, so the list does not keep them until the
    // next change.
    std::erase_if(Watchers(), [](const Watcher& w) { return !w.owner; });
    Watchers().push_back({owner, std::move(changed)});
}

} // namespace kavio::VerCheckAccess
