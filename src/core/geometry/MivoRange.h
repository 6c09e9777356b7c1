// MivoRange: an inclusive range of 1-based item numbers, the items a panel
// shows or a loader works through. StartPos and EndPos are both inside the
// range; EndPos = StartPos - 1 is the empty range, and (0, -1) stands for "no
// range seen yet". Length is EndPos - StartPos + 1.
//
// A plain value, copied freely, usable on any thread. The arithmetic stops at
// the ends of the 64-bit range instead of overflowing. Nothing here raises.
#pragma once

#include "core/geometry/Coordinates.h"

#include <QtCore/QString>
#include <cstdint>
#include <optional>

namespace kavio {

class MivoRange {
public:
    MivoRange() = default; // 0, 0
    MivoRange(int64_t startPos, int64_t endPos) : StartPos(startPos), EndPos(endPos) {}
    // From a first number and a count: EndPos = start + count - 1.
    explicit MivoRange(const Coordinates::sRange& range);

    int64_t StartPos = 0;
    int64_t EndPos = 0;

    int64_t Length() const;
    // Keeps StartPos and sets EndPos = StartPos + length - 1.
    void SetLength(int64_t length);

    // False for no range; otherwise both ends equal.
    bool Equals(const std::optional<MivoRange>& other) const;
    // True for no range; otherwise whether `other` lies wholly inside this
    // range (its start at or after ours, its end at or before ours).
    bool Content(const std::optional<MivoRange>& other) const;
    // "[Range start=<start> ,end=<end>" (no closing bracket).
    QString ToString() const;
    MivoRange Clone() const { return *this; }
    // The first number and the count.
    Coordinates::sRange Range() const;

    friend bool operator==(const MivoRange&, const MivoRange&) = default;
};

} // namespace kavio
