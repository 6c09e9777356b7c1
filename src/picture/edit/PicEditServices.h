// PicEditServices: the synchronous pixel operations of picture editing: copy
// a picture, turn it by any angle, change its colours by an HSV or an RGB
// adjustment, draw a picture scaled and centred, degrees to radians.
//
// Pixels are 8-bit premultiplied ARGB (the runtime's picture). A picture's
// mask is its alpha channel. Big pictures are worked on in tiles of rows on
// the shared pixel pool (platform/imaging/PixelPool.h); the result is the same
// byte for byte as on one thread.
//
// Threads: any thread, on different pictures at once; a picture being changed
// must not be used elsewhere meanwhile. The walks test the cancel flag, when
// one is given, once per row: a cancelled turn answers nullptr, a cancelled
// colour change returns with some rows changed.
//
// Under the services lie their row kernels (the end of this file): the same
// walks for the edit tasks, which ask a gate of their own before every row
// (progress and cancel) and choose where the pixels go.
//
// Failures: copy, turn and the colour changes catch their errors (a picture
// that cannot be made), log them under "PicEditServices" and, on the main
// thread only, also show "<action>に失敗しました"; copy and turn then answer
// nullptr. On a worker nothing is shown (no modal box from a worker). The
// scaled drawing and the angle conversion raise nothing of their own. Nil
// inputs are no error: nullptr comes back, nothing is changed or drawn.
#pragma once

#include "runtime/Picture.h"
#include "runtime/Variant.h"

#include <QtGui/QImage>
#include <atomic>
#include <cstdint>
#include <functional>

class QPainter;

namespace kavio::PicEditServices {

// A new picture with the source's pixels, alpha included, at 72 dpi.
// copyMask is accepted for callers: the alpha channel always comes along.
Picture CopyPicture(const Picture& source, bool copyMask);

// The source turned by `radians` (positive turns counter-clockwise on
// screen) by nearest-pixel inverse mapping about the centre: sin and cos in
// single precision, the rest in double, source coordinates truncated toward
// zero. With enlarge the result is the turned picture's bounding box, else
// the source's size; places no source pixel reaches get `background`.
Picture TurnPictureWithRadian(const Picture& source, double radians, bool enlarge, Color background,
                              const std::atomic<bool>* cancel = nullptr);

// degrees × 3.141592653589 / 180 (π to twelve decimals, as stored settings
// and previews expect).
double ChangeAngleToRadian(double degrees);

// In place: each pixel's hue + hueShift (wrapped into 0..1), saturation ×
// saturationFactor and value × valueFactor (each limited to 0..1 when the
// colour is made); each pixel keeps its alpha. Hexcone HSV in single
// precision.
void ChangeColorHSV(const Picture& picture, float hueShift, float saturationFactor, float valueFactor,
                    const std::atomic<bool>* cancel = nullptr);

// In place: each pixel's red, green and blue plus the offsets, limited to
// 0..255; each pixel keeps its alpha.
void ChangeColorRGB(const Picture& picture, int red, int green, int blue, const std::atomic<bool>* cancel = nullptr);

// Draws the whole picture scaled to fit the painter's device, never beyond
// maxScale, centred (origin truncated toward zero). Nothing is drawn for a
// null painter or picture or maxScale <= 0.
void PaintPicture(QPainter* painter, const Picture& picture, double maxScale);

// The hexcone conversions used by ChangeColorHSV, all components 0..1.
struct HSV {
    float h = 0, s = 0, v = 0;
};
HSV RgbToHsv(int red, int green, int blue);
// Components outside 0..1 are limited (h wraps); answers 0xffRRGGBB.
uint32_t HsvToRgb(float h, float s, float v);

// ---- Row kernels ---------------------------------------------------------
// The walks under the services, row by row on the shared pixel pool. A gate,
// when given, is asked before each row, on the pool's threads and possibly
// from several at once (LineProgress is one); false stops the walk, which
// then answers false. Rows already started are finished. Nothing here logs
// or raises of its own.
using RowGate = std::function<bool()>;

// Where a turn by an angle takes its pixels from: sine and cosine in single
// precision, the margins (mx, my; negative when the box shrinks) and the
// centre truncated to whole pixels.
struct TurnGeometry {
    int64_t width = 0, height = 0; // the source
    int64_t marginX = 0, marginY = 0;
    int64_t centreX = 0, centreY = 0;
    float sine = 0, cosine = 1;
    int64_t ResultWidth() const { return width + 2 * marginX; }
    int64_t ResultHeight() const { return height + 2 * marginY; }
};
TurnGeometry TurnGeometryFor(int64_t width, int64_t height, double radians, bool enlarge);

// Fills result (ResultWidth × ResultHeight) from source (width × height):
// nearest pixel by inverse mapping, `background` where no source pixel lies.
bool TurnRows(const QImage& source, QImage& result, const TurnGeometry& geometry, Color background,
              const RowGate& beforeRow = {});

// The colour changes from one image into another of the same size (or into
// itself: pass the same image twice). The parameters are those of the tasks,
// kept in double precision: hue + hueShift, saturation × saturationFactor and
// value × valueFactor each stored in single precision; red, green and blue
// plus the offsets truncated toward zero, then limited to 0..255.
bool ChangeColorHSVRows(const QImage& from, QImage& to, double hueShift, double saturationFactor,
                        double valueFactor, const RowGate& beforeRow = {});
bool ChangeColorRGBRows(const QImage& from, QImage& to, double red, double green, double blue,
                        const RowGate& beforeRow = {});

} // namespace kavio::PicEditServices
