#include "picture/edit/PictureFilter.h"

#include "core/util/NumberFormat.h"
#include "picture/edit/LineProgress.h"
#include "platform/files/FileAction.h"
#include "platform/imaging/PixelPool.h"
#include "platform/imaging/VectorClones.h"
#include "runtime/RuntimeException.h"
#include "runtime/Variant.h"

#include <QtCore/QStringView>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kavio {

namespace {

// ---- text ------------------------------------------------------------------

// The fields of the text form, one after the other: the text before the next
// comma, then the rest after it; past the end every field is empty.
class Fields {
public:
    explicit Fields(const QString& text) : text_(text) {}
    QStringView Next() {
        if (pos_ >= text_.size()) return {};
        const qsizetype comma = text_.indexOf(QLatin1Char(','), pos_);
        const qsizetype end = comma < 0 ? text_.size() : comma;
        const QStringView field = QStringView(text_).mid(pos_, end - pos_);
        pos_ = end + 1;
        return field;
    }
    // The runtime's lenient reading: the number the field begins with, else 0.
    double Number() { return Variant(Next().toString()).DoubleValue(); }
    // The same truncated toward zero (kept inside the 64-bit range).
    int64_t Integer() { return Variant(Number()).IntegerValue(); }

private:
    const QString& text_;
    qsizetype pos_ = 0;
};

int64_t LimitWeight(int64_t w) { return std::clamp(w, -PictureFilter::kMaxWeight, PictureFilter::kMaxWeight); }

// ---- pixels ----------------------------------------------------------------

// The helpers of the row loops are inlined into their vectorised copies.
#define KAVIO_INLINE [[gnu::always_inline]] inline

// What one application works with, taken from the filter when it starts.
struct Kernel {
    int size = 0;
    int half = 0; // the window reaches `half` pixels left of and above its pixel
    std::vector<int64_t> taps; // row-major
    double divisor = 1;
    int64_t mode = 0;
    bool narrow = true; // every sum fits 32 bits
    // Every sum below 2^24 and a whole divisor below 2^24: single precision
    // gives the same truncated quotients (the quotient's rounding error stays
    // below its distance to the next whole number).
    bool single = false;
};

// Quotients beyond this are limited (only a divisor near 0 makes them): they
// stay finite and far outside 0..255, so blending and the luma comparisons
// come out as for the exact values.
constexpr double kQuotientLimit = 4611686018427387904.0; // 2^62

KAVIO_INLINE int32_t Channel(double v) { return int32_t(std::min(std::max(v, 0.0), 255.0)); }
KAVIO_INLINE double Luma(double r, double g, double b) { return 0.3 * r + 0.59 * g + 0.11 * b; }

template <bool Single, class Acc>
KAVIO_INLINE double Quotient(Acc sum, double divisor) {
    if constexpr (Single) {
        return double(std::trunc(float(sum) / float(divisor)));
    } else {
        const double q = std::trunc(double(sum) / divisor);
        return std::min(std::max(q, -kQuotientLimit), kQuotientLimit);
    }
}

// The layer's pixels of one row from the channel sums and the source's
// straight channels, for one blend mode.
template <int Mode, bool Single, class Acc>
KAVIO_INLINE void FinishRowIn(const Acc* const sum[3], const uint8_t* const src[3], double divisor,
                              QRgb* __restrict out, int n) {
    const Acc* __restrict sr = sum[0];
    const Acc* __restrict sg = sum[1];
    const Acc* __restrict sb = sum[2];
    const uint8_t* __restrict pr = src[0];
    const uint8_t* __restrict pg = src[1];
    const uint8_t* __restrict pb = src[2];
    for (int x = 0; x < n; ++x) {
        const double fr = Quotient<Single>(sr[x], divisor), fg = Quotient<Single>(sg[x], divisor),
                     fb = Quotient<Single>(sb[x], divisor);
        const double r = pr[x], g = pg[x], b = pb[x];
        double outR, outG, outB;
        if constexpr (Mode == 0) {
            outR = fr, outG = fg, outB = fb;
        } else if constexpr (Mode == 1) {
            outR = std::trunc(r * fr / 255.0), outG = std::trunc(g * fg / 255.0), outB = std::trunc(b * fb / 255.0);
        } else if constexpr (Mode == 2 || Mode == 3) {
            const double lf = Luma(fr, fg, fb), ls = Luma(r, g, b);
            const bool take = Mode == 2 ? lf > ls : lf < ls;
            outR = take ? fr : r, outG = take ? fg : g, outB = take ? fb : b;
        } else {
            outR = std::fabs(r - fr), outG = std::fabs(g - fg), outB = std::fabs(b - fb);
        }
        out[x] = QRgb(int32_t(0xff000000u) | (Channel(outR) << 16) | (Channel(outG) << 8) | Channel(outB));
    }
}

template <bool Single, class Acc>
KAVIO_INLINE void FinishRowAny(const Acc* const sum[3], const uint8_t* const src[3], double divisor, int64_t mode,
                               QRgb* out, int n) {
    switch (mode) {
    case 0: return FinishRowIn<0, Single>(sum, src, divisor, out, n);
    case 1: return FinishRowIn<1, Single>(sum, src, divisor, out, n);
    case 2: return FinishRowIn<2, Single>(sum, src, divisor, out, n);
    case 3: return FinishRowIn<3, Single>(sum, src, divisor, out, n);
    case 4: return FinishRowIn<4, Single>(sum, src, divisor, out, n);
    default: std::fill(out, out + n, QRgb(0xffffffffu)); // a new picture's white
    }
}

KAVIO_VECTOR_CLONES
void FinishRow32(const int32_t* const sum[3], const uint8_t* const src[3], const Kernel& k, QRgb* out, int n) {
    if (k.single) {
        FinishRowAny<true>(sum, src, k.divisor, k.mode, out, n);
    } else {
        FinishRowAny<false>(sum, src, k.divisor, k.mode, out, n);
    }
}

void FinishRow64(const int64_t* const sum[3], const uint8_t* const src[3], const Kernel& k, QRgb* out, int n) {
    FinishRowAny<false>(sum, src, k.divisor, k.mode, out, n);
}

KAVIO_VECTOR_CLONES
void AddWeighted32(int32_t* sum, const uint8_t* src, int32_t w, int n) {
    for (int x = 0; x < n; ++x) sum[x] += w * int32_t(src[x]);
}

void AddWeighted64(int64_t* sum, const uint8_t* src, int64_t w, int n) {
    for (int x = 0; x < n; ++x) sum[x] += w * int64_t(src[x]);
}

inline void AddWeighted(int32_t* sum, const uint8_t* src, int64_t w, int n) { AddWeighted32(sum, src, int32_t(w), n); }
inline void AddWeighted(int64_t* sum, const uint8_t* src, int64_t w, int n) { AddWeighted64(sum, src, w, n); }
inline void FinishRow(const int32_t* const sum[3], const uint8_t* const src[3], const Kernel& k, QRgb* o, int n) {
    FinishRow32(sum, src, k, o, n);
}
inline void FinishRow(const int64_t* const sum[3], const uint8_t* const src[3], const Kernel& k, QRgb* o, int n) {
    FinishRow64(sum, src, k, o, n);
}

// Source rows as three planes of straight 8-bit channels, each row widened by
// the window's reach on both sides with the nearest edge pixel, and rows
// above and below the picture read as its first and last.
class Band {
public:
    Band(const uchar* bits, qsizetype bytesPerLine, int width, int height, int firstRow, int rows, const Kernel& k)
        : stride_(width + k.size - 1), half_(k.half) {
        for (auto& plane : planes_) plane.resize(size_t(stride_) * size_t(rows));
        for (int r = 0; r < rows; ++r) {
            const int sy = std::clamp(firstRow + r, 0, height - 1);
            FillRow(reinterpret_cast<const QRgb*>(bits + sy * bytesPerLine), width, r);
        }
    }
    // Row r of a plane, from its first (padded) column.
    const uint8_t* Row(int channel, int r) const { return planes_[channel].data() + size_t(r) * size_t(stride_); }
    // Row r of a plane from the picture's column 0.
    const uint8_t* Pixels(int channel, int r) const { return Row(channel, r) + half_; }

private:
    void FillRow(const QRgb* line, int width, int r) {
        uint8_t* out[3];
        for (int c = 0; c < 3; ++c) out[c] = planes_[c].data() + size_t(r) * size_t(stride_);
        const auto put = [&out](int j, QRgb p) {
            if (qAlpha(p) != 255) p = qUnpremultiply(p);
            out[0][j] = uint8_t(qRed(p)), out[1][j] = uint8_t(qGreen(p)), out[2][j] = uint8_t(qBlue(p));
        };
        for (int x = 0; x < width; ++x) put(x + half_, line[x]);
        for (int j = 0; j < half_; ++j) put(j, line[0]);
        for (int j = half_ + width; j < stride_; ++j) put(j, line[width - 1]);
    }

    const int stride_, half_;
    std::vector<uint8_t> planes_[3];
};

// The layer's rows [from, to); gate() before each row, false stops.
template <class Acc, class Gate>
void FilterRows(const QImage& source, uchar* layerBits, qsizetype layerBpl, int from, int to, const Kernel& k,
                Gate gate) {
    const int w = source.width();
    const Band band(source.constBits(), source.bytesPerLine(), w, source.height(), from - k.half,
                    to - from + k.size - 1, k);
    std::vector<Acc> sums[3];
    for (auto& s : sums) s.resize(size_t(w));
    const Acc* const sumRows[3] = {sums[0].data(), sums[1].data(), sums[2].data()};
    for (int y = from; y < to; ++y) {
        if (!gate()) return;
        const int top = y - from; // band row of the window's top row
        for (int c = 0; c < 3; ++c) {
            Acc* sum = sums[c].data();
            std::fill(sum, sum + w, Acc(0));
            for (int row = 0; row < k.size; ++row) {
                const uint8_t* src = band.Row(c, top + row);
                for (int col = 0; col < k.size; ++col) {
                    const int64_t weight = k.taps[size_t(row * k.size + col)];
                    if (weight != 0) AddWeighted(sum, src + col, weight, w);
                }
            }
        }
        const uint8_t* const centre[3] = {band.Pixels(0, top + k.half), band.Pixels(1, top + k.half),
                                          band.Pixels(2, top + k.half)};
        QRgb* layerRow = reinterpret_cast<QRgb*>(layerBits + y * layerBpl);
        FinishRow(sumRows, centre, k, layerRow, w);
        // The layer's colour on the picture's own transparency.
        const QRgb* sourceRow = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (const int alpha = qAlpha(sourceRow[x]); alpha != 255)
                layerRow[x] = qPremultiply(qRgba(qRed(layerRow[x]), qGreen(layerRow[x]), qBlue(layerRow[x]), alpha));
    }
}

// Per byte: layer × (255 − m) / 255 + picture × m / 255, rounded: the opaque
// layer drawn over the picture with alpha 255 − m.
KAVIO_VECTOR_CLONES
void ShowThrough(const uchar* layer, uchar* picture, int bytes, int m) {
    const uint32_t lw = uint32_t(255 - m), pw = uint32_t(m);
    for (int i = 0; i < bytes; ++i) {
        const uint32_t t = uint32_t(layer[i]) * lw + uint32_t(picture[i]) * pw + 128;
        picture[i] = uchar((t + (t >> 8)) >> 8);
    }
}

} // namespace

// ---- the filter ------------------------------------------------------------

PictureFilter::PictureFilter(int64_t size) {
    if (size < 1 || size > kMaxSize) return;
    MakeTable(int64_t(std::floor(double(size - 1) * 0.5)) * 2 + 1);
    const int64_t c = (size_ - 1) / 2;
    table_[size_t(c * size_ + c)] = 1;
}

PictureFilter::PictureFilter(const PictureFilter& other)
    : Weight(other.Weight), PaintMode(other.PaintMode), Alpher(other.Alpher), size_(other.size_),
      table_(other.table_) {}

void PictureFilter::MakeTable(int64_t size) {
    size_ = size;
    table_.assign(size_t(size * size), 0);
}

int64_t PictureFilter::FilterTable(int64_t column, int64_t row) const {
    if (column < 0 || row < 0 || column >= size_ || row >= size_) return 0;
    return table_[size_t(row * size_ + column)];
}

void PictureFilter::SetFilterTable(int64_t column, int64_t row, int64_t weight) {
    if (column < 0 || row < 0 || column >= size_ || row >= size_) return;
    table_[size_t(row * size_ + column)] = LimitWeight(weight);
}

QString PictureFilter::Archive() const {
    const QLatin1Char comma(',');
    QString text = QString::number(size_) + comma + Variant(Weight).StringValue() + comma;
    for (int64_t w : table_) text += QString::number(w) + comma;
    return text + QString::number(PaintMode) + comma + FormatNumber(Alpher, QStringLiteral("0.000")) + comma;
}

void PictureFilter::InitWithArchive(const QString& text) {
    Fields fields(text);
    const int64_t size = fields.Integer();
    if (size > kMaxSize) {
        MakeTable(0);
        Weight = 0, PaintMode = 0, Alpher = 0;
        return;
    }
    MakeTable(std::max<int64_t>(size, 0));
    Weight = fields.Number();
    for (int64_t& w : table_) w = LimitWeight(fields.Integer());
    PaintMode = fields.Integer();
    Alpher = fields.Number();
}

void PictureFilter::InitWithFolderItem(const FolderItem& file) {
    if (file.IsNull()) return;
    const auto stream = FileAction::OpenTextFile(file);
    if (!stream) return;
    QByteArray bytes = stream->Read(kMaxFileBytes);
    stream->Close();
    const qsizetype end = std::min(bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n'),
                                   bytes.indexOf('\r') < 0 ? bytes.size() : bytes.indexOf('\r'));
    bytes.truncate(end);
    InitWithArchive(QString::fromUtf8(bytes));
}

void PictureFilter::AcceptFilterToPicture(const Picture& picture) {
    if (!picture) throw NilObjectException(QStringLiteral("AcceptFilterToPicture: no picture"));
    if (size_ < 1) return;
    QImage& image = picture->Image();
    const int w = image.width(), h = image.height();
    if (w < 1 || h < 1) return;
    Progress.store(0, std::memory_order_relaxed);
    if (ShouldStop.exchange(false, std::memory_order_acq_rel)) return;

    Kernel k;
    k.size = int(size_);
    k.half = k.size / 2;
    k.taps = table_;
    k.divisor = (Weight == 0.0 || std::isnan(Weight)) ? 1.0 : Weight;
    k.mode = PaintMode;
    int64_t largest = 0, used = 0;
    for (int64_t t : table_) largest = std::max(largest, std::abs(t)), used += t != 0;
    k.narrow = largest * 255 * used <= std::numeric_limits<int32_t>::max();
    k.single = largest * 255 * used < (int64_t(1) << 24) && k.divisor == std::trunc(k.divisor) &&
               std::fabs(k.divisor) < double(int64_t(1) << 24);

    QImage layer(w, h, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        throw RuntimeException(QStringLiteral("Cant create new picture: Width=%1,Height=%2,Depth=32").arg(w).arg(h));
    uchar* layerBits = layer.bits();
    const qsizetype layerBpl = layer.bytesPerLine();
    const QImage& source = std::as_const(image);

    LineProgress rows([this](int percent) { Progress.store(percent, std::memory_order_relaxed); }, ShouldStop, 0, 1,
                      h, false);
    std::atomic<bool> stopped{false};
    const auto gate = [&] {
        if (stopped.load(std::memory_order_relaxed)) return false;
        if (rows.Next()) return true;
        stopped.store(true, std::memory_order_relaxed);
        return false;
    };
    imaging::ForEachTile(h, w, [&](int from, int to) {
        if (k.narrow) {
            FilterRows<int32_t>(source, layerBits, layerBpl, from, to, k, gate);
        } else {
            FilterRows<int64_t>(source, layerBits, layerBpl, from, to, k, gate);
        }
    });
    if (stopped.load()) {
        ShouldStop.store(false, std::memory_order_release);
        return;
    }

    // The layer drawn over the picture: at mask level 0 it takes the
    // picture's place.
    const double share = std::isnan(Alpher) ? 0.0 : std::clamp(Alpher, 0.0, 1.0);
    const int m = int(std::trunc(255.0 * share));
    if (m == 0) {
        layer.setDotsPerMeterX(image.dotsPerMeterX());
        layer.setDotsPerMeterY(image.dotsPerMeterY());
        image = std::move(layer);
        return;
    }
    uchar* bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    imaging::ForEachTile(h, w, [&](int from, int to) {
        for (int y = from; y < to; ++y) ShowThrough(layerBits + y * layerBpl, bits + y * bpl, w * 4, m);
    });
}

} // namespace kavio
