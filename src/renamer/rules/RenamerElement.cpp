/*
 * Wraps a problem in a fresh shared record, so holders of an earlier one keep theirs.
 */
#include "renamer/rules/RenamerElement.h"

namespace kavio {

void RenamerElement::ReportError(int64_t type, const QString& message) {
    lastErr_ = std::make_shared<const RenamerError>(type, 0, message);
}

} // namespace kavio
