// The Core Graphics value records and the painting helpers callers use where
// the original drew through Core Graphics: fitted drawing, orientation
// transforms, rotation about a centre, and drop shadows.
//
// Core Graphics counts y upwards from the bottom edge; Qt counts it downwards
// from the top. Nothing here emulates the upward axis: the records and
// GetCGAffinTransformForOrient keep Core Graphics' own numbers (so stored
// records and tables stay as they are), and each call site converts with
// FlipRect / the top-down helpers when it paints.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QTransform>
#include <cstdint>

class QPainter;

namespace kavio::OSLib {

// Every field a 64-bit float, laid out as Core Graphics lays it out. The
// text form (StringValue) is the record's bytes: each field in little-endian
// order when littleEndian is true, its 8 bytes reversed when false.
struct CGPoint {
    double x = 0, y = 0;
    QByteArray StringValue(bool littleEndian) const;
    void SetStringValue(const QByteArray& bytes, bool littleEndian);
    void EndianSwap();
    friend bool operator==(const CGPoint&, const CGPoint&) = default;
};

struct CGSize {
    double width = 0, height = 0;
    QByteArray StringValue(bool littleEndian) const;
    void SetStringValue(const QByteArray& bytes, bool littleEndian);
    void EndianSwap();
    friend bool operator==(const CGSize&, const CGSize&) = default;
};

struct CGRect {
    double x = 0, y = 0, width = 0, height = 0;
    QByteArray StringValue(bool littleEndian) const;
    void SetStringValue(const QByteArray& bytes, bool littleEndian);
    void EndianSwap();
    friend bool operator==(const CGRect&, const CGRect&) = default;
};

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct CGAffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    QByteArray StringValue(bool littleEndian) const;
    void SetStringValue(const QByteArray& bytes, bool littleEndian);
    void EndianSwap();
    QPointF Map(const QPointF& p) const { return {a * p.x() + c * p.y() + tx, b * p.x() + d * p.y() + ty}; }
    // The same mapping as a QTransform (same convention: m11 a, m12 b, m21 c, m22 d).
    QTransform ToQTransform() const { return QTransform(a, b, c, d, tx, ty); }
    friend bool operator==(const CGAffineTransform&, const CGAffineTransform&) = default;
};

// Builders; the arguments are 32-bit floats widened to 64-bit in the record.
CGPoint GetCGPoint(float x, float y);
CGSize GetCGSize(float width, float height);
CGRect GetCGRect(float x, float y, float width, float height);
CGAffineTransform GetCGAffinTransform(float a, float b, float c, float d, float tx, float ty);

// The transform that draws an image stored w × h upright for an EXIF
// orientation (Core Graphics space, origin bottom left). Values outside 1-8
// give the plain scale (drawn as stored).
CGAffineTransform GetCGAffinTransformForOrient(int orientation, float sx, float sy, float w, float h);

// The rectangle, in Core Graphics space of a target gw × gh (each truncated to
// a whole number), into which an image w × h is drawn fitted: shrunk to fit but
// never enlarged, centred, the origin truncated toward zero.
CGRect FittedRect(double imageWidth, double imageHeight, double targetWidth, double targetHeight);

// A Core Graphics rectangle (y upwards) as a Qt rectangle (y downwards) in a
// target of the given height: top = height − y − rect height.
QRectF FlipRect(const CGRect& rect, double targetHeight);

// Draws the whole image scaled into a top-down rectangle, without
// antialiasing or smoothing (as Core Graphics draws with antialiasing off).
// The painter's own render hints are restored afterwards.
void DrawImage(QPainter& painter, const QImage& image, const QRectF& topDownRect);
// s + d · (255 − alpha of s) / 255 per channel, premultiplied, rounded to
// the nearest 8-bit value: s laid over d, as Core Graphics draws with
// antialiasing off.
inline uint32_t SourceOver(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 255) return s;
    if (a == 0) return d;
    const uint32_t k = 255 - a;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t x = ((d >> shift) & 0xff) * k + 128;
        out |= (((s >> shift) & 0xff) + ((x + (x >> 8)) >> 8)) << shift;
    }
    return out;
}
// Draws the image fitted into the whole target (see FittedRect), converted
// to top-down coordinates.
void DrawImageFitted(QPainter& painter, const QImage& image, const QSizeF& target);

// Turns the painter by `degreesClockwise` about the point (cx, cy) of the
// target (top-down); later drawing turns with it.
void RotateAbout(QPainter& painter, double cx, double cy, double degreesClockwise);

// A drop shadow as Core Graphics casts it: offset in Core Graphics space
// (height positive = upwards), blur radius in pixels, and Core Graphics'
// default shadow colour (black at one third opacity). Offset (0, 0) with
// blur 0 is no shadow.
struct Shadow {
    CGSize offset;
    double blur = 0;
    QColor color = QColor(0, 0, 0, 85);
    bool IsNone() const { return offset.width == 0 && offset.height == 0 && blur == 0; }
};

// The shadow that `image` (drawn at topDownRect) casts, as an image covering
// ShadowBounds(topDownRect, shadow); fully transparent where nothing falls.
QImage RenderShadow(const QImage& image, const QSizeF& drawnSize, const Shadow& shadow);
// The top-down area a shadow of an image drawn at `rect` covers.
QRectF ShadowBounds(const QRectF& rect, const Shadow& shadow);
// Draws the image scaled into the top-down rectangle with its shadow beneath
// it, then the image itself (smoothly scaled).
void DrawImageWithShadow(QPainter& painter, const QImage& image, const QRectF& topDownRect,
                         const Shadow& shadow);

} // namespace kavio::OSLib
