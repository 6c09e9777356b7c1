#include "platform/imaging/AreaReduce.h"

#include "platform/imaging/PixelPool.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kavio::imaging {

namespace {

// The source pixels one result pixel covers along one axis, and their shares.
struct Span {
    int first = 0;
    std::vector<float> weights; // one per source pixel from `first`, summing to 1
};

std::vector<Span> Spans(int sourceLength, int length) {
    std::vector<Span> spans(static_cast<size_t>(length));
    const double step = double(sourceLength) / double(length);
    for (int i = 0; i < length; ++i) {
        const double from = i * step;
        const double to = std::min(double(sourceLength), (i + 1) * step);
        Span& s = spans[size_t(i)];
        s.first = std::min(sourceLength - 1, int(std::floor(from)));
        const int last = std::max(s.first, std::min(sourceLength - 1, int(std::ceil(to)) - 1));
        for (int p = s.first; p <= last; ++p) {
            const double covered = std::min(to, double(p + 1)) - std::max(from, double(p));
            s.weights.push_back(float(std::max(0.0, covered) / (to - from)));
        }
    }
    return spans;
}

} // namespace

QImage AreaReduce(const QImage& source, QSize size) {
    if (source.isNull() || size.isEmpty()) return {};
    const QImage src = source.format() == QImage::Format_ARGB32_Premultiplied
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return {};
    const std::vector<Span> columns = Spans(src.width(), size.width());
    const std::vector<Span> rows = Spans(src.height(), size.height());
    const int width = size.width();
    const int64_t sourceRowsPerRow = int64_t(std::ceil(double(src.height()) / size.height())) + 1;
    ForEachTile(size.height(), int64_t(src.width()) * sourceRowsPerRow, [&](int from, int to) {
        std::vector<float> line(size_t(width) * 4);
        std::vector<float> sum(size_t(width) * 4);
        for (int y = from; y < to; ++y) {
            std::fill(sum.begin(), sum.end(), 0.0f);
            const Span& r = rows[size_t(y)];
            for (size_t k = 0; k < r.weights.size(); ++k) {
                const auto* in = reinterpret_cast<const uint8_t*>(src.constScanLine(r.first + int(k)));
                // The source row reduced across, then added with its share.
                for (int x = 0; x < width; ++x) {
                    const Span& c = columns[size_t(x)];
                    const uint8_t* p = in + ptrdiff_t(c.first) * 4;
                    float b = 0, g = 0, rd = 0, a = 0;
                    for (float w : c.weights) {
                        b += w * p[0];
                        g += w * p[1];
                        rd += w * p[2];
                        a += w * p[3];
                        p += 4;
                    }
                    float* l = &line[size_t(x) * 4];
                    l[0] = b;
                    l[1] = g;
                    l[2] = rd;
                    l[3] = a;
                }
                const float share = r.weights[k];
                for (size_t i = 0; i < sum.size(); ++i) sum[i] += share * line[i];
            }
            auto* o = reinterpret_cast<uint32_t*>(out.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const float* s = &sum[size_t(x) * 4];
                const int a = std::clamp(int(std::lround(s[3])), 0, 255);
                auto component = [a](float v) { return uint32_t(std::clamp(int(std::lround(v)), 0, a)); };
                o[x] = uint32_t(a) << 24 | component(s[2]) << 16 | component(s[1]) << 8 | component(s[0]);
            }
        }
    });
    out.setDotsPerMeterX(src.dotsPerMeterX());
    out.setDotsPerMeterY(src.dotsPerMeterY());
    return out;
}

} // namespace kavio::imaging
