/*
 * Builds framed square thumbnails out of the three pictures a frame document names. The
 * constructor loads them and marks the object usable as its last step. The drawing methods take
 * the frame's pieces from AtSize, which scales them once per edge length and keeps them under a
 * lock, and the framed picture from InnerPicture, which is made afresh on each call. CreateImg and
 * DrawImgInto merge both through FramedSquare, while PlotImgInto lays them on the painter one
 * after the other.
 */
#include "style/ImageTemplate.h"

#include "core/prefs/PlanePrefs.h"
#include "style/StylePictures.h"
#include "style/StyleText.h"

#include <algorithm>
#include <cmath>

namespace kavio {

ImageTemplate::ImageTemplate(const FolderItem& file) {
    if (file.IsNull() || !file.Exists()) return;
    const PlanePrefs doc(file);
    if (doc.Name().compare(QLatin1String("Class:ImageTemplate"), Qt::CaseInsensitive) != 0) return;
    if (doc.CompVersion() > 101) return;

    const FolderItem folder = file.Parent();
    // Child() answers nil for a name that is not one plain name ("/" or
    // ".."), so a document cannot name a picture outside its folder.
    auto open = [&](const char* key) {
        const QString name = doc.GetPrefForKey(QString::fromLatin1(key));
        return name.isEmpty() ? Picture() : StylePictures::Open(folder.Child(name));
    };
    ImgFrameMask = open("ImgFrameMask");
    ImgFrameRGB = open("ImgFrameRGB");
    ImgPictureMask = open("ImgPictureMask");
    // Inited stays false unless all three pictures opened, and the public drawing methods test it
    // before they dereference any of them.
    if (!ImgFrameMask || !ImgFrameRGB || !ImgPictureMask) return;

    // The value is capped at 2 and floored at -1e18 before the cast, because converting a double
    // outside the range of int64_t is undefined. Fractions are cut towards zero: 1.9 gives 1
    // (fill), 7 gives 2 (stretch), and -0.5 gives 0 (fit), so only -1 and lower count as negative.
    const double method = std::min(StyleText::Val(doc.GetPrefForKey(QStringLiteral("ClopMethod"))), 2.0);
    ClopMethod = int64_t(std::trunc(std::max(method, -1e18)));
    Info_Creator = doc.GetPrefForKey(QStringLiteral("Info_Creator"));
    Info_Message = doc.GetPrefForKey(QStringLiteral("Info_Message"));
    Info_URL = doc.GetPrefForKey(QStringLiteral("Info_URL"));
    Inited = true;
}

// The picture factory is asked first: it refuses a size no picture may have,
// so every size below fits an int.
QImage ImageTemplate::FrameColours(int64_t size) const {
    Picture frame = StylePictures::NewPicture(size, size);
    QPainter p(&frame->Image());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(frame->Image().rect(), ImgFrameRGB->Image());
    p.end();
    return frame->Image();
}

// The lock is held for the lookup and for the insertion but not for the slow scaling between them.
// Two threads may therefore scale the same size at once; emplace keeps the first result, and each
// caller returns an equal set of its own. Returning by value shares the pixel data and keeps it
// alive when another thread clears the store.
ImageTemplate::Scaled ImageTemplate::AtSize(int64_t size) const {
    {
        const std::lock_guard lock(scaledMutex_);
        const auto kept = scaled_.find(size);
        if (kept != scaled_.end()) return kept->second;
    }
    Scaled s;
    s.colours = FrameColours(size);
    const int edge = s.colours.width();
    s.shape = StylePictures::ScaledTo(ImgFrameMask->Image(), edge, edge).convertToFormat(QImage::Format_ARGB32);
    // The shape goes onto a copy because FramedSquare needs the colours still opaque.
    s.shaped = s.colours.copy();
    StylePictures::SetAlphaFromMask(s.shaped, s.shape);
    s.window = StylePictures::ScaledTo(ImgPictureMask->Image(), edge, edge).convertToFormat(QImage::Format_ARGB32);
    const std::lock_guard lock(scaledMutex_);
    // A few sizes are in use at a time (the grid's, a preview's); a zoom
    // through many sizes starts the store afresh rather than growing it.
    constexpr size_t kKeptSizes = 8;
    if (scaled_.size() >= kKeptSizes) scaled_.clear();
    scaled_.emplace(size, s);
    return s;
}

QImage ImageTemplate::InnerPicture(const Picture& picture, int64_t edge, const QImage& window) const {
    Picture inner = StylePictures::NewPicture(edge, edge);
    if (ClopMethod < 0) return inner->Image();
    const int size = inner->Width();
    QImage& image = inner->Image();
    const QImage& source = picture->Image();
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (ClopMethod == kFit || ClopMethod == kFill) {
        const double pw = source.width(), ph = source.height();
        // For a 400×200 picture and an edge of 100, fit scales by 100/400 to 100×50 and places it
        // at (0, 25), leaving bands above and below. Fill scales by 100/200 to 200×100 at (-50,
        // 0), and the image bounds cut off the overhang.
        const float s = ClopMethod == kFit ? float(size) / float(std::max(pw, ph)) : float(size) / float(std::min(pw, ph));
        const double w = pw * double(s), h = ph * double(s);
        const double x = std::trunc((size - w) * 0.5), y = std::trunc((size - h) * 0.5);
        p.drawImage(QRectF(x, y, w, h), source, QRectF(source.rect()));
    } else {
        p.drawImage(QRect(0, 0, size, size), source, source.rect());
    }
    // Painting has to end before the mask is written into the same image.
    p.end();
    StylePictures::SetAlphaFromMask(image, window);
    return image;
}

QImage ImageTemplate::FramedSquare(const Picture& picture, int64_t size) const {
    const Scaled s = AtSize(size);
    QImage square = s.colours.copy();
    const QImage inner = InnerPicture(picture, size, s.window);
    {
        // The block ends the painter before the alpha is set. The shape comes last so that it also
        // cuts the framed picture where the window reaches past the frame's outline.
        QPainter p(&square);
        p.drawImage(0, 0, inner);
    }
    StylePictures::SetAlphaFromMask(square, s.shape);
    return square;
}

Picture ImageTemplate::CreateImg(const Picture& picture, int64_t size) const {
    if (!picture || !Inited || size < 1) return nullptr;
    return PictureObject::FromImage(FramedSquare(picture, size), 72.0, 72.0, 32, true);
}

void ImageTemplate::DrawImgInto(const Picture& picture, const Picture& target, int64_t x, int64_t y,
                                int64_t size) const {
    if (!picture || !target || !Inited || size < 1) return;
    // The square is complete before a painter opens on the target, so picture and target may be
    // the same object.
    const QImage square = FramedSquare(picture, size);
    QPainter p(&target->Image());
    // Source mode replaces the target's pixels together with their alpha; blending would leave an
    // opaque target opaque around the frame's shape.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPointF(double(x), double(y)), square);
}

void ImageTemplate::PlotImgInto(const Picture& picture, QPainter* g, int64_t x, int64_t y, int64_t size) const {
    if (!picture || !g || !Inited || size < 1) return;
    const Scaled s = AtSize(size);
    const QImage inner = InnerPicture(picture, size, s.window);
    g->drawImage(QPointF(double(x), double(y)), s.shaped);
    g->drawImage(QPointF(double(x), double(y)), inner);
}

} // namespace kavio
