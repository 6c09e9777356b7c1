/*
 * Converts a filter's point to and from its 17-byte archive record. Archive widens the floats to
 * doubles, and InitWithArchive narrows them back. Both go through sPointVector, which leaves the
 * 16 bytes of x and y to CGPoint and handles the flag byte itself.
 */
#include "coreimage/filters/PointVector.h"

#include "core/errors/LogMng.h"
#include "platform/imaging/CoreGraphics.h"

namespace kavio::ZbCoreImage {

void sPointVector::EndianSwap() {
    OSLib::CGPoint p{x, y};
    p.EndianSwap();
    x = p.x;
    y = p.y;
}

QByteArray sPointVector::StringValue(bool littleEndian) const {
    QByteArray text = OSLib::CGPoint{x, y}.StringValue(littleEndian);
    // The flag follows x and y at index 16; a single byte has no order to swap.
    text.append(char(relative));
    return text;
}

bool sPointVector::SetStringValue(const QByteArray& text, bool littleEndian) {
    if (text.size() != kSize) return false;
    OSLib::CGPoint p;
    p.SetStringValue(text.left(16), littleEndian);
    x = p.x;
    y = p.y;
    relative = uint8_t(text.at(16));
    return true;
}

QByteArray PointVector::Archive() const {
    sPointVector record;
    record.x = double(x);
    record.y = double(y);
    record.relative = IsRelative ? 1 : 0;
    return record.StringValue(true);
}

void PointVector::InitWithArchive(const QByteArray& archive) {
    sPointVector record;
    if (!record.SetStringValue(archive, true)) {
        refused_ = true;
        LogMng::AddToLogAsErr(QStringLiteral("ZbCoreImage.PointVector.InitWithArchive"),
                         QStringLiteral("a point record of %1 bytes, not 17: refused").arg(archive.size()));
        return;
    }
    // A good record clears an earlier refusal.
    refused_ = false;
    x = float(record.x);
    y = float(record.y);
    IsRelative = record.relative != 0;
}

} // namespace kavio::ZbCoreImage
