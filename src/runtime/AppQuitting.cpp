/*
 * Keeps one process-wide atomic flag, false until set and made on first use, whichever thread
 * comes first.
 */
#include "runtime/AppQuitting.h"

#include <atomic>

namespace kavio::AppQuitting {

namespace {
std::atomic<bool>& Flag() {
    static std::atomic<bool> quitting{false};
    return quitting;
}
} // namespace

bool IsQuitting() { return Flag().load(); }

void SetQuitting(bool quitting) { Flag().store(quitting); }

} // namespace kavio::AppQuitting
