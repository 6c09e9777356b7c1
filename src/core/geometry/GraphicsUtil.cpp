/*
 * Draws text lines shortened to a width, square-pen lines and drop shadows. Text goes through a
 * TextSurface, so the same shortening logic serves whatever measures and draws. ShadowPainter
 * collects drawing in a transparent layer between SetShadow and Flush; Flush has ShadowOf blur the
 * layer's alpha, then paints the shadow and the layer onto the target. Callers must draw through
 * Painter(), which hands out the layer's painter while a shadow is set and the target's otherwise.
 */
#include "core/geometry/GraphicsUtil.h"

#include "runtime/PlainText.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPaintDevice>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace kavio::GraphicsUtil {

namespace {

const QString kEllipsis = QStringLiteral("...");

// Splits at grapheme boundaries, so shortening never separates a letter from its combining accent
// or cuts a surrogate pair in two.
QStringList Characters(const QString& text) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start) out << text.mid(start, end - start);
        start = end;
    }
    return out;
}

QString Join(const QStringList& chars, qsizetype from, qsizetype count) {
    QString s;
    for (qsizetype i = from; i < from + count; ++i) s += chars[i];
    return s;
}

} // namespace

double PainterTextSurface::TextWidth(const QString& text) const {
    return QFontMetricsF(painter_.font()).horizontalAdvance(text);
}

void PainterTextSurface::DrawText(const QString& text, double x, double baseline) {
    painter_.drawText(QPointF(x, baseline), text);
}

// For align, 2 is right, 0 is left and any other value is centred. The text width is truncated
// first, so a text of 100.7 still fits in 100. With width 100 and a text of 60, right alignment
// starts at x + 40 and centring at x + 20.
void DrawStringLine(TextSurface& g, const QString& given, int x, int y, int width, int align) {
    const QString text = PlainText::OneLine(given);
    const double tw = g.TextWidth(text);
    const int64_t m = int64_t(std::trunc(tw));
    // A text that takes no room (empty, or only zero-width characters) always
    // fits, also in a zero or negative width.
    if (width >= m || m <= 0) {
        double pos;
        if (align == 2) pos = double(int64_t(x) + (int64_t(width) - m));
        else if (align == 0) pos = x;
        else pos = x + double(int64_t(width) - m) * 0.5;
        g.DrawText(text, pos, y);
        return;
    }

    const double ew = g.TextWidth(kEllipsis);
    const QStringList c = Characters(text);
    const qsizetype n = c.size();
    auto charWidth = [&](qsizetype i) { return g.TextWidth(c[i]); };

    // How many characters of the average width fit beside the ellipsis.
    const double fit = (width - ew) / (double(m) / double(n));
    // Goes below zero when the ellipsis alone is wider than the space; the clamp also keeps the
    // cast to an integer defined.
    const int64_t k = int64_t(std::clamp(std::trunc(fit), double(-n - 2), double(n)));

    // Left part: about half the width.
    const int64_t leftCount = std::max<int64_t>(0, k / 2);
    double lw = g.TextWidth(Join(c, 0, leftCount));
    // From here on i is the index of the left part's last character, -1 for none, and lw is the
    // width up to it. With k = 18, i is 8 and lw is 45; that is within one ellipsis of half = 50,
    // so nothing is adjusted.
    qsizetype i = std::max<qsizetype>(-1, qsizetype(std::floor(double(k) / 2.0)) - 1);
    const double half = width * 0.5;
    if (std::fabs(half - lw) <= ew) {
        // close enough
    } else if (half > lw + ew) {
        while (half > lw + ew && i + 1 < n) {
            ++i;
            lw += charWidth(i);
        }
    } else {
        while (lw > half && i >= 0) {
            lw -= charWidth(i);
            --i;
        }
    }
    const QString left = Join(c, 0, i + 1);
    double total = lw + ew;

    // Right part: starts as long as the left one, then fills the rest.
    qsizetype j = n - (i + 1);
    total += g.TextWidth(Join(c, j, n - j));
    if (total < width) {
        bool took = false;
        while (total < width && j >= 1) {
            --j;
            total += charWidth(j);
            took = true;
        }
        // The loop runs until the width is reached or passed, so the last character taken is given
        // back.
        if (took) {
            total -= charWidth(j);
            ++j;
        }
    } else {
        // Drops characters next to the ellipsis first, which keeps the end of the text visible.
        while (total > width && j < n) {
            total -= charWidth(j);
            ++j;
        }
    }
    const QString right = n - j >= 1 ? Join(c, j, n - j) : QString();
    // A shortened text is centred in the width whatever align asks for.
    g.DrawText(left + kEllipsis + right, x + (width - total) * 0.5, y);
}

void DrawStringLine(QPainter& g, const QString& text, int x, int y, int width, int align) {
    PainterTextSurface surface(g);
    DrawStringLine(surface, text, x, y, width, align);
}

void DrawPenLine(QPainter& g, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int penSize, const QColor& colour) {
    if (penSize < 1) return;
    // Both end squares are covered in full: from x = 2 to x = 5 with a pen of 3 the width is 3 + 3
    // = 6.
    if (x1 == x2 || y1 == y2) {
        // The pen's square swept from one end to the other.
        g.fillRect(QRectF(double(std::min(x1, x2)), double(std::min(y1, y2)), double(std::llabs(x2 - x1) + penSize),
                          double(std::llabs(y2 - y1) + penSize)),
                   colour);
        return;
    }
    g.save();
    g.setPen(QPen(colour, penSize, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const double o = (penSize - 1) / 2.0;
    g.drawLine(QPointF(double(x1) + o, double(y1) + o), QPointF(double(x2) + o, double(y2) + o));
    g.restore();
}

// Only the image's alpha shapes the shadow; its colours are ignored. The result has the image's
// size, so blur that would spread past the edges is cut off.
QImage ShadowOf(const QImage& image, double blur, const QColor& color) {
    const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = src.width(), h = src.height();
    std::vector<float> a(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) a[size_t(y) * w + x] = float(qAlpha(line[x]));
    }
    // Three box blurs approximate a Gaussian of sigma = blur / 2.
    const double sigma = blur / 2.0;
    // Three boxes of width 2r + 1 have a combined variance of ((2r + 1)^2 - 1) / 4; setting that
    // to sigma squared and solving for r gives this formula. A blur of 8 means sigma = 4,
    // (sqrt(65) - 1) / 2 = 3.53 and so r = 4.
    const int r = sigma > 0 ? std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0))) : 0;
    if (r > 0 && w > 0 && h > 0) {
        std::vector<float> tmp(a.size());
        auto boxPass = [&](std::vector<float>& from, std::vector<float>& to, bool horizontal) {
            const int len = horizontal ? w : h, lines = horizontal ? h : w;
            const size_t step = horizontal ? 1 : size_t(w);
            const float scale = 1.0f / float(2 * r + 1);
            for (int l = 0; l < lines; ++l) {
                const size_t base = horizontal ? size_t(l) * w : size_t(l);
                auto at = [&](int p) { return (p < 0 || p >= len) ? 0.0f : from[base + size_t(p) * step]; };
                float sum = 0;
                // Builds the window around the first pixel. Each later step adds the pixel
                // entering and subtracts the one leaving, so the cost per pixel does not depend on
                // r.
                for (int p = -r; p <= r; ++p) sum += at(p);
                for (int p = 0; p < len; ++p) {
                    to[base + size_t(p) * step] = sum * scale;
                    sum += at(p + r + 1) - at(p - r);
                }
            }
        };
        // Each round goes from a to tmp and back, so the result ends up in a.
        for (int pass = 0; pass < 3; ++pass) {
            boxPass(a, tmp, true);
            boxPass(tmp, a, false);
        }
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(image.devicePixelRatio());
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float alpha = std::clamp(a[size_t(y) * w + x], 0.0f, 255.0f) / 255.0f * float(color.alphaF());
            // The format is premultiplied, so the colour channels are scaled by the same alpha.
            // Full coverage with a colour alpha of 85 gives pa = 85, and a red of 255 is stored as
            // 85.
            const int pa = int(std::lround(alpha * 255.0f));
            line[x] = qRgba(int(std::lround(color.red() * alpha)), int(std::lround(color.green() * alpha)),
                            int(std::lround(color.blue() * alpha)), pa);
        }
    }
    return out;
}

ShadowPainter::ShadowPainter(QPainter& target) : target_(target) {}

// Paints a layer that is still pending, so the target painter must outlive this object and still
// be active.
ShadowPainter::~ShadowPainter() { Flush(); }

// The reference goes stale when SetShadow or Flush replaces the layer, so it has to be fetched
// again afterwards.
QPainter& ShadowPainter::Painter() { return layerPainter_ ? *layerPainter_ : target_; }

void ShadowPainter::SetShadow(double dx, double dy, double blur) {
    // What was drawn so far must be painted with the old offset and blur before they are
    // overwritten.
    Flush();
    dx_ = dx;
    dy_ = dy;
    blur_ = std::max(0.0, blur);
    if (dx_ == 0 && dy_ == 0 && blur_ == 0) return;

    QPaintDevice* device = target_.device();
    if (!device) return;
    const qreal dpr = device->devicePixelRatioF();
    QSize pixels;
    // Images and pixmaps report their size in device pixels already. Other devices report logical
    // units, so a width of 100 at a ratio of 1.5 needs 150 pixels.
    if (device->devType() == QInternal::Image) pixels = static_cast<QImage*>(device)->size();
    else if (device->devType() == QInternal::Pixmap) pixels = static_cast<QPixmap*>(device)->size();
    else pixels = QSize(int(std::ceil(device->width() * dpr)), int(std::ceil(device->height() * dpr)));
    if (pixels.isEmpty()) return;

    layer_ = std::make_unique<QImage>(pixels, QImage::Format_ARGB32_Premultiplied);
    layer_->setDevicePixelRatio(dpr);
    layer_->fill(Qt::transparent);
    layerPainter_ = std::make_unique<QPainter>(layer_.get());
    layerPainter_->setRenderHints(target_.renderHints());
    layerPainter_->setFont(target_.font());
    layerPainter_->setPen(target_.pen());
    layerPainter_->setBrush(target_.brush());
    layerPainter_->setOpacity(target_.opacity());
    layerPainter_->setTransform(target_.transform());
    // The clip path is in logical coordinates, so it is set after the transform it depends on.
    if (target_.hasClipping()) layerPainter_->setClipPath(target_.clipPath());
}

void ShadowPainter::Flush() {
    if (!layer_) return;
    // Painting has to end before the layer is read, and the painter must be gone before the image
    // it draws on.
    layerPainter_->end();
    layerPainter_.reset();
    const qreal dpr = layer_->devicePixelRatio();
    const QImage shadow = ShadowOf(*layer_, blur_ * dpr, QColor(0, 0, 0, 85));
    target_.save();
    // Transform and opacity already took effect while drawing into the layer; keeping them here
    // would apply them twice.
    target_.resetTransform();
    target_.setOpacity(1.0);
    target_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The offset's vertical axis points up; the painter's points down.
    target_.drawImage(QPointF(dx_, -dy_), shadow);
    // Drawn after the shadow, so the content lies on top of it.
    target_.drawImage(QPointF(0, 0), *layer_);
    target_.restore();
    layer_.reset();
}

void SetShadow(ShadowPainter& g, float dx, float dy, float blur) { g.SetShadow(dx, dy, blur); }

// Three zeros make SetShadow flush the pending layer and return to drawing directly on the target.
void DisableShadow(ShadowPainter& g) { SetShadow(g, 0, 0, 0); }

} // namespace kavio::GraphicsUtil
