// DecodeStop: what ends a decode part-way. The decoders that can stop (a
// PNG's rows, a JPEG's reduced rows) look at it before each row and, once
// either flag is set, end with no picture. The flags are the caller's (a
// quit, a window's read of the same file taking over) and outlive the
// decode. A single flag, or none, converts to a stop.
//
// Any thread.
#pragma once

#include <atomic>

namespace kavio::imaging {

struct DecodeStop {
    DecodeStop(const std::atomic<bool>* flag = nullptr, const std::atomic<bool>* other = nullptr)
        : first(flag), second(other) {}

    bool Asked() const {
        return (first && first->load(std::memory_order_relaxed)) || (second && second->load(std::memory_order_relaxed));
    }

    const std::atomic<bool>* first;
    const std::atomic<bool>* second;
};

} // namespace kavio::imaging
