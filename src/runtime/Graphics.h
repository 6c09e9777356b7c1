// Graphics: the runtime's drawing context of one picture. It keeps the
// drawing settings (colour, bold, italic, underline, pen width and height,
// font name, text size) and draws with them on the picture's image, a
// QPainter opened for each call. A picture gives its drawing context through
// PictureDrawing::DrawingContext(); the same picture always gives the same
// context, so its settings stay with the picture.
//
// Conventions (those of the program's custom-drawn controls):
// - Outlines lie inside their rectangle: a pen of width w and height h draws
//   vertical edges w and horizontal edges h thick. A line's pen hangs to the
//   right of and below its points: the pen's rectangle is swept from one end
//   to the other. A pen of 0 or less draws no outline or line.
// - Text stands on its baseline at y; a wrap width above 0 wraps it at that
//   width, the first line's baseline at y. Text is never condensed. The text
//   size is in pixels; 0 or less means 12. An empty font name is the
//   application's font.
// - A polygon array holds x and y of each point in turn, from element 1
//   (element 0 is not read, as in the runtime's 1-based point lists); a
//   lone x at the end is ignored; fewer than two points draw nothing.
// - ClearRect: white on a mask (transparent there), transparent on a picture
//   with an alpha channel, white on an opaque one.
// - Pixels: read and written unpremultiplied; outside the picture a read
//   gives Color{} (black, which a script reads as 0) and a write does
//   nothing.
// - The caution and stop icons are images made once on the main thread
//   (PrepareSystemIcons); before that they draw nothing.
//
// Threads: one thread at a time, as for the picture. Nothing here uses
// QPixmap, so pictures are drawn on workers too.
#pragma once

#include "runtime/Picture.h"
#include "runtime/Variant.h"

#include <QtCore/QString>
#include <QtGui/QFont>
#include <memory>
#include <cstdint>
#include <vector>

class QPainter;
class QPainterPath;

namespace kavio {

class RGBSurface;

class Graphics {
public:
    // The context of the picture's image (not owned; the picture's drawing
    // pieces own the context). A mask's context clears to white.
    Graphics(PictureObject* owner, bool isMask);
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // The settings.
    Color ForeColor() const { return foreColor_; }
    void SetForeColor(Color c) { foreColor_ = c; }
    bool Bold() const { return bold_; }
    void SetBold(bool on) { bold_ = on; }
    bool Italic() const { return italic_; }
    void SetItalic(bool on) { italic_ = on; }
    bool Underline() const { return underline_; }
    void SetUnderline(bool on) { underline_ = on; }
    int64_t PenWidth() const { return penWidth_; }
    void SetPenWidth(int64_t w) { penWidth_ = w; }
    int64_t PenHeight() const { return penHeight_; }
    void SetPenHeight(int64_t h) { penHeight_ = h; }
    QString TextFont() const { return textFont_; }
    void SetTextFont(const QString& name) { textFont_ = name; }
    double TextSize() const { return textSize_; }
    void SetTextSize(double size) { textSize_ = size; }

    double Width() const;
    double Height() const;

    void ClearRect(double x, double y, double width, double height);
    void DrawLine(double x1, double y1, double x2, double y2);
    void DrawRect(double x, double y, double width, double height);
    void FillRect(double x, double y, double width, double height);
    void DrawRoundRect(double x, double y, double width, double height, double arcWidth, double arcHeight);
    void FillRoundRect(double x, double y, double width, double height, double arcWidth, double arcHeight);
    void DrawOval(double x, double y, double width, double height);
    void FillOval(double x, double y, double width, double height);
    void DrawPolygon(const std::vector<int64_t>& points);
    void FillPolygon(const std::vector<int64_t>& points);
    void DrawString(const QString& text, double x, double y, double wrapWidth = 0);
    void DrawCautionIcon(double x, double y);
    void DrawStopIcon(double x, double y);
    // The picture (its mask applied) whole at its own size, or its source
    // rectangle scaled into the destination rectangle. Nil draws nothing.
    void DrawPicture(const Picture& picture, double x, double y);
    void DrawPicture(const Picture& picture, double x, double y, double width, double height, double sourceX,
                     double sourceY, double sourceWidth, double sourceHeight);

    // The pixel unpremultiplied; Color{} outside the picture, where writes
    // do nothing.
    Color Pixel(int64_t x, int64_t y) const;
    void SetPixel(int64_t x, int64_t y, Color c);

    double StringWidth(const QString& text) const;
    double StringHeight(const QString& text, double wrapWidth) const;
    double TextAscent() const;
    double TextHeight() const;

    // The font the settings give.
    QFont Font() const;

    // Makes the caution and stop icons from the application's style; call
    // on the main thread once a QApplication exists (later calls do nothing).
    static void PrepareSystemIcons();

private:
    QImage& Image() const;
    void FillPen(QPainter& p, const QPainterPath& path) const;
    void DrawIcon(const QImage& icon, double x, double y);

    PictureObject* owner_;
    bool isMask_;
    Color foreColor_{0, 0, 0, 255};
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
    int64_t penWidth_ = 1;
    int64_t penHeight_ = 1;
    QString textFont_;
    double textSize_ = 12;
};

// The drawing pieces a picture gives, made on request and kept with the
// picture while it lives (a process-wide table under a lock; one thread at a
// time per picture). The results keep the picture alive.
namespace PictureDrawing {

// The picture's drawing context; nil for a nil picture.
std::shared_ptr<Graphics> DrawingContext(const Picture& picture);
// The pixel surface over the picture's image (made again when the image was
// replaced by one of another size); nil for a nil picture.
std::shared_ptr<RGBSurface> PixelSurface(const Picture& picture);
// The mask: a grey picture of the same size, black opaque, white
// transparent (alpha = 255 - grey). Made on request from the alpha of the
// image; nil without a mask when make is false, and for a mask itself.
Picture Mask(const Picture& picture, bool make = true);
bool HasMask(const Picture& picture);
// The image with the mask's alpha applied: the image itself (shared, not
// copied) when there is no mask.
QImage MaskedImage(const Picture& picture);
// Applies the mask to the image in place, for a caller that takes the
// picture back; the mask stays (applying it again changes nothing).
void ApplyMask(const Picture& picture);

} // namespace PictureDrawing

} // namespace kavio
