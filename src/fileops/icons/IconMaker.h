// IconMaker: turns the picture of a file into a square icon (the picture in a
// white frame with a grey outline and rounded corners, an optional drop
// shadow, a grey checkerboard behind transparent parts, on a transparent
// background) and sets that icon as the file's custom icon.
//
// The five settings are atomics: the icon window writes them on the main
// thread while an icon task reads them on a worker, each value whole.
// CreateIconImg reads each setting once per call. DefaultMaker is the one
// maker of the process (made with the defaults on first use); any thread.
//
// Pictures come only from the file's thumbnails (KavioFile::Preview), or from
// the thumbnail source a caller hands in. CreateIconImg answers nullptr when
// no thumbnail can be had and raises InvalidArgumentException for a side
// outside 1..32767. ApplyIcon logs its refusals under "IconMaker.ApplyIcon"
// and answers False; it raises nothing. Both may run on any thread.
#pragma once

#include "model/KavioFile.h"
#include "runtime/Picture.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace kavio {

class IconMaker;
using IconMakerRef = std::shared_ptr<IconMaker>;

class IconMaker {
public:
    IconMaker() = default;
    virtual ~IconMaker() = default;
    IconMaker(const IconMaker&) = delete;
    IconMaker& operator=(const IconMaker&) = delete;

    // Percentages of the icon's side.
    std::atomic<double> CornerRoundPercent{0};
    std::atomic<double> FrameBorderPercent{2.5};
    // Pen width of the grey outline, in pixels.
    std::atomic<int64_t> EdgeBorderPx{1};
    // 0 or less: no shadow.
    std::atomic<double> ShadowSizePercent{0};
    // True: the picture fills a square area, cropped; False: shown whole.
    std::atomic<bool> ShouldCover{true};

    // A thumbnail of the file no larger than width x height, with the file's
    // own proportions; nullptr when none can be made.
    using ThumbnailSource = std::function<Picture(const KavioFileRef& file, int width, int height)>;
    // The file's own thumbnails (KavioFile::Preview, never cached).
    static Picture FileThumbnail(const KavioFileRef& file, int width, int height);

    // A new side x side icon, or nullptr without a thumbnail.
    virtual Picture CreateIconImg(const KavioFileRef& file, int64_t side);
    Picture CreateIconImg(const KavioFileRef& file, int64_t side, const ThumbnailSource& source);
    // Sets the picture as the file's custom icon. False (logged) for a file
    // that is gone or a missing picture, or when the desktop refused; False
    // and silent without a file object. `reason` (when given) receives why,
    // in the user's words: the file gone, the icon's picture not written
    // (a full disk as a full disk), or the desktop keeping no custom icons.
    virtual bool ApplyIcon(const KavioFileRef& file, const Picture& picture, QString* reason = nullptr);

    static IconMakerRef DefaultMaker();
    static void SetDefaultMaker(IconMakerRef maker);

    // Where the parts of an icon go, for a side, the settings and the
    // reference size of the picture (W x H). Shadow offset and blur are in
    // pixels, the offset pointing down.
    struct Settings {
        double cornerRoundPercent = 0;
        double frameBorderPercent = 2.5;
        int64_t edgeBorderPx = 1;
        double shadowSizePercent = 0;
        bool shouldCover = true;
    };
    struct Layout {
        double shadow = 0;       // s, also the blur
        double shadowOffset = 0; // downwards
        double border = 0;       // b
        double corner = 0;       // d, the corners' diameter
        QRectF frame;            // the white frame
        QRectF area;             // the picture area
    };
    Settings Snapshot() const;
    static Layout LayoutFor(const Settings& settings, int64_t side, double refWidth, double refHeight);

    // Puts a checkerboard of cell x cell squares behind the picture's content,
    // colourB at the top left.
    static void FillBg(const Picture& picture, int64_t cell, QRgb colourA, QRgb colourB);
    // Makes the corners transparent outside a rounded rectangle of the
    // picture's size; nothing for a missing picture or a diameter <= 0.
    static void CropRoundedRect(const Picture& picture, double diameter);

private:
    static Picture ContentPicture(const KavioFileRef& file, const Settings& settings, const Layout& layout,
                                  const Picture& first, const ThumbnailSource& source);
};

} // namespace kavio
