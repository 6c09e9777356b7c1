/*
 * Turns first-and-count ranges into first-and-last ones and back with saturating sums, and
 * compares ranges.
 */
#include "core/geometry/MivoRange.h"

#include "core/util/Helpers.h"

namespace kavio {

MivoRange::MivoRange(const Coordinates::sRange& range) : StartPos(range.start) { SetLength(range.count); }

int64_t MivoRange::Length() const { return Math::SatAdd(Math::SatSub(EndPos, StartPos), 1); }

// Start 5 with length 3 ends at 7; length 0 ends at 4, the empty range.
void MivoRange::SetLength(int64_t length) { EndPos = Math::SatSub(Math::SatAdd(StartPos, length), 1); }

bool MivoRange::Equals(const std::optional<MivoRange>& other) const { return other && *other == *this; }

// An empty range meets the same tests: (5, 4) is inside (1, 10), not inside (6, 10).
bool MivoRange::Content(const std::optional<MivoRange>& other) const {
    return !other || (other->StartPos >= StartPos && other->EndPos <= EndPos);
}

QString MivoRange::ToString() const {
    return QStringLiteral("[Range start=") + QString::number(StartPos) + QStringLiteral(" ,end=") +
           QString::number(EndPos);
}

Coordinates::sRange MivoRange::Range() const { return Coordinates::sRange{StartPos, Length()}; }

} // namespace kavio
