/*
 * Turns a text or array size past the run's limits into an OutOfMemoryException that names both
 * numbers.
 */
#include "runtime/script/RunErrors.h"

namespace kavio::script {

// The limit itself is allowed: with stringBytes 100, 100 passes and 101 throws.
void CheckTextSize(int64_t bytes, const ScriptLimits& limits) {
    if (bytes > limits.stringBytes) {
        throw OutOfMemoryException(
            QStringLiteral("A text of %1 bytes is longer than the limit of %2").arg(bytes).arg(limits.stringBytes));
    }
}

void CheckArraySize(int64_t elements, const ScriptLimits& limits) {
    if (elements > limits.arrayElements) {
        throw OutOfMemoryException(
            QStringLiteral("An array of %1 elements is larger than the limit of %2").arg(elements).arg(limits.arrayElements));
    }
}

} // namespace kavio::script
