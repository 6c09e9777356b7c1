// MemoryUtil: byte-level tools of the archive format.
//
// StreamMemoryBlock is a block of a fixed size with a current position: every
// typed read or write works at the position and moves it past the bytes it
// touched. Multi-byte values are little-endian. Every access must lie wholly
// inside the block; one that does not raises OutOfBoundsException and leaves
// the position where it was.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>

#include "runtime/Variant.h"

namespace kavio::MemoryUtil {

class StreamMemoryBlock {
public:
    // A zero-filled block of `size` bytes (a negative size raises
    // OutOfBoundsException).
    explicit StreamMemoryBlock(int64_t size);
    // A block holding `bytes` (shared, not copied, until written to).
    explicit StreamMemoryBlock(const QByteArray& bytes);

    int64_t Size() const { return int64_t(data_.size()); }
    int64_t Position() const { return position_; }
    void SetPosition(int64_t position) { position_ = position; }
    // Position += n. Not checked here: the next access checks.
    void AddPosition(int64_t n) { position_ += n; }
    // Bytes between the position and the end (0 when the position is outside).
    int64_t Remaining() const;

    // The whole block.
    const QByteArray& Data() const { return data_; }

    void WriteUInt16Value(int64_t v); // low 16 bits
    int64_t ReadUInt16Value();        // 0..65535
    void WriteUInt32Value(int64_t v); // low 32 bits
    int64_t ReadUInt32Value();        // 0..2^32-1
    void WriteInt64Value(int64_t v);
    int64_t ReadInt64Value();
    void WriteDoubleValue(double v);
    double ReadDoubleValue();
    void WriteBooleanValue(bool v); // 1 or 0
    bool ReadBooleanValue();        // any non-zero byte is True
    // Four bytes: red, green, blue, alpha.
    void WriteColorValue(Color c);
    Color ReadColorValue();

    // The text's UTF-8 bytes (its byte count, not its character count), no
    // length prefix and no terminator.
    void WriteStringValue(const QString& text);
    // The next n bytes as UTF-8 text.
    QString ReadStringValue(int64_t n);
    // Raw bytes, no text encoding.
    void WriteBytesValue(const QByteArray& bytes);
    QByteArray ReadBytesValue(int64_t n);
    // The next n bytes as a stream of their own (position 0), sharing this
    // block's memory: valid only while this block is alive and unchanged.
    StreamMemoryBlock ReadSubBlock(int64_t n);

private:
    StreamMemoryBlock() = default;
    // Throws OutOfBoundsException unless n bytes at the position lie inside.
    void Check(int64_t n, const char* what) const;

    QByteArray data_;
    int64_t position_ = 0;
};

// The byte width of an Integer and of a pointer.
constexpr int IntSize() { return 8; }
// The pointer whose address equals the handle's value; nothing is read there.
void* HandleToPtr(int64_t handle);

} // namespace kavio::MemoryUtil
