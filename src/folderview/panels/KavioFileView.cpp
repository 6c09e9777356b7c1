/*
 * Draws one file's cell in a folder panel: the preview or a centred icon, a frame, the name and a
 * label colour. GetImgView returns the kept bitmap while it still fits, else scales a painter and
 * has PlotImgView draw the cell anew. PlotImgView records the cell's size and selection, picks the
 * layout from the image size, computes the areas, then draws picture, frame, name and label in
 * that order. Hit tests reuse the size and layout left by the last drawing. Style snapshot, name
 * measure, glyphs and placeholder are each cached with what they were made from.
 */
#include "folderview/panels/KavioFileView.h"

#include "core/errors/ErrMng.h"
#include "core/geometry/GraphicsUtil.h"
#include "core/util/MacSysInfoMng.h"
#include "picture/edit/MPicMng.h"
#include "platform/files/BasicFileInfo.h"
#include "runtime/PlainText.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPaintDevice>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

const QString kPanelPackage = QStringLiteral("app.folderView.panel");
const QString kPickupPackage = QStringLiteral("app.folderView.panel.pickup");

// Rounds toward zero, not down: -1.5 gives -1. This matters when a picture is larger than its cell
// and a centring offset turns negative.
int64_t Trunc(double v) { return int64_t(std::trunc(v)); }

// Notes where GraphicsUtil::DrawStringLine puts its one line of text,
// measuring as a painter with `font` does, without drawing it.
class PlacedText : public GraphicsUtil::TextSurface {
public:
    explicit PlacedText(const QFont& font) : metrics_(font) {}
    double TextWidth(const QString& text) const override { return metrics_.horizontalAdvance(text); }
    // Keeps the text as handed over, shortened or not, and its x. The y is dropped because
    // DrawNameLine gets its baseline from the caller.
    void DrawText(const QString& text, double x, double) override {
        shown = text;
        left = x;
    }
    QString shown;
    double left = 0;

private:
    QFontMetricsF metrics_;
};

// A one-point outline inside the rectangle, as the runtime draws it.
void OutlineRect(QPainter& g, int64_t x, int64_t y, int64_t w, int64_t h, const QColor& colour) {
    // All four edges lie inside the rectangle: with x = 10 and w = 66 the right edge fills 75 to
    // 76. An empty or negative size draws nothing.
    if (w <= 0 || h <= 0) return;
    const double X = double(x), Y = double(y), W = double(w), H = double(h);
    g.fillRect(QRectF(X, Y, W, 1), colour);
    g.fillRect(QRectF(X, Y + H - 1, W, 1), colour);
    g.fillRect(QRectF(X, Y, 1, H), colour);
    g.fillRect(QRectF(X + W - 1, Y, 1, H), colour);
}

} // namespace

KavioFileView::KavioFileView() { Update(); }

void KavioFileView::RegisterFactory() {
    // The base class makes its views through this function, so it must be set before a view of
    // this kind can come from there.
    KavioFileViewBase::SetFactory([] { return std::make_shared<KavioFileView>(); });
}

KavioFileViewPtr KavioFileView::Of(KavioFile& file) {
    // Null when the file has no view or one of another class; the caller must test it.
    return std::dynamic_pointer_cast<KavioFileView>(file.FileView());
}

// 1 puts the name beside the picture, 0 below it: size 48 gives 1, size 49 gives 0. AreasFor reads
// position_ without setting it, so this has to run first whenever the image size may have changed.
void KavioFileView::SetPositionFromSize() { position_ = ImgSize() <= 48 ? 1 : 0; }

int64_t KavioFileView::TextSize() {
    const KavioStyleRef style = StyleGraphics().Style();
    // 0 stands for "no style"; HitArea then leaves the font at its default size.
    return style ? style->PropInteger(QStringLiteral("textSize")) : 0;
}

int64_t KavioFileView::MinWidth() {
    SetPositionFromSize();
    const int64_t s = ImgSize();
    // Name beside: size 32 asks for 138. Name below: size 128 asks for 142. A view type other than
    // 0 and 1 has no minimum.
    if (ViewType == 0) return position_ == 1 ? s + 106 : s + 14;
    if (ViewType == 1) return s + 14;
    return 0;
}

int64_t KavioFileView::MinHeight() {
    SetPositionFromSize();
    const int64_t s = ImgSize();
    if (ViewType == 0) return position_ == 1 ? s + 6 : s + 13 + TextSize();
    if (ViewType == 1) return s + 6;
    return 0;
}

int64_t KavioFileView::MaxImgSize() {
    const double w = double(Width), h = double(Height);
    // Turns the name-below minimum round, whatever position_ is. A 142 x 153 cell with text size
    // 12 gives min(153 - 11 - 12, 142 - 14) = 128.
    if (ViewType == 0) return Trunc(std::min(h - 11 - double(TextSize()), w - 14));
    if (ViewType == 1) return Trunc(std::min(w, h)) - 14;
    return 0;
}

KavioFileView::Areas KavioFileView::GetAreas(const QFont& font, const QString& name) const {
    // Tested before the font is measured, which an unknown view type has no use for.
    if (ViewType != 0 && ViewType != 1) return Areas();
    const QFontMetricsF metrics(font);
    return AreasFor(metrics.height(), metrics.horizontalAdvance(name));
}

// Splits the cell into picture (ix, iy, iw, ih) and name (tx, ty, tw, th), relative to the cell's
// own corner; th and sw are the measured height and width of the name. It reads Width, Height and
// position_, so these must be current.
KavioFileView::Areas KavioFileView::AreasFor(double th, double sw) const {
    Areas a;
    if (ViewType != 0 && ViewType != 1) return a;
    const int64_t s = ImgSize();
    const double W = double(Width), H = double(Height), S = double(s);
    a.iw = a.ih = s;
    // Picture only: the name area stays as Areas starts it.
    if (ViewType == 1) {
        a.ix = Trunc((W - S) * 0.5);
        a.iy = Trunc((H - S) * 0.5);
        return a;
    }
    // Name beside. With size 32, a 138 x 38 cell and text 14.5 high: picture at (5, 3), name
    // height 16, name width at most 138 - 32 - 2 - 32 = 72, name at (50, 11).
    if (position_ == 1) {
        a.ix = 5;
        a.iy = Trunc((H - S) * 0.5);
        a.th = Trunc(th + 2);
        a.tw = Trunc(std::min(W - S - 2 - 2 * double(a.th), sw));
        a.tx = s + a.th + 2;
        a.ty = Trunc((H - double(a.th)) * 0.5);
    } else {
        // Name below. With size 128, a 142 x 153 cell and text 14.5 high and 80 wide: picture at
        // (7, 4), name height 14, width min(126, 80) = 80, name at (31, 135).
        a.ix = Trunc((W - S) * 0.5);
        a.iy = Trunc((H - S - double(Trunc(th + 2))) * 0.5);
        a.th = Trunc(th);
        a.tw = Trunc(std::min(W - 2 - double(a.th), sw));
        a.tx = Trunc((W - double(a.tw)) * 0.5);
        a.ty = Trunc((H - S - double(a.th)) * 0.5 + S + 2);
    }
    return a;
}

bool KavioFileView::HitArea(int64_t x, int64_t y, int spaces, bool withPicture) {
    // Measured on a 1 x 1 scratch picture in the default font at the
    // style's text size, on a fixed run of spaces: neither the name nor the
    // preview is touched.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter g(&scratch);
    QFont font = g.font();
    const int64_t size = TextSize();
    // Capped before the cast, so a huge style value cannot overflow the int.
    if (size > 0) font.setPixelSize(int(std::min<int64_t>(size, 4096)));
    const Areas a = GetAreas(font, QString(spaces, QLatin1Char(' ')));
    auto inside = [&](int64_t ax, int64_t ay, int64_t aw, int64_t ah) {
        // x and y are relative to the cell, and both edges count as inside.
        return ax <= x && x <= ax + aw && ay <= y && y <= ay + ah;
    };
    return inside(a.tx, a.ty, a.tw, a.th) || (withPicture && inside(a.ix, a.iy, a.iw, a.ih));
}

// The longer run of spaces makes this name area at least as wide as the one for editing, and the
// picture counts too.
bool KavioFileView::IsPointSelectable(int64_t x, int64_t y) { return HitArea(x, y, 25, true); }

bool KavioFileView::IsPointNameEdit(int64_t x, int64_t y) { return HitArea(x, y, 22, false); }

KavioStyleGraphics& KavioFileView::StyleGraphics() {
    // Each of the two style sources is made at first use and then kept, so its address can tell
    // CurrentStyle which one a snapshot came from.
    if (ShouldDrawAsPickup.load()) {
        if (!sgPickup_) sgPickup_ = std::make_unique<KavioStyleGraphics>(kPickupPackage);
        return *sgPickup_;
    }
    if (!sg_) sg_ = std::make_unique<KavioStyleGraphics>(kPanelPackage);
    return *sg_;
}

const StyleSnapshot& KavioFileView::CurrentStyle() {
    KavioStyleGraphics& sg = StyleGraphics();
    const KavioStyleRef style = sg.Style();
    const QString theme = style ? style->GetStyleName() : QString();
    const uint64_t serial = style ? style->GetStyleSerial() : 0;
    // Taken again when the source (panel or pickup), the style's name or its serial differs. The
    // returned reference is to the member, which a later call may overwrite.
    if (snapshotOf_ != &sg || theme != snapshotTheme_ || serial != snapshotSerial_) {
        snapshot_ = StyleSnapshot::Take(style);
        snapshotOf_ = &sg;
        snapshotTheme_ = theme;
        snapshotSerial_ = serial;
    }
    return snapshot_;
}

void KavioFileView::PlotImgView(QPainter& g, KavioFile& file, int64_t x, int64_t y, int64_t width, int64_t height,
                                bool loadNow, int64_t resolution) {
    // A copy, so that a snapshot taken anew during the drawing cannot change the style halfway
    // through a cell.
    const StyleSnapshot style = CurrentStyle();
    PlotImgView(g, file, x, y, width, height, loadNow, resolution, style);
}

void KavioFileView::PlotImgView(QPainter& g, KavioFile& file, int64_t x, int64_t y, int64_t width, int64_t height,
                                bool loadNow, int64_t resolution, const StyleSnapshot& style) {
    // Kept for the hit tests, which have no size of their own to go by.
    Width = width;
    Height = height;
    const bool selected = file.IsSelected();
    lastIsSelected_ = selected;
    SetPositionFromSize();
    // What is known of the item: a cell asks its disk nothing (the preview
    // task reads the picture and the label on a worker).
    const FolderItem item = file.LastKnownTrueItem();
    const QString name = PlainText::OneLine(file.LastKnownDisplayName());
    const int64_t s = ImgSize();
    // Picture edge in device pixels, rounded: size 64 at resolution 144 gives 128.
    const int px = int(Trunc(double(resolution) / 72.0 * double(s) + 0.5));

    QFont font = style.textFont;
    font.setItalic(false);
    g.setFont(font);
    // Measuring the name shapes it: the width is kept with the name and font.
    if (measured_.name != name || measured_.font != font) {
        const QFontMetricsF metrics(font);
        measured_ = {name, font, metrics.height(), metrics.horizontalAdvance(name)};
    }
    Areas a = AreasFor(measured_.height, measured_.width);
    // The areas come relative to the cell; from here on they are in the painter's coordinates.
    a.ix += x;
    a.iy += y;
    a.tx += x;
    a.ty += y;

    if (px >= 1) DrawPicture(g, ChoosePicture(file, item, px, loadNow), a, style);
    DrawFrame(g, a, selected, style);
    DrawName(g, name, a, selected, style);

    if (!item.IsNull()) {
        // Drawn last, so the colour patch lies over the picture's top left corner, inside the
        // frame. A label of 0 means none.
        const int64_t label = BasicFileInfo::FInfo_KnownFileLabel(item);
        if (label != 0) {
            g.fillRect(QRectF(double(a.ix + 1), double(a.iy + 1), 32, 12),
                       MacSysInfoMng::MacSys_GetLabelColorAtIndex(label).ToQColor());
        }
    }
}

Picture KavioFileView::ChoosePicture(KavioFile& file, const FolderItem& item, int px, bool loadNow) {
    Picture picture;
    // Whether a folder has a preview yet is known without asking the file
    // system: it is asked whether the item is a folder only when it has none.
    if (!item.IsNull() && (file.IsPreviewLoaded() || !file.LastKnownPermissions().folder)) {
        // With loadNow the preview is requested at this size; without it, one is used only if
        // already loaded at this size. Otherwise the placeholder steps in.
        if (loadNow) {
            picture = file.Preview(px, px, true);
        } else if (file.IsPreviewLoaded(px, px, true)) {
            picture = file.LastKnownPreview();
        }
    }
    return picture ? picture : Placeholder(file, px);
}

Picture KavioFileView::Placeholder(KavioFile& file, int px) {
    // The icon takes half the edge and is centred: for px = 128 a 64 pixel icon lands at 32. One
    // placeholder is kept, valid for that px and that same icon; the size must be stored before
    // the icon is asked for.
    file.IconSize.store(int(Trunc(px * 0.5)));
    const Picture icon = file.Icon(true);
    if (placeholder_ && placeholder_->Width() == px && placeholderIcon_ == icon) return placeholder_;
    Picture picture = MPicMng::NewMPicture(px, px, 32, 1, 1);
    picture->Image().fill(Qt::transparent);
    if (icon) {
        QPainter p(&picture->Image());
        const double at = (px - icon->Width()) * 0.5;
        p.drawImage(QPointF(at, (px - icon->Height()) * 0.5), icon->Image());
    }
    placeholder_ = picture;
    placeholderIcon_ = icon;
    return picture;
}

void KavioFileView::DrawPicture(QPainter& g, const Picture& picture, const Areas& a, const StyleSnapshot& style) {
    if (!picture || picture->Width() < 1 || picture->Height() < 1) return;
    const int64_t s = ImgSize();
    if (style.iconTemplate) {
        // The picture starts one point inside the area, since DrawFrame's outline is size + 2 wide
        // and would otherwise cover its edge.
        style.iconTemplate->PlotImgInto(picture, &g, a.ix + 1, a.iy + 1, s);
        return;
    }
    const int pw = picture->Width(), ph = picture->Height();
    const float ratio = float(s) / float(std::max(pw, ph));
    int64_t dx, dy, dw, dh;
    // The longer side takes the full size and the other is centred. A 96 x 128 picture at size 64
    // has ratio 0.5, so it is 48 wide and starts 8 points further right. A square one takes the
    // other branch and fills both sides.
    if (pw < ph) {
        dh = s;
        dw = Trunc(double(pw) * double(ratio));
        dx = Trunc(double(s - dw) * 0.5 + double(a.ix + 1) + 0.5);
        dy = a.iy + 1;
    } else {
        dw = s;
        dh = Trunc(double(ph) * double(ratio));
        dx = a.ix + 1;
        dy = Trunc(double(s - dh) * 0.5 + double(a.iy + 1) + 0.5);
    }
    // A preview made at the cell's pixel size lands pixel for pixel: copied
    // as it is, which looks the same as filtering it and is many times faster.
    const QTransform t = g.deviceTransform();
    const double k = t.m11();
    // Holds only for an even, unmirrored scale without rotation and an exact match: 64 points at k
    // = 2 need 128 pixels.
    if (t.type() <= QTransform::TxScale && k > 0 && t.m22() == k && double(dw) * k == double(pw) &&
        double(dh) * k == double(ph)) {
        const QImage& source = picture->Image();
        // A second image over the same pixels carries the ratio, so the shared picture's own image
        // keeps its setting. It borrows the memory, so the picture must outlive the draw.
        QImage atScale(source.constBits(), pw, ph, source.bytesPerLine(), source.format());
        atScale.setDevicePixelRatio(k);
        g.drawImage(QPointF(double(dx), double(dy)), atScale);
        return;
    }
    g.save();
    g.setRenderHint(QPainter::SmoothPixmapTransform, true);
    g.drawImage(QRectF(double(dx), double(dy), double(dw), double(dh)), picture->Image());
    g.restore();
}

void KavioFileView::DrawNameLine(QPainter& g, const QString& name, const QFont& font, const Areas& a,
                                 int64_t baseline) {
    // Shaping the name is most of a cell's drawing time: the glyphs are
    // kept and drawn again as long as nothing they depend on changes.
    // They are laid out in the cell's units, as the name area was measured,
    // not at the device's resolution: a painter scaled to points on a
    // 1200 dpi printer would otherwise show them 16 times too large.
    NameLayout& l = nameLayout_;
    // Colour is not part of the key: the glyphs take the painter's pen when drawn, so selecting a
    // file needs no new layout.
    if (l.width != a.tw || l.name != name || l.font != font) {
        PlacedText placed(font);
        GraphicsUtil::DrawStringLine(placed, name, 0, 0, int(a.tw), 1);
        QTextLayout layout(placed.shown, font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        l.name = name;
        l.font = font;
        l.width = a.tw;
        l.offset = placed.left;
        l.ascent = line.isValid() ? line.ascent() : 0;
        l.runs = layout.glyphRuns();
    }
    // Glyph positions count from the top of the line, so the ascent is taken off to bring them
    // onto the baseline: baseline 146 and ascent 11 give a y of 135.
    const QPointF origin(double(a.tx) + l.offset, double(baseline) - l.ascent);
    for (const QGlyphRun& run : l.runs) g.drawGlyphRun(origin, run);
}

void KavioFileView::DrawFrame(QPainter& g, const Areas& a, bool selected, const StyleSnapshot& style) {
    if (selected) {
        // A selected cell has a frame in any style; an unselected one gets it only when no icon
        // template draws the picture.
        OutlineRect(g, a.ix, a.iy, a.iw + 2, a.ih + 2, style.selectColor);
    } else if (!style.iconTemplate) {
        OutlineRect(g, a.ix, a.iy, a.iw + 2, a.ih + 2, style.lineColor);
    }
}

void KavioFileView::DrawName(QPainter& g, const QString& name, const Areas& a, bool selected,
                             const StyleSnapshot& style) {
    // Also the way out for the picture-only view, whose name area is empty, and for an empty name.
    if (a.tw < 1 || a.th < 1) return;
    // The style's font as the name area was measured with it: the painter's
    // own font is resolved for its device (a printer's 1200 dpi).
    QFont font = style.textFont;
    font.setItalic(ShouldDrawAsPickup.load());
    const double ascent = QFontMetricsF(font).ascent();
    const int64_t baseline = Trunc(ascent + double(a.ty) - 1);
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(Qt::NoPen);
    // Selection swaps the two colours: the background takes the text colour and the text, below,
    // the fill colour.
    g.setBrush(selected ? style.textColor : style.fillColor);
    const double radius = double(a.th) / 2.0;
    g.drawRoundedRect(QRectF(double(a.tx - 6), double(a.ty), double(a.tw + 12), double(a.th)), radius, radius);
    // Brings back the pen that NoPen replaced; the text is drawn with it.
    g.restore();
    g.setFont(font);
    QPen pen = g.pen();
    pen.setColor(selected ? style.fillColor : style.textColor);
    g.setPen(pen);
    DrawNameLine(g, name, font, a, baseline);
}

void KavioFileView::ReleaseImg() {
    // Only a flag is set here; BG drops the bitmap when it is next called, so bg_ is not touched
    // by the release itself.
    released_.store(true);
    KavioFileViewBase::ReleaseImg();
}

Picture KavioFileView::BG() {
    // The exchange clears the flag, so one release drops the bitmap once and a newer one stays.
    if (released_.exchange(false)) bg_.reset();
    return bg_;
}

Picture KavioFileView::GetImgView(const KavioFileRef& file, int64_t width, int64_t height, double scale) {
    StyleGraphics();
    if (!file) return nullptr;
    const int64_t pw = Trunc(scale * double(width)), ph = Trunc(scale * double(height));
    const int64_t r = Trunc(scale * 72);
    if (pw < 1 || ph < 1) return nullptr;
    const bool changed = TakeChanged();
    const bool selected = file->IsSelected();
    Picture kept = BG();
    // The kept bitmap serves only if nothing was marked changed, the selection is the same and the
    // pixel size matches.
    if (kept && !changed && selected == lastIsSelected_ && kept->Width() == pw && kept->Height() == ph) return kept;
    try {
        Width = width;
        Height = height;
        lastIsSelected_ = selected;
        Picture picture = PictureObject::CreateWithAlpha(pw, ph);
        picture->SetHorizontalResolution(double(r));
        picture->SetVerticalResolution(double(r));
        bg_ = picture;
        {
            // The inner block ends the painter before the picture is handed out. The cell is drawn
            // in points: at scale 1.5 a 100 x 80 cell fills 150 x 120 pixels, and r = 108 tells
            // PlotImgView the pixel size for the preview. With loadNow false, a preview not yet
            // loaded shows as the placeholder.
            QPainter g(&picture->Image());
            g.scale(scale, scale);
            PlotImgView(g, *file, 0, 0, width, height, false, r);
        }
        return picture;
    } catch (...) {
        // bg_ may already hold the half-drawn picture at the right size, which the test above
        // would otherwise return.
        Update(); // drawn again at the next request
        ErrMng::LogError(QStringLiteral("KFView"), QStringLiteral("Err@ImgView"));
        return nullptr;
    }
}

} // namespace kavio
