/*
 * Draws a file's preview as a framed icon, and sets a picture as a file's custom icon.
 * CreateIconImg takes a large thumbnail for its proportions, has LayoutFor turn the percent
 * settings into pixel rectangles, and gets the preview at its final size from ContentPicture. That
 * content receives a chequered ground and cut corners before it is drawn over a white frame with
 * an optional shadow and outline. The settings are copied once per icon, so a change made
 * meanwhile does not mix into it. Without a usable preview the result is a null picture, while
 * ApplyIcon answers false and can give a reason.
 */
#include "fileops/icons/IconMaker.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LeftOutFiles.h"
#include "core/geometry/GraphicsUtil.h"
#include "messages/MC.h"
#include "picture/edit/SaveFailureText.h"
#include "platform/files/NSWorkSpace.h"
#include "runtime/LazyShared.h"
#include "runtime/RuntimeException.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

const QString kApplySender = QStringLiteral("IconMaker.ApplyIcon");
// The box asked for first, and in cover mode also the square from which the layout is reckoned.
constexpr int kFirstThumbnail = 1024;
constexpr int64_t kMaxSide = 32767;

// Being local to the function, the static is created on the first call, whatever the order in
// which other static objects start.
LazyShared<IconMaker>& DefaultInstance() {
    static LazyShared<IconMaker> instance;
    return instance;
}

int Trunc(double value) { return int(std::trunc(value)); }

// Callers pass a diameter while Qt wants a radius, so 20 is drawn with 10.
void FillRounded(QPainter& g, const QRectF& rect, double diameter, const QColor& colour) {
    g.setPen(Qt::NoPen);
    g.setBrush(colour);
    if (diameter > 0)
        g.drawRoundedRect(rect, diameter / 2, diameter / 2, Qt::AbsoluteSize);
    else
        g.drawRect(rect);
}

// The outline with its pen inside the rectangle, as the runtime draws it.
void StrokeRounded(QPainter& g, const QRectF& rect, double diameter, int64_t pen, const QColor& colour) {
    if (pen < 1) return;
    // Qt centres a pen on its path, so the path moves in by half the pen. With a pen of 4 on a
    // rectangle from 0 to 100 the path runs from 2 to 98 and the ink covers 0 to 100. A diameter
    // of 20 then needs radius 10 - 2 = 8 to keep the outer curve at 10.
    const double half = double(pen) / 2;
    const QRectF inner = rect.adjusted(half, half, -half, -half);
    if (inner.width() <= 0 || inner.height() <= 0) return;
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(colour, double(pen)));
    const double radius = std::max(0.0, diameter / 2 - half);
    if (radius > 0)
        g.drawRoundedRect(inner, radius, radius, Qt::AbsoluteSize);
    else
        g.drawRect(inner);
}

} // namespace

IconMakerRef IconMaker::DefaultMaker() {
    return DefaultInstance().Get([] { return std::make_shared<IconMaker>(); });
}

void IconMaker::SetDefaultMaker(IconMakerRef maker) {
    DefaultInstance().Set(std::move(maker));
}

Picture IconMaker::FileThumbnail(const KavioFileRef& file, int width, int height) {
    if (!file) return nullptr;
    return file->Preview(width, height, false);
}

IconMaker::Settings IconMaker::Snapshot() const {
    Settings s;
    s.cornerRoundPercent = CornerRoundPercent.load();
    s.frameBorderPercent = FrameBorderPercent.load();
    s.edgeBorderPx = EdgeBorderPx.load();
    s.shadowSizePercent = ShadowSizePercent.load();
    s.shouldCover = ShouldCover.load();
    return s;
}

// Example: side 1000, shadow 2, border 3 and corner 10 percent give a shadow of 20, its offset 10,
// a border of 30 and a corner diameter of 200. The room is 1000 - 80 - 60 = 860 across and 1000 -
// 40 - 60 = 900 down. A 1024 x 512 reference becomes an area of 860 x 430 at (70, 285) inside a
// frame of 920 x 490 at (40, 255).
IconMaker::Layout IconMaker::LayoutFor(const Settings& settings, int64_t side, double refWidth, double refHeight) {
    Layout l;
    const double edge = double(side);
    l.shadow = edge * settings.shadowSizePercent / 100;
    l.border = edge * settings.frameBorderPercent / 100;
    l.corner = 2 * edge * settings.cornerRoundPercent / 100;
    // The room is reckoned with the offset pointing up (negative), as the
    // shadow's offset is stated upwards: a shadow takes 4s across and 2s down.
    const double offsetUp = settings.shadowSizePercent > 0 ? -l.shadow / 2 : 0;
    l.shadowOffset = -offsetUp;
    const double roomX = edge - 4 * l.shadow - 2 * l.border;
    const double roomY = edge - 4 * (l.shadow + offsetUp) - 2 * l.border;
    // The smaller ratio makes the picture fit both ways with its proportions kept. Both reference
    // sides must be above 0, which CreateIconImg checks first.
    const double k = std::min(roomX / refWidth, roomY / refHeight);
    const double dw = k * refWidth, dh = k * refHeight;
    const double fw = dw + 2 * l.border, fh = dh + 2 * l.border;
    l.frame = QRectF((edge - fw) / 2, (edge - fh) / 2, fw, fh);
    l.area = QRectF((edge - dw) / 2, (edge - dh) / 2, dw, dh);
    return l;
}

Picture IconMaker::CreateIconImg(const KavioFileRef& file, int64_t side) {
    return CreateIconImg(file, side, &IconMaker::FileThumbnail);
}

Picture IconMaker::CreateIconImg(const KavioFileRef& file, int64_t side, const ThumbnailSource& source) {
    if (side < 1 || side > kMaxSide)
        throw InvalidArgumentException(QStringLiteral("IconMaker: icon side out of range: ") + QString::number(side));
    // An empty source falls back to the file's own preview; the const reference keeps the
    // temporary alive until the method ends.
    const ThumbnailSource& thumbs = source ? source : ThumbnailSource(&IconMaker::FileThumbnail);
    const Picture first = thumbs(file, kFirstThumbnail, kFirstThumbnail);
    if (!first || first->Width() < 1 || first->Height() < 1) return nullptr;

    const Settings settings = Snapshot();
    // Equal sides make the area square in cover mode, whatever the shape of the preview.
    const double refW = settings.shouldCover ? kFirstThumbnail : first->Width();
    const double refH = settings.shouldCover ? kFirstThumbnail : first->Height();
    const Layout layout = LayoutFor(settings, side, refW, refH);
    // Large borders or shadows can use up the room: a border of 50 percent leaves a width of 0.
    // Written as a negation, the test also catches a value that is not a number.
    if (!(layout.area.width() >= 1 && layout.area.height() >= 1)) return nullptr;

    const Picture content = ContentPicture(file, settings, layout, first, thumbs);
    if (!content) return nullptr;
    // Both steps change the content in place; without cover that is the very object the source
    // returned. The ground comes first, as it would otherwise fill the cut corners again.
    FillBg(content, 32, 0xffdddddd, 0xffbbbbbb);
    // Taking the border off both ends of the diameter keeps the inner curve concentric with the
    // frame: 200 - 60 = 140, or radius 70 inside radius 100.
    CropRoundedRect(content, layout.corner - 2 * layout.border);

    Picture icon = PictureObject::CreateWithAlpha(side, side);
    QPainter g(&icon->Image());
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    {
        // The shadow painter ends with this block, so the content drawn afterwards through g casts
        // no shadow of its own.
        GraphicsUtil::ShadowPainter shadowed(g);
        if (settings.shadowSizePercent > 0) shadowed.SetShadow(0, -layout.shadowOffset, layout.shadow);
        QPainter& p = shadowed.Painter();
        FillRounded(p, layout.frame, layout.corner, QColor(0xff, 0xff, 0xff));
        // The outline starts 1 pixel outside the frame at the left and top and ends half a pixel
        // outside at the right and bottom.
        const QRectF outline(layout.frame.x() - 1, layout.frame.y() - 1, layout.frame.width() + 1.5,
                             layout.frame.height() + 1.5);
        StrokeRounded(p, outline, layout.corner, settings.edgeBorderPx, QColor(0xa0, 0xa0, 0xa0));
        shadowed.SetShadow(0, 0, 0);
    }
    // The content has whole-pixel sides while the area may have fractions, so it is stretched
    // slightly to fill the area exactly.
    g.drawImage(layout.area, content->Image(), QRectF(content->Image().rect()));
    g.end();
    return icon;
}

Picture IconMaker::ContentPicture(const KavioFileRef& file, const Settings& settings, const Layout& layout,
                                  const Picture& first, const ThumbnailSource& source) {
    const int cw = Trunc(layout.area.width()), ch = Trunc(layout.area.height());
    if (!settings.shouldCover) {
        const Picture c = source(file, cw, ch);
        return c && c->Width() > 0 && c->Height() > 0 ? c : nullptr;
    }
    // In cover mode the box is enlarged by the preview's aspect ratio so that its shorter side
    // still fills the area. For an 860 x 860 area and a 1024 x 512 preview the box is 1720 x 1720,
    // into which a 1720 x 860 picture fits.
    const double longer = std::max(first->Width(), first->Height());
    const double shorter = std::min(first->Width(), first->Height());
    const double ratio = longer / shorter;
    const Picture q = source(file, Trunc(layout.area.width() * ratio), Trunc(layout.area.height() * ratio));
    if (!q || q->Width() < 1 || q->Height() < 1) return nullptr;
    Picture c = PictureObject::CreateWithAlpha(cw, ch);
    QPainter g(&c->Image());
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    const double qw = q->Width(), qh = q->Height();
    // A source may return less than was asked for. For 600 x 300 the larger ratio, 860 / 300,
    // scales it to 1720 x 860. In both branches the picture is centred, here from x -430, and the
    // overhang is cut off by the canvas.
    if (qw < cw || qh < ch) {
        const double k = std::max(cw / qw, ch / qh);
        g.drawImage(QRectF((cw - qw * k) / 2, (ch - qh * k) / 2, qw * k, qh * k), q->Image(),
                    QRectF(q->Image().rect()));
    } else {
        g.drawImage(QPointF((cw - qw) / 2, (ch - qh) / 2), q->Image());
    }
    return c;
}

void IconMaker::FillBg(const Picture& picture, int64_t cell, QRgb colourA, QRgb colourB) {
    if (!picture || cell < 1) return;
    QImage& image = picture->Image();
    // The picture is saved before its own pixels are overwritten by the pattern, then laid back on
    // top, so the pattern shows only where it is transparent.
    const QImage copy = image.copy();
    QPainter g(&image);
    g.setCompositionMode(QPainter::CompositionMode_Source);
    g.fillRect(image.rect(), QColor::fromRgba(colourA));
    const int64_t rows = image.height() / cell, columns = image.width() / cell;
    // Even rows start at column 0 and odd ones at column 1. The <= covers the partial cells at the
    // edges: a height of 100 with cells of 32 gives rows 0 to 3, the last clipped at 100.
    for (int64_t row = 0; row <= rows; ++row) {
        for (int64_t column = row % 2; column <= columns; column += 2)
            g.fillRect(QRect(int(cell * column), int(cell * row), int(cell), int(cell)), QColor::fromRgba(colourB));
    }
    g.setCompositionMode(QPainter::CompositionMode_SourceOver);
    g.drawImage(0, 0, copy);
}

void IconMaker::CropRoundedRect(const Picture& picture, double diameter) {
    if (!picture || !(diameter > 0)) return;
    QImage& image = picture->Image();
    QPainterPath outside;
    outside.addRect(QRectF(image.rect()));
    QPainterPath inside;
    inside.addRoundedRect(QRectF(image.rect()), diameter / 2, diameter / 2, Qt::AbsoluteSize);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    // Clear mode makes the covered pixels transparent, so the black brush leaves no colour;
    // antialiasing softens the curve.
    g.setCompositionMode(QPainter::CompositionMode_Clear);
    g.fillPath(outside.subtracted(inside), Qt::black);
}

// A null file gives false and leaves reason untouched. On other failures reason is overwritten,
// with an empty text when there was no picture to apply.
bool IconMaker::ApplyIcon(const KavioFileRef& file, const Picture& picture, QString* reason) {
    if (!file) return false;
    QString why;
    try {
        if (!file->Exists()) {
            why = LeftOutFiles::Reason(LeftOutFiles::Why::Vanished);
        } else if (picture && !picture->Image().isNull()) {
            const FolderItem item = file->GetFolderItem();
            int err = 0;
            QString failure;
            if (CocoaLibMod::NSWorkSpace::sharedWorkspace().setIconForFileOptions(picture->Image(), item, &err,
                                                                                  &failure))
                return true;
            // An error code or text explains most. Without one the item is looked up again, since
            // it may have gone after the first check, and only then is the missing support for
            // custom icons given as the reason.
            if (err != 0 || !failure.isEmpty())
                why = SaveFailureText::For(CocoaLibMod::NSWorkSpace::CustomIconFileFor(item), err, failure);
            else if (!item.Exists())
                why = LeftOutFiles::Reason(LeftOutFiles::Why::Vanished);
            else
                why = MC::LeftOut_NoCustomIcon();
        }
    } catch (const std::exception& e) {
        ErrMng::LogError(kApplySender, e);
        why = QString::fromUtf8(e.what());
    }
    if (reason) *reason = why;
    // The display name can be empty, so the last known item's name stands in and the log entry
    // still says which file was meant.
    QString name = file->DisplayName();
    if (name.isEmpty()) name = file->LastKnownItem().Name();
    ErrMng::LogError(kApplySender, QStringLiteral("failed to apply:") + name);
    return false;
}

} // namespace kavio
