// VerCheckAccess: what the preferences window needs of the version check:
// its interval in days (below 1: no automatic check), the time of the last
// answered check (total seconds since the start of 1904, local time; 0 for
// none) and a check started at once. The version-check module installs its
// functions when it starts; until then the window shows its version-check
// controls disabled.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>

class QObject;

namespace kavio::VerCheckAccess {

struct Functions {
    std::function<int64_t()> CheckIntervalDay;
    std::function<void(int64_t days)> SetCheckIntervalDay;
    std::function<double()> LastCheckDate;
    // CheckNow(interactive, showProgress).
    std::function<void(bool, bool)> CheckNow;
};

// Installs the functions (all four set, or none: an incomplete set removes).
void Install(Functions functions);
// True while a complete set is installed.
bool Installed();
const Functions& Current();

// The time of the last answered check changed (a check got its answer):
// each watcher whose owner still lives is called.
void LastCheckChanged();
// Calls `changed` on every LastCheckChanged while `owner` lives.
void WatchLastCheck(QObject* owner, std::function<void()> changed);

} // namespace kavio::VerCheckAccess
