/*
 * Gives typed, sequential access to one byte array of fixed length. Each read or write asks Check
 * for its byte count first, then copies at position_, and advances only after that, which is why a
 * refused access leaves the position alone. The bytes carry no types or lengths of their own here,
 * so a reader has to ask for the same widths in the same order as the writer used.
 */
#include "core/archive/StreamMemoryBlock.h"

#include "runtime/RuntimeException.h"

#include <QtCore/QtEndian>
#include <cstring>

namespace kavio::MemoryUtil {

StreamMemoryBlock::StreamMemoryBlock(int64_t size) {
    if (size < 0) throw OutOfBoundsException(QStringLiteral("StreamMemoryBlock: negative size"));
    data_ = QByteArray(qsizetype(size), '\0');
}

StreamMemoryBlock::StreamMemoryBlock(const QByteArray& bytes) : data_(bytes) {}

int64_t StreamMemoryBlock::Remaining() const {
    if (position_ < 0 || position_ > Size()) return 0;
    return Size() - position_;
}

// With size 10 and position 8, n = 2 passes and n = 3 throws. Zero bytes at position 10 pass, so
// an empty value may end a block.
void StreamMemoryBlock::Check(int64_t n, const char* what) const {
    // Written so that no sum can overflow: position within [0, size], then n
    // within what is left.
    if (n < 0 || position_ < 0 || position_ > Size() || n > Size() - position_) {
        throw OutOfBoundsException(QStringLiteral("StreamMemoryBlock: %1 of %2 bytes at position %3 of %4")
                                       .arg(QLatin1String(what))
                                       .arg(n)
                                       .arg(position_)
                                       .arg(Size()));
    }
}

namespace {
template <class T>
void Put(QByteArray& data, int64_t pos, T v) {
    // data() detaches a shared array first, so writing never alters the QByteArray the block was
    // built from. The position needs no alignment.
    qToLittleEndian<T>(v, data.data() + pos);
}
template <class T>
T Get(const QByteArray& data, int64_t pos) {
    return qFromLittleEndian<T>(data.constData() + pos);
}
} // namespace

void StreamMemoryBlock::WriteUInt16Value(int64_t v) {
    Check(2, "write");
    // Going through uint64_t keeps the mask well defined for negative values: -1 is stored as FF
    // FF and reads back as 65535, while 65541 is stored as 5.
    Put<quint16>(data_, position_, quint16(uint64_t(v) & 0xFFFFu));
    position_ += 2;
}

int64_t StreamMemoryBlock::ReadUInt16Value() {
    Check(2, "read");
    const int64_t v = Get<quint16>(data_, position_);
    position_ += 2;
    return v;
}

void StreamMemoryBlock::WriteUInt32Value(int64_t v) {
    Check(4, "write");
    Put<quint32>(data_, position_, quint32(uint64_t(v) & 0xFFFFFFFFu));
    position_ += 4;
}

int64_t StreamMemoryBlock::ReadUInt32Value() {
    Check(4, "read");
    // The unsigned type keeps large values positive when widened: FF FF FF FF gives 4294967295,
    // not -1.
    const int64_t v = Get<quint32>(data_, position_);
    position_ += 4;
    return v;
}

void StreamMemoryBlock::WriteInt64Value(int64_t v) {
    Check(8, "write");
    Put<qint64>(data_, position_, v);
    position_ += 8;
}

int64_t StreamMemoryBlock::ReadInt64Value() {
    Check(8, "read");
    const int64_t v = Get<qint64>(data_, position_);
    position_ += 8;
    return v;
}

void StreamMemoryBlock::WriteDoubleValue(double v) {
    Check(8, "write");
    quint64 bits = 0;
    // Copying the bit pattern keeps every double exact, negative zero and NaN included.
    std::memcpy(&bits, &v, sizeof bits);
    Put<quint64>(data_, position_, bits);
    position_ += 8;
}

double StreamMemoryBlock::ReadDoubleValue() {
    Check(8, "read");
    const quint64 bits = Get<quint64>(data_, position_);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    position_ += 8;
    return v;
}

void StreamMemoryBlock::WriteBooleanValue(bool v) {
    Check(1, "write");
    data_[qsizetype(position_)] = v ? '\1' : '\0';
    position_ += 1;
}

bool StreamMemoryBlock::ReadBooleanValue() {
    Check(1, "read");
    const bool v = data_.at(qsizetype(position_)) != '\0';
    position_ += 1;
    return v;
}

void StreamMemoryBlock::WriteColorValue(Color c) {
    Check(4, "write");
    char* p = data_.data() + position_;
    p[0] = char(c.r);
    p[1] = char(c.g);
    p[2] = char(c.b);
    p[3] = char(c.a);
    position_ += 4;
}

Color StreamMemoryBlock::ReadColorValue() {
    Check(4, "read");
    // Viewed as unsigned because char may be signed, which would turn 255 into -1.
    const auto* p = reinterpret_cast<const uint8_t*>(data_.constData() + position_);
    const Color c{p[0], p[1], p[2], p[3]};
    position_ += 4;
    return c;
}

void StreamMemoryBlock::WriteStringValue(const QString& text) { WriteBytesValue(text.toUtf8()); }

// n counts bytes, not characters. Invalid UTF-8 is replaced during decoding, so exact bytes need
// ReadBytesValue.
QString StreamMemoryBlock::ReadStringValue(int64_t n) {
    Check(n, "read");
    const QString s = QString::fromUtf8(data_.constData() + position_, qsizetype(n));
    position_ += n;
    return s;
}

void StreamMemoryBlock::WriteBytesValue(const QByteArray& bytes) {
    const int64_t n = bytes.size();
    Check(n, "write");
    if (n > 0) std::memcpy(data_.data() + position_, bytes.constData(), size_t(n));
    position_ += n;
}

QByteArray StreamMemoryBlock::ReadBytesValue(int64_t n) {
    Check(n, "read");
    // A deep copy, so the result may outlive the block.
    QByteArray b(data_.constData() + position_, qsizetype(n));
    position_ += n;
    return b;
}

StreamMemoryBlock StreamMemoryBlock::ReadSubBlock(int64_t n) {
    Check(n, "read");
    StreamMemoryBlock sub;
    // No bytes are copied. The sub-block's size is n, so its own Check confines nested reads to
    // that range, and this block moves past all n bytes however many of them the sub-block reads.
    sub.data_ = QByteArray::fromRawData(data_.constData() + position_, qsizetype(n));
    position_ += n;
    return sub;
}

void* HandleToPtr(int64_t handle) {
    static_assert(sizeof(void*) == IntSize(), "pointers are 8 bytes wide");
    void* p = nullptr;
    std::memcpy(&p, &handle, sizeof p);
    return p;
}

} // namespace kavio::MemoryUtil
