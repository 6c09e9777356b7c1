#include "platform/imaging/AreaReduce.h"

#include "platform/imaging/PixelPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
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

// One pixel from its sums of blue, green, red and alpha, rounded; no
// component above the alpha.
uint32_t PackPremultiplied(const float* s) {
    const int a = std::clamp(int(std::lround(s[3])), 0, 255);
    auto component = [a](float v) { return uint32_t(std::clamp(int(std::lround(v)), 0, a)); };
    return uint32_t(a) << 24 | component(s[2]) << 16 | component(s[1]) << 8 | component(s[0]);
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
            for (int x = 0; x < width; ++x) o[x] = PackPremultiplied(&sum[size_t(x) * 4]);
        }
    });
    out.setDotsPerMeterX(src.dotsPerMeterX());
    out.setDotsPerMeterY(src.dotsPerMeterY());
    return out;
}

// ---------------------------------------------------------------- rows as they arrive

namespace {

// Down the columns first: each source row, as it arrives, is added into the
// sums (one integer per component and source column) of the result rows it
// lies in, weighted by its share of each; a result row whose last source
// row has arrived is reduced across once and stored. The shares are whole
// numbers out of kRowTotal; with few source rows to a result row the sums
// fit 16 bits (255 * 255 at most), which the vectoriser adds eight at a
// time.
constexpr int kNarrowRowTotal = 240;       // shares out of 240: sums below 65536
constexpr int kWideRowTotal = 1 << 16;     // for tall spans: 32-bit sums
constexpr size_t kNarrowMostRows = 32;     // rows per span that 240 still weighs finely

struct RowShares {
    int first = 0;
    std::vector<uint32_t> shares; // one per source row from `first`
    uint32_t total = 0;           // their sum
};

std::vector<RowShares> WholeShares(const std::vector<Span>& spans, int total) {
    std::vector<RowShares> out(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        out[i].first = spans[i].first;
        for (const float w : spans[i].weights) {
            const auto share = uint32_t(std::lround(double(w) * total));
            out[i].shares.push_back(share);
            out[i].total += share;
        }
        if (out[i].total == 0) { // a sliver: its one row whole
            out[i].shares.assign(out[i].shares.size(), 0);
            out[i].shares.front() = 1;
            out[i].total = 1;
        }
    }
    return out;
}

template <class Sum>
void AddWeighted(Sum* __restrict sums, const uint8_t* __restrict in, Sum share, size_t n) {
    for (size_t i = 0; i < n; ++i) sums[i] = Sum(sums[i] + Sum(in[i]) * share);
}

// Blue, green, red and alpha, added and scaled as one.
using Pixel4 = float __attribute__((vector_size(16)));

template <class Sum>
void ToFloats(float* __restrict out, const Sum* __restrict sums, float scale, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = float(sums[i]) * scale;
}

} // namespace

struct AreaRowReducer::Data {
    QImage out;
    int sourceWidth = 0;
    bool narrow = true; // 16-bit sums
    std::vector<Span> columns;
    std::vector<RowShares> rows;
    int nextSourceRow = 0;
    int firstOpen = 0; // the first result row not yet stored
    int nextOpen = 0;  // the first result row not yet begun
    // The sums of the rows firstOpen..nextOpen-1, oldest first (16 or 32
    // bits each, in the storage of one kind).
    std::deque<std::vector<uint16_t>> open16;
    std::deque<std::vector<uint32_t>> open32;
    std::vector<float> line; // one stored row's sums, as floats

    template <class Sum>
    std::deque<std::vector<Sum>>& Open();

    template <class Sum>
    void Add(int y, const uint8_t* in) {
        std::deque<std::vector<Sum>>& open = Open<Sum>();
        while (nextOpen < int(rows.size()) && rows[size_t(nextOpen)].first <= y) {
            open.emplace_back(size_t(sourceWidth) * 4, Sum(0));
            ++nextOpen;
        }
        const size_t n = size_t(sourceWidth) * 4;
        for (int r = firstOpen; r < nextOpen; ++r) {
            const RowShares& span = rows[size_t(r)];
            const size_t k = size_t(y - span.first);
            if (k >= span.shares.size() || span.shares[k] == 0) continue;
            AddWeighted(open[size_t(r - firstOpen)].data(), in, Sum(span.shares[k]), n);
        }
        // Rows end in order: each one whose last source row this was is done.
        while (firstOpen < nextOpen) {
            const RowShares& span = rows[size_t(firstOpen)];
            if (span.first + int(span.shares.size()) - 1 > y) break;
            Store(firstOpen, open.front());
            open.pop_front();
            ++firstOpen;
        }
    }

    // Result row `y` from its sums down the columns.
    template <class Sum>
    void Store(int y, const std::vector<Sum>& sums) {
        const float scale = 1.0f / float(rows[size_t(y)].total);
        line.resize(sums.size());
        ToFloats(line.data(), sums.data(), scale, sums.size());
        auto* o = reinterpret_cast<uint32_t*>(out.scanLine(y));
        const int width = out.width(); // a call into Qt: once a row, not once a pixel
        for (int x = 0; x < width; ++x) {
            const Span& c = columns[size_t(x)];
            const float* p = line.data() + size_t(c.first) * 4;
            // The four components at once.
            Pixel4 sum = {0, 0, 0, 0};
            for (const float w : c.weights) {
                Pixel4 component;
                std::memcpy(&component, p, sizeof component);
                sum += w * component;
                p += 4;
            }
            // Never negative: rounded by adding a half.
            const uint32_t a = std::min(uint32_t(sum[3] + 0.5f), 255u);
            const auto rounded = [a](float v) { return std::min(uint32_t(v + 0.5f), a); };
            o[x] = a << 24 | rounded(sum[2]) << 16 | rounded(sum[1]) << 8 | rounded(sum[0]);
        }
    }
};

template <>
std::deque<std::vector<uint16_t>>& AreaRowReducer::Data::Open<uint16_t>() { return open16; }
template <>
std::deque<std::vector<uint32_t>>& AreaRowReducer::Data::Open<uint32_t>() { return open32; }

AreaRowReducer::AreaRowReducer(QSize source, QSize size) {
    if (source.isEmpty() || size.isEmpty()) return;
    auto d = std::make_unique<Data>();
    d->out = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (d->out.isNull()) return;
    d->out.fill(0xff000000u);
    d->sourceWidth = source.width();
    d->columns = Spans(source.width(), size.width());
    const std::vector<Span> rows = Spans(source.height(), size.height());
    size_t tallest = 0;
    for (const Span& r : rows) tallest = std::max(tallest, r.weights.size());
    d->narrow = tallest <= kNarrowMostRows;
    d->rows = WholeShares(rows, d->narrow ? kNarrowRowTotal : kWideRowTotal);
    d_ = std::move(d);
}

AreaRowReducer::~AreaRowReducer() = default;

bool AreaRowReducer::IsNull() const { return !d_; }

void AreaRowReducer::AddRow(const uint32_t* row) {
    if (!d_ || d_->firstOpen >= int(d_->rows.size())) return;
    const int y = d_->nextSourceRow++;
    const auto* in = reinterpret_cast<const uint8_t*>(row);
    if (d_->narrow) d_->Add<uint16_t>(y, in);
    else d_->Add<uint32_t>(y, in);
}

QImage AreaRowReducer::Result() const { return d_ ? d_->out : QImage(); }

int AreaRowReducer::CompleteRows() const { return d_ ? d_->firstOpen : 0; }

} // namespace kavio::imaging
