#include "EditFixtures.h"

#include <QtCore/QRandomGenerator>
#include <algorithm>
#include <cstdlib>

namespace kavio::test {

Picture NoisePicture(int w, int h, unsigned seed, bool withAlpha) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const quint32 v = rng.generate();
            int a = 255;
            if (withAlpha && (v >> 24) < 64) a = int(v >> 24) * 4; // 0, 4, ... 252
            line[x] = qPremultiply(qRgba(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff), a));
        }
    }
    return PictureObject::FromImage(image, 72, 72, 32, withAlpha);
}

Picture PictureOf(int w, int h, const std::vector<QRgb>& pixels) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qPremultiply(pixels[size_t(y * w + x)]);
    return PictureObject::FromImage(image);
}

const std::vector<Threading>& OneThreadAndMany() {
    static const std::vector<Threading> runs = {
        {"one thread", imaging::PixelPool::Limits{1, 0, 0}},
        {"many threads, tiles of 3 lines", imaging::PixelPool::Limits{8, 0, 3}},
        {"many threads, tiles of 1 line", imaging::PixelPool::Limits{8, 0, 1}},
    };
    return runs;
}

int MaxChannelDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (int shift : {0, 8, 16, 24})
                worst = std::max(worst, std::abs(int((la[x] >> shift) & 0xff) - int((lb[x] >> shift) & 0xff)));
        }
    }
    return worst;
}

} // namespace kavio::test
