// ZbCoreImage::PointVector: a point given to a filter's vector input, x and y
// as 32-bit floats, either absolute (pixels of the input image) or relative
// (fractions of the input image's width and height, worked out again against
// the input of the moment before every output). Archived as the 17-byte
// record sPointVector in little-endian order.
//
// Threads: a point is a plain value held by reference; whoever holds the
// filter it was given to uses it from one thread at a time.
// Failures: a record text of other than 17 bytes is refused: the point keeps
// its values, says so through WasRefused, and a line goes to the developer
// log; a filter restoring its archive skips such a point.
#pragma once

#include "runtime/Object.h"

#include <QtCore/QByteArray>
#include <cstdint>
#include <memory>

namespace kavio::ZbCoreImage {

// The packed record: x (IEEE 754 double, 8 bytes), y (8 bytes), the relative
// flag (1 byte: 1 relative, 0 absolute; a reader takes any non-zero byte as
// relative). No padding.
struct sPointVector {
    static constexpr int kSize = 17;

    double x = 0;
    double y = 0;
    uint8_t relative = 0;

    // Reverses the byte order of x and of y in place.
    void EndianSwap();
    // The 17 bytes, each double least significant byte first when
    // littleEndian (the archives' order), else most significant first.
    QByteArray StringValue(bool littleEndian) const;
    // Reads 17 bytes in that order. False, and nothing changed, for a text
    // of another length.
    bool SetStringValue(const QByteArray& text, bool littleEndian);
};

class PointVector : public Object, public Archivable {
public:
    static constexpr const char* kFullTypeName = "ZbCoreImage.PointVector";

    PointVector() = default; // 0, 0, absolute
    PointVector(float x, float y, bool isRelative) : x(x), y(y), IsRelative(isRelative) {}

    QString FullTypeName() const override { return QString::fromLatin1(kFullTypeName); }

    // The 17-byte little-endian record.
    QByteArray Archive() const override;
    // Reads the record, narrowing both doubles to 32-bit floats.
    void InitWithArchive(const QByteArray& archive) override;
    // True after InitWithArchive refused its text.
    bool WasRefused() const { return refused_; }

    float x = 0;
    float y = 0;
    bool IsRelative = false;

private:
    bool refused_ = false;
};

using PointVectorRef = std::shared_ptr<PointVector>;

} // namespace kavio::ZbCoreImage
