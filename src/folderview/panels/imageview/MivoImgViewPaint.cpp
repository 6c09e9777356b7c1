// The picture view's painting: the picture (from the zoomed copy or scaled),
// the background, the selection with its dimmed surroundings and size
// labels, the guides, DrawText and DisplayImage.
#include "folderview/panels/imageview/MivoImgView.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/util/Helpers.h"
#include "picture/edit/MPicMng.h"
#include "runtime/Variant.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <cmath>

namespace kavio {

using ImgView::Trunc;

namespace {

const QString kMivoImgViewPaintSender = QStringLiteral("MivoImgView");

// Text further out than this is never visible; QPainter is not asked to
// place it (its integer rounding would overflow).
constexpr double kFarText = 1 << 24;

// Fills the part of r that lies near the view; r may be far out of range.
void FillClipped(QPainter& g, const Coordinates::sRect& r, const QColor& color, const QSize& view) {
    // The view with a margin of 2 points: for a view of 300 by 200 it is (-2, -2, 304, 204). What
    // remains after the cut fits into int, which makes the casts below possible even for
    // rectangles far out at a high zoom.
    const Coordinates::sRect near{-2, -2, int64_t(view.width()) + 4, int64_t(view.height()) + 4};
    const Coordinates::sRect c = Coordinates::sRectAnd(r, near);
    if (c.w >= 1 && c.h >= 1) g.fillRect(QRect(int(c.x), int(c.y), int(c.w), int(c.h)), color);
}

// A one-point outline drawn inside r, as the four edges.
void OutlineClipped(QPainter& g, const Coordinates::sRect& r, const QColor& color, const QSize& view) {
    using Math::SatAdd;
    using Math::SatSub;
    // Each edge is clipped on its own, so an edge outside the view is simply not drawn. Clipping r
    // first and outlining the rest would draw false edges along the view's border.
    FillClipped(g, {r.x, r.y, r.w, 1}, color, view);
    FillClipped(g, {r.x, SatSub(SatAdd(r.y, r.h), 1), r.w, 1}, color, view);
    FillClipped(g, {r.x, r.y, 1, r.h}, color, view);
    FillClipped(g, {SatSub(SatAdd(r.x, r.w), 1), r.y, 1, r.h}, color, view);
}

} // namespace

// ---------------------------------------------------------------- widget events

void MivoImgView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the widget is shown again; Open is raised for the first one
    // only.
    if (opened_) return;
    opened_ = true;
    Event_Open();
}

void MivoImgView::Event_Open() { Q_EMIT Open(); }

void MivoImgView::paintEvent(QPaintEvent*) {
    // Declared outside the try block so that the painter is still active in the handler and is
    // ended by its destructor whichever way the paint goes.
    QPainter g(this);
    try {
        Event_Paint(g);
    } catch (const std::exception& e) {
        ErrMng::LogError(kMivoImgViewPaintSender + QStringLiteral(".Paint"), e);
    }
}

// ---------------------------------------------------------------- paint

void MivoImgView::Event_Paint(QPainter& g) {
    g.setFont(font());
    if (!Geometry().HasPicture()) {
        g.fillRect(rect(), BackgroundColor);
        Q_EMIT Paint(g);
        return;
    }
    const sRect src = ImageSourceArea();
    const sRect dst = ImageArea();
    // A copy made for another display is of no use here.
    if (resizedImage_ && resizedRatio_ != BackingScaleFactor()) DropResizedImage();
    // While a button is down no new copy is made, which keeps drags and zoom clicks quick:
    // DrawPicture then scales directly, without smoothing. A copy that already exists is still
    // used. If none could be made, the next paint with no button down tries again.
    if (!resizedImage_ && !MouseButtonDown()) CreateResiedImage();
    DrawPicture(g, src, dst);
    // The background comes before the selection because the size labels stand above and left of
    // the selection and may lie over it.
    for (const sRect& r : BackgroundArea()) FillClipped(g, r, BackgroundColor, size());
    DrawSelection(g);
    DrawGuides(g);
    Q_EMIT Paint(g);
}

void MivoImgView::DrawPicture(QPainter& g, const sRect& src, const sRect& dst) {
    // Transparent pixels show white, as over the copy's white ground.
    if (image_->HasAlphaChannel()) FillClipped(g, dst, Qt::white, size());
    if (resizedImage_) {
        const QImage& copy = resizedImage_->Image();
        const double ratio = resizedRatio_;
        // The copy's size in view points: 1000 copy pixels at a ratio of 2 cover 500 points.
        const double cw = copy.width() / ratio, ch = copy.height() / ratio;
        // The copy is centred and then shifted by the offset: 500 points wide in a view of 300
        // with an offset of 40 starts at -100 - 40 = -140. Cutting to a whole point avoids placing
        // the copy at a fraction of one.
        const double x = double(Trunc((width() - cw) * 0.5 - double(scrollX_)));
        const double y = double(Trunc((height() - ch) * 0.5 - double(scrollY_)));
        // Only the visible part, one copy pixel per device pixel.
        const QRectF visible = QRectF(x, y, cw, ch).intersected(QRectF(rect()));
        if (visible.isEmpty()) return;
        // The source rectangle is in copy pixels, hence the ratio. In the example above the
        // visible part starts at point 0, so the source starts at 140 * 2 = 280 and is 300 * 2 =
        // 600 wide.
        const QRectF source((visible.x() - x) * ratio, (visible.y() - y) * ratio, visible.width() * ratio,
                            visible.height() * ratio);
        // Smoothing would only blur a copy that is already at device resolution. It is switched on
        // again afterwards because the same painter goes on to the slots of Paint.
        g.setRenderHint(QPainter::SmoothPixmapTransform, false);
        g.drawImage(visible, copy, source);
        g.setRenderHint(QPainter::SmoothPixmapTransform, true);
        return;
    }
    if (dst.w < 1 || dst.h < 1 || src.w < 1 || src.h < 1) return;
    // Plain scaling while a button is held keeps drags responsive; the first repaint after that is
    // smooth.
    g.setRenderHint(QPainter::SmoothPixmapTransform, !MouseButtonDown());
    g.drawImage(QRectF(double(dst.x), double(dst.y), double(dst.w), double(dst.h)), image_->Image(),
                QRectF(double(src.x), double(src.y), double(src.w), double(src.h)));
    g.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void MivoImgView::DrawSelection(QPainter& g) {
    const sRect sv = ToViewRect(SelectionRect);
    // A selection that covers less than one view point in either direction is not drawn, even if
    // it holds picture pixels.
    if (sv.w < 1 || sv.h < 1) return;
    OutlineClipped(g, sv, Qt::white, size());
    for (const sRect& r : Coordinates::sRectSub(ImageArea(), sv)) FillClipped(g, r, QColor(0, 0, 0, 128), size());
    g.setPen(Qt::white);
    QFont f = g.font();
    f.setPixelSize(10);
    f.setUnderline(true);
    g.setFont(f);
    // The labels show picture pixels, not view points. The width stands centred on top of the
    // upper edge, the height ends 5 points left of the left edge. InSizeLabel finds clicks on them
    // through SelSizeArea, so moving a label here means changing that area too.
    DrawText(&g, QString::number(SelectionRect.w), Trunc(double(sv.w) * 0.5 + double(sv.x)), sv.y, 1, 3, false);
    DrawText(&g, QString::number(SelectionRect.h), Math::SatSub(sv.x, 5), Trunc(double(sv.h) * 0.5 + double(sv.y)),
             2, 2, false);
    f.setUnderline(false);
    g.setFont(f);
}

void MivoImgView::DrawGuides(QPainter& g) {
    if (GuideX < 0 && GuideY < 0) return;
    // Both values are converted together even when one guide is off; the tests for 0 or more below
    // keep the converted -1 from being drawn.
    const sRect gv = ToViewRect(sRect{GuideX, GuideY, 0, 0});
    int64_t gx = gv.x, gy = gv.y;
    g.setPen(GuideColor);
    QFont f = g.font();
    f.setPixelSize(10);
    g.setFont(f);
    // A guide on the selection's right or bottom edge sits on its last column or row.
    if (GuideX == Math::SatAdd(SelectionRect.x, SelectionRect.w)) gx = Math::SatSub(gx, 1);
    if (GuideY == Math::SatAdd(SelectionRect.y, SelectionRect.h)) gy = Math::SatSub(gy, 1);
    if (GuideX >= 0) {
        FillClipped(g, sRect{gx, 0, 1, height()}, GuideColor, size());
        // The label gives GuideX itself, not the shifted line: at zoom 1 a selection at 10 that is
        // 100 wide has its line on column 109 and the label 110.
        DrawText(&g, QString::number(GuideX), Math::SatAdd(gx, 10), 8, 0, 1, true);
    }
    if (GuideY >= 0) {
        FillClipped(g, sRect{0, gy, width(), 1}, GuideColor, size());
        DrawText(&g, QString::number(GuideY), 8, Math::SatSub(gy, 2), 0, 3, true);
    }
}

// ---------------------------------------------------------------- zoomed copy

void MivoImgView::DropResizedImage() {
    resizedImage_.reset();
    resizedRatio_ = 0;
}

QImage MivoImgView::ScaleForCopy(const QImage& source, int width, int height) const {
    // The aspect ratio is ignored so that the result has exactly the size asked for;
    // CreateResiedImage rejects any other size.
    return source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QSize MivoImgView::CopySize(QSize picture, double scale, double ratio) {
    const double a = scale * ratio;
    // Written as a negated comparison so that a product that is not a number is refused as well.
    if (picture.isEmpty() || !(a <= 2)) return {};
    // At least one pixel each way, so a very thin picture keeps a copy: 3000 by 1 at a factor of
    // 0.1 gives 300 by 1.
    const int64_t w = Trunc(std::max(1.0, a * picture.width())), h = Trunc(std::max(1.0, a * picture.height()));
    // Above the budget paints scale the visible part instead.
    if (double(w) * double(h) > double(kMaxCopyPixels)) return {};
    return QSize(int(w), int(h));
}

bool MivoImgView::AdoptResizedImage(const Picture& copy) {
    if (!copy || !Geometry().HasPicture()) return false;
    const double ratio = BackingScaleFactor();
    const QSize size = CopySize(QSize(int(image_->Width()), int(image_->Height())), resizeScale_, ratio);
    // Checked before the current copy is dropped, so a false answer leaves the view's state as it
    // was.
    if (size.isEmpty() || copy->Image().size() != size) return false;
    DropResizedImage();
    // 72 dpi for each whole device pixel per point: a ratio of 2 gives 144, while 1.5 is cut to 1
    // and gives 72. CreateResiedImage uses the same rule.
    const double dpi = 72.0 * double(std::max<int64_t>(1, Trunc(ratio)));
    Picture adopted = PictureObject::FromImage(copy->Image(), dpi, dpi, 32, image_->HasAlphaChannel());
    adopted->Image().setDevicePixelRatio(ratio);
    resizedImage_ = std::move(adopted);
    resizedRatio_ = ratio;
    return true;
}

void MivoImgView::CreateResiedImage() {
    // Dropped first, so that each early return below leaves no copy of an older picture or zoom
    // behind, and painting falls back to scaling directly.
    DropResizedImage();
    if (!Geometry().HasPicture()) return;
    const double ratio = BackingScaleFactor();
    const double a = resizeScale_ * ratio;
    const QSize size = CopySize(QSize(int(image_->Width()), int(image_->Height())), resizeScale_, ratio);
    if (size.isEmpty()) return;
    // The sizes before rounding, used only in the log message.
    const double fw = a * image_->Width(), fh = a * image_->Height();
    const int64_t w = size.width(), h = size.height();
    QImage scaled;
    try {
        scaled = ScaleForCopy(image_->Image(), int(w), int(h));
    } catch (const std::exception& e) {
        ErrMng::LogError(kMivoImgViewPaintSender, e);
    }
    // Covers an exception caught above too, since scaled is then still null.
    if (scaled.isNull() || scaled.width() != w || scaled.height() != h) {
        ErrMng::LogError(kMivoImgViewPaintSender, QStringLiteral("イメージの作成に失敗しました。W=") + Variant(fw).StringValue() +
                                      QStringLiteral(",h=") + Variant(fh).StringValue());
        return;
    }
    const double dpi = 72.0 * double(std::max<int64_t>(1, Trunc(ratio)));
    Picture copy = PictureObject::FromImage(std::move(scaled), dpi, dpi, 32, image_->HasAlphaChannel());
    copy->Image().setDevicePixelRatio(ratio);
    resizedImage_ = std::move(copy);
    resizedRatio_ = ratio;
    LogMng::AddToLog(kMivoImgViewPaintSender, QStringLiteral("Resized"));
}

// ---------------------------------------------------------------- labels

void MivoImgView::DrawText(QPainter* g, const QString& text, int64_t x, int64_t y, int64_t hAlign, int64_t vAlign,
                           bool withBox) {
    if (!g || text.isEmpty()) return;
    const QFontMetricsF fm(g->font());
    const double ascent = fm.ascent(), textHeight = fm.height(), textWidth = fm.horizontalAdvance(text);
    // The default is the baseline itself. With y = 50, an ascent of 9 and a height of 12, top
    // alignment gives 59, middle 53 and bottom 47.
    double baseline = double(y);
    if (vAlign == 1) baseline = double(Trunc(double(y) + ascent));
    else if (vAlign == 2) baseline = double(Trunc(double(y) + ascent - textHeight * 0.5));
    else if (vAlign == 3) baseline = double(Trunc(double(y) + ascent - textHeight));
    // With x = 100 and a text 30 wide, centring starts at 85 and right alignment at 70.
    double left = double(x);
    if (hAlign == 1) left = double(Trunc(double(x) - textWidth * 0.5));
    else if (hAlign == 2) left = double(Trunc(double(x) - textWidth));
    if (std::fabs(left) > kFarText || std::fabs(baseline) > kFarText) return;
    if (withBox) {
        // Saved and restored so that the box's missing pen and its brush do not carry over to the
        // text, which is drawn with the caller's pen.
        g->save();
        g->setRenderHint(QPainter::Antialiasing, true);
        g->setPen(Qt::NoPen);
        g->setBrush(QColor(0, 0, 0, 89)); // 35 %
        // The box reaches 8 points past the text on the left and right, 7 above it and 1 below:
        // its top is raised by 7 and its height is 8 more than the text's.
        g->drawRoundedRect(QRectF(left - 8, baseline - ascent - 7, textWidth + 16, textHeight + 8), 4.5, 4.5);
        g->restore();
    }
    g->drawText(QPointF(left, baseline), text);
}

// ---------------------------------------------------------------- the visible part

Picture MivoImgView::DisplayImage() {
    if (!Geometry().HasPicture()) return nullptr;
    // Within the picture: at a tiny zoom one point stands for all of it.
    const sRect r = Coordinates::sRectAnd(ToSourceRect(ImageArea()), Geometry().ImageSourceRect());
    if (r.w < 1 || r.h < 1) return nullptr;
    Picture out = MPicMng::NewMPicture(r.w, r.h, 32, 1, 1);
    out->SetHorizontalResolution(image_->HorizontalResolution());
    out->SetVerticalResolution(image_->VerticalResolution());
    const QImage& src = image_->Image();
    QPainter p(&out->Image());
    // The whole picture is drawn at its own size, shifted so that the visible part lands at the
    // origin: with r.x = 120, column 120 becomes column 0. What lies outside the new picture is
    // clipped by the painter, and no pixel is resampled.
    p.drawImage(QRectF(-double(r.x), -double(r.y), src.width(), src.height()), src,
                QRectF(0, 0, src.width(), src.height()));
    return out;
}

} // namespace kavio
