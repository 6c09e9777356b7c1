// KavioStyleGraphics: a drawing object bound to the style of one package
// path. Its operations set the painter's colour, pen and font from the style
// and then draw, so a theme changes the look of custom-drawn controls without
// any change in their code. The settings made are left on the painter.
//
// The painter stands for the runtime's graphics context: its pen colour is
// the foreground colour (fills use it too), its pen width the pen size, its
// font the text font and size. Outlines lie inside their rectangle, and a
// line's pen hangs to the right of and below its points, as the runtime
// draws them. Rectangle fills can be a nine-piece pattern ("fillPatt")
// composed to the rectangle's size; the last composed picture is kept for the
// next fill of the same size under the same theme.
//
// Main thread only.
#pragma once

#include "runtime/Picture.h"
#include "style/KavioStyle.h"

#include <QtGui/QPainter>
#include <cstdint>

namespace kavio {

class KavioStyleGraphics {
public:
    // An empty path binds no style: the operations then draw with the
    // painter's current settings and DrawPicture draws nothing.
    explicit KavioStyleGraphics(const QString& packagePath);
    virtual ~KavioStyleGraphics() = default;

    // "lineColor", "lineWidth"; a width of 0 or less draws nothing.
    virtual void DrawLine(QPainter& g, int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    virtual void DrawRect(QPainter& g, int64_t x, int64_t y, int64_t width, int64_t height);
    // The named picture property's source rectangle scaled into the
    // destination rectangle; False when the style has no such picture.
    virtual bool DrawPicture(QPainter& g, const QString& name, int64_t dx, int64_t dy, int64_t dw, int64_t dh,
                             int64_t sx, int64_t sy, int64_t sw, int64_t sh);
    // "fillPatt" composed to the rectangle's size, else "fillColor".
    virtual void FillRect(QPainter& g, int64_t x, int64_t y, int64_t width, int64_t height);
    // "textFont", "textSize", "textColor". The baseline of the first line is
    // at y; a wrap width above 0 wraps the text at that width, or, with
    // condense, shortens it to one line of that width ending in "...".
    virtual void DrawString(QPainter& g, const QString& text, int64_t x, int64_t y, int64_t wrapWidth,
                            bool condense);
    virtual void DrawRoundRect(QPainter& g, int64_t x, int64_t y, int64_t width, int64_t height, int64_t arcWidth,
                               int64_t arcHeight);
    // "fillColor" (and "lineWidth": 0 or less fills nothing).
    virtual void FillRoundRect(QPainter& g, int64_t x, int64_t y, int64_t width, int64_t height, int64_t arcWidth,
                               int64_t arcHeight);
    // One line in the width, aligned 0 left, 1 centred, 2 right; its middle
    // replaced by "..." when it does not fit.
    virtual void DrawStringLine(QPainter& g, const QString& text, int64_t x, int64_t y, int64_t width,
                                int64_t alignment);

    // Sets the painter's font from "textFont" and "textSize" and its colour
    // from "textColor", as DrawString does before drawing; for callers that
    // measure text in the style's font first.
    void SetText(QPainter& g);

    KavioStyleRef Style() const { return _Style; }

    // The font family a style's "textFont" names: the application's font for
    // an empty name or "System".
    static QString FontFamily(const QString& textFont);

protected:
    // The pattern picture kept from the last pattern fill.
    Picture CachedPattImg() const { return PattImg; }

    KavioStyleRef _Style;

private:
    Picture GetFillPattImg(const ImagePattRef& pattern, int64_t width, int64_t height);
    // Sets colour and pen from "lineColor" or "fillColor" and "lineWidth";
    // the pen size to draw with, 0 or less for nothing.
    int SetPen(QPainter& g, const char* colourName);

    QString LastStyleName;
    uint64_t LastStyleSerial = 0;
    Picture PattImg;
};

} // namespace kavio
