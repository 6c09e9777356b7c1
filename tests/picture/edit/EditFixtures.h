// Pictures and runs shared by the picture-edit tests.
#pragma once

#include "platform/imaging/PixelPool.h"
#include "runtime/Picture.h"
#include "tasks/Task.h"

#include <QtGui/QImage>
#include <functional>
#include <vector>

namespace kavio::test {

// A w × h picture of pseudo-random premultiplied pixels (fixed by the seed);
// with alpha, about a quarter of the pixels are partly or fully transparent.
Picture NoisePicture(int w, int h, unsigned seed, bool withAlpha = false);
// A picture from explicit straight ARGB pixels, row by row.
Picture PictureOf(int w, int h, const std::vector<QRgb>& pixels);

// Runs the task on the picture; its result as a picture (nullptr for none).
inline Picture RunPic(Task& task, const Picture& picture) {
    return task.Run(Variant(picture)).ObjectAs<PictureObject>();
}

// How an edit is run: on the calling thread only, or on the pool with tiles
// of a few lines whatever the picture's size.
struct Threading {
    const char* label;
    imaging::PixelPool::Limits limits;
};
const std::vector<Threading>& OneThreadAndMany();

// The largest difference of any channel between two images of one size
// (-1 when the sizes differ).
int MaxChannelDifference(const QImage& a, const QImage& b);
// The pixel's value as stored (premultiplied).
inline QRgb Raw(const QImage& image, int x, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]; }
// Same size and the same bytes in every row.
bool SameBytes(const QImage& a, const QImage& b);

// The turn by an angle written straight from its formula, pixel by pixel:
// sine and cosine in single precision, the rest in double, source places
// truncated toward zero, `background` where they fall outside.
QImage PlainTurn(const QImage& src, double radians, bool enlarge, QRgb background);

} // namespace kavio::test
