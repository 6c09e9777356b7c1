// ImageTemplate: a picture frame of a theme. A frame folder holds the
// document "template.ppref" and the three pictures it names: the frame's
// colours ("ImgFrameRGB"), the frame's shape ("ImgFrameMask", a grey mask:
// black opaque, white transparent) and the window through which the framed
// picture shows ("ImgPictureMask", black where it shows). The frame turns any
// picture into a square thumbnail of a given edge length, scaling the picture
// into the window as "ClopMethod" says: 0 fit (also for a missing value),
// 1 fill, 2 and above stretch, below 0 no picture at all.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Object.h"
#include "runtime/Picture.h"

#include <QtGui/QPainter>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace kavio {

class ImageTemplate : public Object {
public:
    // Reads the frame from its "template.ppref". A nil or missing item, a
    // document that is not "Class:ImageTemplate" or whose "!CompVersion" is
    // above 101, or any of the three pictures missing or unreadable leaves
    // the frame not inited.
    explicit ImageTemplate(const FolderItem& file);

    QString FullTypeName() const override { return QStringLiteral("ImageTemplate"); }

    bool IsInited() const { return Inited; }

    // A new size × size picture: the frame with the picture in its window,
    // shaped by the frame's mask (its alpha). Nil for a nil picture or a size
    // below 1.
    Picture CreateImg(const Picture& picture, int64_t size) const;
    // Draws the framed square into the target at (x, y); inside the square
    // the target's transparency becomes the frame's shape, outside it nothing
    // changes. Nothing happens for a nil picture or target or a size below 1.
    void DrawImgInto(const Picture& picture, const Picture& target, int64_t x, int64_t y, int64_t size) const;
    // Draws the frame (through its shape) and then the picture (through the
    // window alone) onto the painter at (x, y). Nothing happens for a nil
    // picture or painter or a size below 1.
    void PlotImgInto(const Picture& picture, QPainter* g, int64_t x, int64_t y, int64_t size) const;

    static constexpr int64_t kFit = 0;
    static constexpr int64_t kFill = 1;
    static constexpr int64_t kStretch = 2;

    QString Info_Creator;
    QString Info_Message;
    QString Info_URL;
    int64_t ClopMethod = 0;

protected:
    void About() {}

    Picture ImgFrameRGB;
    Picture ImgFrameMask;
    Picture ImgPictureMask;

private:
    // The frame at one edge length: its colours (opaque), its shape mask,
    // the colours shaped by it, and the window mask. Scaling them is most of
    // the time of drawing a framed cell, and every cell of a grid has the
    // same size: they are made once per size and kept with the frame. A
    // theme change makes new frames, so the kept ones never outlive theirs.
    struct Scaled {
        QImage colours;
        QImage shape;
        QImage shaped;
        QImage window;
    };
    Scaled AtSize(int64_t size) const;
    // The inner picture: white, the picture scaled into it, and the window
    // mask as its alpha (none for a method below 0).
    QImage InnerPicture(const Picture& picture, int64_t size, const QImage& window) const;
    // The square as it ends up drawn: the frame's colours, the picture
    // through its window, and the frame's shape as its alpha.
    QImage FramedSquare(const Picture& picture, int64_t size) const;
    // The frame's colours scaled to size × size, opaque.
    QImage FrameColours(int64_t size) const;

    bool Inited = false;
    // Drawing may run on any thread (a snapshot's frame is shared).
    mutable std::mutex scaledMutex_;
    mutable std::map<int64_t, Scaled> scaled_;
};

using ImageTemplateRef = std::shared_ptr<ImageTemplate>;

} // namespace kavio
