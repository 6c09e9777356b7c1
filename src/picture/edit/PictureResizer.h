// PictureResizer: one resize setting and the code that applies it. It holds a
// target width and height in a unit (percent of the source, or pixels), how
// the source is scaled into that box (stretched, fitted whole, or filling it)
// and what the canvas does when picture and box differ in shape (trimmed to
// a fitted picture, extended to a filling one). For a picture it computes the
// canvas (the new picture's size) and the image (the size the source is drawn
// at, centred on the canvas) and draws the new picture.
//
// The enumerations are stored as signed 64-bit numbers, part of the archive
// format; a method or unit outside their lists gives zero sizes, which Resize
// refuses. Trim acts only with Fit, Extend only with Fill.
//
// A value type: copy it freely. Not thread-safe: set it up on one thread,
// then use it on one thread at a time (GetSizeFor and Resize only read it).
//
// Failures: nothing is raised to the caller. Resize answers nullptr for no
// picture (silently), for sizes out of range (logged "Invalid Size : ...")
// and for a canvas that cannot be made (logged). Archives that are not this
// class's or break while read are logged; fields read before the break keep
// their new values.
#pragma once

#include "core/geometry/Coordinates.h"
#include "runtime/Object.h"
#include "runtime/Picture.h"
#include "runtime/Variant.h"

#include <cstdint>

namespace kavio {

class PictureResizer : public Object, public Archivable {
public:
    enum eResizeMethod : int64_t { Stretch = 0, Fit = 1, Fill = 2 };
    enum eUnit : int64_t { Percent = 0, Pixel = 1 };
    enum eClipMethod : int64_t { None = 0, Trim = 1, Extend = 2 };

    // The largest canvas side Resize makes.
    static constexpr int64_t kMaxCanvasSide = 32767;

    PictureResizer() = default;
    PictureResizer(double width, double height, eResizeMethod method, eUnit unit, eClipMethod clip);

    // Fits a picture into maxWidth × maxHeight pixels, enlarging small ones
    // (Fit, Pixel, Trim).
    static PictureResizer CreateMaxPixelResizer(int64_t maxWidth, int64_t maxHeight);

    QString FullTypeName() const override { return QStringLiteral("PictureResizer"); }

    // The canvas and image sizes for the picture; with no picture both stay
    // as the caller filled them.
    void GetSizeFor(const Picture& picture, Coordinates::sSize& canvas, Coordinates::sSize& image) const;
    // A new picture with an alpha channel, transparent where the source is
    // not drawn; the source is never changed.
    Picture Resize(const Picture& picture) const;

    // The tagged dictionary ("class:PictureResizer") of the six fields.
    DictionaryRef ArchiveAsDict() const;
    void InitWithArchiveDict(const DictionaryRef& dictionary);
    QByteArray Archive() const override;
    void InitWithArchive(const QByteArray& archive) override;

    eResizeMethod ResizeMethod = Stretch;
    double Width = 0;
    double Height = 0;
    eUnit Unit = Percent;
    eClipMethod ClipMethod = None;
    // Carried through the archives; nothing here reads it.
    bool OnlyCondense = false;
};

} // namespace kavio
