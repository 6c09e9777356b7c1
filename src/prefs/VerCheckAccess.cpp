#include "prefs/VerCheckAccess.h"

namespace kavio::VerCheckAccess {

namespace {
Functions& InstalledVerCheckFunctions() {
    static Functions functions;
    return functions;
}
} // namespace

void Install(Functions functions) {
    const bool complete = functions.CheckIntervalDay && functions.SetCheckIntervalDay && functions.LastCheckDate &&
                          functions.CheckNow;
    InstalledVerCheckFunctions() = complete ? std::move(functions) : Functions{};
}

bool Installed() { return static_cast<bool>(InstalledVerCheckFunctions().CheckNow); }

const Functions& Current() { return InstalledVerCheckFunctions(); }

} // namespace kavio::VerCheckAccess
