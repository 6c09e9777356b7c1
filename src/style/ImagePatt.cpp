/*
 * Loads a frame of up to nine picture pieces described by a preferences document and composes it
 * at requested sizes. The pieces are numbered row by row, 1 to 3 on top, 4 to 6 in the middle and
 * 7 to 9 at the bottom, and piece n lies in Imgs at n - 1. The constructor fills the pieces and
 * resize methods, CreateImg paints a new picture from them, and Composed keeps the latest results
 * behind a mutex.
 */
#include "style/ImagePatt.h"

#include "core/prefs/PlanePrefs.h"
#include "style/StylePictures.h"
#include "style/StyleText.h"

#include <QtGui/QBrush>
#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

const Color kWhite{255, 255, 255, 255};

// Tiles the image over the rectangle, starting with a whole tile at its
// top-left corner; the last row and column are cut to fit.
void Tile(QPainter& p, const QImage& image, const QRect& rect) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    QBrush brush(image);
    // A brush tiles from the painter's origin; moving it makes the first whole tile begin at the
    // rectangle's corner.
    brush.setTransform(QTransform::fromTranslate(rect.x(), rect.y()));
    p.fillRect(rect, brush);
}

void Stretch(QPainter& p, const QImage& image, const QRect& rect) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    p.drawImage(rect, image, image.rect());
}

} // namespace

// An absent file, another document class or a CompVersion above 100 ends the reading early, with a
// white background, no pieces loaded and Inited not set.
ImagePatt::ImagePatt(const FolderItem& file) {
    BGColor = kWhite;
    if (file.IsNull() || !file.Exists()) return;
    const PlanePrefs doc(file);
    if (doc.Name().compare(QLatin1String("Class:ImagePatt"), Qt::CaseInsensitive) != 0) return;
    if (doc.CompVersion() > 100) return;

    const QString extension = doc.GetPrefForKey(QStringLiteral("ImgExtension"));
    const FolderItem folder = file.Parent();
    if (!extension.isEmpty()) {
        for (int n = 1; n <= 9; ++n) {
            // Child() answers nil for a name that is not one plain name, so a
            // document cannot reach outside its folder.
            Picture piece = StylePictures::Open(folder.Child(QString::number(n) + QLatin1Char('.') + extension));
            // A missing piece leaves its slot null and does not fail the document. With the
            // extension png, piece 1 is 1.png and its optional mask 1Mask.png.
            if (!piece) continue;
            const Picture mask =
                StylePictures::Open(folder.Child(QString::number(n) + QStringLiteral("Mask.") + extension));
            if (mask) StylePictures::SetAlphaFromMask(piece->Image(), mask->Image());
            Imgs[size_t(n - 1)] = piece;
        }
    }
    ImgResizeMethodX = StyleText::IntVal(doc.GetPrefForKey(QStringLiteral("ImgResizeMethodX")));
    ImgResizeMethodY = StyleText::IntVal(doc.GetPrefForKey(QStringLiteral("ImgResizeMethodY")));
    const QString background = doc.GetPrefForKey(QStringLiteral("ColorBackground"));
    BGColor = background.isEmpty() ? kWhite : CreateColor(background);
    Info_Creator = doc.GetPrefForKey(QStringLiteral("Info_Creator"));
    Info_Message = doc.GetPrefForKey(QStringLiteral("Info_Message"));
    Info_URL = doc.GetPrefForKey(QStringLiteral("Info_URL"));
    Inited = true;
}

Color ImagePatt::CreateColor(const QString& text) {
    return StyleText::IsColorText(text) ? StyleText::HashColor(text) : StyleText::CommaColor(text);
}

Picture ImagePatt::Piece(int n) const { return n >= 1 && n <= 9 ? Imgs[size_t(n - 1)] : nullptr; }

Picture ImagePatt::CreateImg(int64_t width, int64_t height) const {
    if (width < 1 || height < 1) return nullptr;
    Picture result = StylePictures::NewPicture(width, height);
    const int W = result->Width(), H = result->Height();
    QPainter p(&result->Image());
    // White is not painted, which leaves the new picture's own ground in place.
    if (!(BGColor == kWhite)) p.fillRect(QRect(0, 0, W, H), BGColor.ToQColor());

    // A missing piece counts as 0 by 0, so missing corners simply take no margin.
    auto size = [&](int n) { const Picture& pic = Imgs[size_t(n - 1)]; return pic ? pic->Image().size() : QSize(0, 0); };
    // The corners alone set the margins. In a picture 100 wide, with left corners of 10 and 14 and
    // right ones of 12, x1 is 14, x2 is 88 and the middle span 74.
    const int L = std::max(size(1).width(), size(7).width());
    const int R = std::max(size(3).width(), size(9).width());
    const int T = std::max(size(1).height(), size(3).height());
    const int B = std::max(size(7).height(), size(9).height());
    const int x1 = L, x2 = W - R, y1 = T, y2 = H - B;
    // When the corners together are wider (higher) than the picture, the
    // middle span is empty rather than of negative size.
    const int spanW = std::max(0, x2 - x1), spanH = std::max(0, y2 - y1);

    auto piece = [&](int n) -> const QImage* { const Picture& pic = Imgs[size_t(n - 1)]; return pic ? &pic->Image() : nullptr; };

    if (const QImage* c = piece(5)) Tile(p, *c, QRect(x1, y1, spanW, spanH));

    auto horizontalEdge = [&](const QImage& img, int y) {
        const int pw = img.width(), ph = img.height();
        if (ImgResizeMethodX == kResizeTile) {
            Tile(p, img, QRect(x1, y, spanW, ph));
        } else if (ImgResizeMethodX == kResizeCenter) {
            // A piece 20 wide in a span of 74 starts 27 to the right of x1. One of 101 starts 13
            // to the left and overhangs both ends, where the corners painted later cover it.
            if (spanW > 0) p.drawImage(x1 + int(std::trunc((spanW - pw) * 0.5)), y, img);
        } else {
            Stretch(p, img, QRect(x1, y, spanW, ph));
        }
    };
    auto verticalEdge = [&](const QImage& img, int x) {
        const int pw = img.width(), ph = img.height();
        if (ImgResizeMethodY == kResizeTile) {
            Tile(p, img, QRect(x, y1, pw, spanH));
        } else if (ImgResizeMethodY == kResizeCenter) {
            if (spanH > 0) p.drawImage(x, y1 + int(std::trunc((spanH - ph) * 0.5)), img);
        } else {
            Stretch(p, img, QRect(x, y1, pw, spanH));
        }
    };
    if (const QImage* e = piece(2)) horizontalEdge(*e, 0);
    // Bottom and right edges are placed by their own thickness, so they touch the picture's border
    // even when the corners are thicker.
    if (const QImage* e = piece(8)) horizontalEdge(*e, H - e->height());
    if (const QImage* e = piece(4)) verticalEdge(*e, 0);
    if (const QImage* e = piece(6)) verticalEdge(*e, W - e->width());

    // Painted last, so that the corners lie over any edge that reaches into them.
    if (const QImage* c = piece(1)) p.drawImage(0, 0, *c);
    if (const QImage* c = piece(3)) p.drawImage(x2, 0, *c);
    if (const QImage* c = piece(7)) p.drawImage(0, y2, *c);
    if (const QImage* c = piece(9)) p.drawImage(x2, y2, *c);
    p.end();
    return result;
}

QImage ImagePatt::Composed(int64_t width, int64_t height) const {
    if (width < 1 || height < 1) return QImage();
    const auto same = [&](const QImage& image) { return image.width() == width && image.height() == height; };
    {
        const std::lock_guard lock(composedMutex_);
        const auto kept = std::find_if(composed_.begin(), composed_.end(), same);
        if (kept != composed_.end()) {
            // A hit moves to the back, which keeps the least recently used size in front: A B C D
            // becomes A C D B after a hit on B, and the next new size drops A.
            std::rotate(kept, kept + 1, composed_.end());
            return composed_.back();
        }
    }
    // Composed without the lock, so other threads can fetch kept sizes while this one paints.
    const Picture made = CreateImg(width, height);
    if (!made) return QImage();
    // QImage shares its pixels until one copy is written to, so keeping and returning it copies no
    // pixels.
    const QImage image = made->Image();
    const std::lock_guard lock(composedMutex_);
    // A pattern fills a few sizes at a time (a grid, a bar, a tab); window
    // sized pictures are large, so only the last few are kept.
    constexpr size_t kKeptSizes = 4;
    if (composed_.size() >= kKeptSizes) composed_.erase(composed_.begin());
    composed_.push_back(image);
    return image;
}

} // namespace kavio
