// ImagePatt: a nine-piece pattern of a theme. A pattern folder holds the
// document "patt.ppref" and up to nine piece pictures ("1.png" to "9.png",
// with the extension the document names) with optional masks ("1Mask.png"):
//
//     1 top-left    2 top edge     3 top-right
//     4 left edge   5 centre       6 right edge
//     7 bottom-left 8 bottom edge  9 bottom-right
//
// CreateImg composes an opaque picture of any size from them: the corners at
// their natural size (they alone set the grid), the edges stretched, tiled
// or centred between the corners ("ImgResizeMethodX" for the top and bottom
// edges, "ImgResizeMethodY" for the sides: 1 tiled, 2 centred, anything else
// stretched), the centre tiled over the middle, all on "ColorBackground".
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Object.h"
#include "runtime/Picture.h"
#include "runtime/Variant.h"

#include <QtGui/QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kavio {

class ImagePatt : public Object {
public:
    // Reads the pattern from its "patt.ppref". A nil or missing item, a
    // document that is not "Class:ImagePatt" or whose "!CompVersion" is above
    // 100 leaves the pattern not inited. A "ColorBackground" in "&c" form
    // shorter than "&cRRGGBB" raises OutOfBoundsException.
    explicit ImagePatt(const FolderItem& file);

    QString FullTypeName() const override { return QStringLiteral("ImagePatt"); }

    // Whether the pattern was read and can be used.
    bool IsInited() const { return Inited; }

    // A new opaque picture of width × height; Nil when either is below 1.
    // Raises the picture factory's error when the picture cannot be made.
    Picture CreateImg(int64_t width, int64_t height) const;
    // The same picture for drawing: composed once per size and kept with the
    // pattern (windows of one size share it; a theme change makes new
    // patterns). Null when either side is below 1. Raises as CreateImg.
    // Any thread.
    QImage Composed(int64_t width, int64_t height) const;

    // The piece n (1 to 9), Nil when absent.
    Picture Piece(int n) const;

    int64_t ImgResizeMethodX = 0;
    int64_t ImgResizeMethodY = 0;
    Color BGColor{0, 0, 0, 255};
    QString Info_Creator;
    QString Info_URL;
    QString Info_Message;

    static constexpr int64_t kResizeTile = 1;
    static constexpr int64_t kResizeCenter = 2;

protected:
    bool Inited = false;
    std::array<Picture, 9> Imgs;

private:
    static Color CreateColor(const QString& text);

    mutable std::mutex composedMutex_;
    mutable std::vector<QImage> composed_; // most recently used last
};

using ImagePattRef = std::shared_ptr<ImagePatt>;

} // namespace kavio
