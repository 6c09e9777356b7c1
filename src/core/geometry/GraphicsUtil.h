// GraphicsUtil: drawing helpers on top of QPainter.
//
// DrawStringLine draws a text on one line within a width; a text too wide has
// its middle replaced by "..." so that its beginning and its end stay
// visible. A line break in the text shows as its mark (PlainText::OneLine).
//
// SetShadow / DisableShadow give everything drawn afterwards through a
// ShadowPainter a drop shadow, until the shadow is switched off. QPainter has
// no shadow state of its own: while a shadow is set, drawing goes to a
// transparent layer, and when the shadow changes (or the ShadowPainter ends)
// the layer's alpha, blurred and offset, is painted as the shadow and the
// layer over it. Offsets are given as the system's callers state them, with
// the vertical axis pointing up (a shadow offset of (0, -1) falls one pixel
// below the shape); the shadow colour is black at one third opacity.
#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <cstdint>
#include <memory>

namespace kavio::GraphicsUtil {

// What DrawStringLine needs of a drawing surface: text widths in the current
// font, and drawing a text at a position and baseline.
class TextSurface {
public:
    virtual ~TextSurface() = default;
    virtual double TextWidth(const QString& text) const = 0;
    virtual void DrawText(const QString& text, double x, double baseline) = 0;
};

// A TextSurface over a QPainter and its current font.
class PainterTextSurface : public TextSurface {
public:
    explicit PainterTextSurface(QPainter& painter) : painter_(painter) {}
    double TextWidth(const QString& text) const override;
    void DrawText(const QString& text, double x, double baseline) override;

private:
    QPainter& painter_;
};

// Align codes: 0 left, 1 centred, 2 right, anything else centred; they apply
// only when the text fits. A shortened text is always centred. Texts are cut
// between user-perceived characters (grapheme clusters), never inside one.
void DrawStringLine(TextSurface& g, const QString& text, int x, int y, int width, int align);
void DrawStringLine(QPainter& g, const QString& text, int x, int y, int width, int align);

// A line as the runtime draws it with a pen of penSize × penSize pixels: the
// pen's square hangs to the right of and below each point, and both end
// points are drawn. Straight lines are one filled rectangle. A pen size below
// 1 draws nothing.
void DrawPenLine(QPainter& g, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int penSize, const QColor& colour);

// A painter whose drawing can carry a drop shadow. Draw through Painter():
// the target painter while no shadow is set, a layer painter while one is.
// The layer starts with the target's font, pen, brush, transform, opacity and
// render hints.
class ShadowPainter {
public:
    explicit ShadowPainter(QPainter& target);
    ~ShadowPainter(); // paints a pending shadowed layer
    ShadowPainter(const ShadowPainter&) = delete;
    ShadowPainter& operator=(const ShadowPainter&) = delete;

    QPainter& Painter();

    // A zero offset with a zero blur switches the shadow off.
    void SetShadow(double dx, double dy, double blur);
    bool HasShadow() const { return layer_ != nullptr; }

private:
    void Flush();

    QPainter& target_;
    double dx_ = 0, dy_ = 0, blur_ = 0;
    std::unique_ptr<QImage> layer_;
    std::unique_ptr<QPainter> layerPainter_;
};

void SetShadow(ShadowPainter& g, float dx, float dy, float blur);
void DisableShadow(ShadowPainter& g);

// The shadow of an image: its alpha, blurred with a Gaussian-like blur of
// the given radius (in pixels), in the colour given. Same size as the input.
QImage ShadowOf(const QImage& image, double blur, const QColor& color);

} // namespace kavio::GraphicsUtil
