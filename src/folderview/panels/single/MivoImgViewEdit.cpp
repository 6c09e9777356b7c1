#include "folderview/panels/single/MivoImgViewEdit.h"

#include "picture/edit/MPicMng.h"

#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>

namespace kavio {

MivoImgViewEdit::MivoImgViewEdit(QWidget* parent) : MivoImgView(parent) {
    // The first receiver of the view's own Paint: the preview and the
    // subclass's drawing come before anyone else's.
    connect(this, &MivoImgView::Paint, this, [this](QPainter& g) {
        DrawPreview(g);
        PaintOver(g);
    });
}

MivoImgViewEdit::~MivoImgViewEdit() = default;

MivoImgView::sRect MivoImgViewEdit::GetPreviewSourceArea() const {
    sRect r = SelectionRect;
    if (r.w <= 0 || r.h <= 0) r = ImageSourceRect();
    return Coordinates::sRectAnd(r, ImageSourceArea());
}

Picture MivoImgViewEdit::GetPreviewSource() {
    if (!Image()) return nullptr;
    const sRect area = GetPreviewSourceArea();
    if (area.w < 1 || area.h < 1) return nullptr;
    const QImage& image = Image()->Image();
    const QRect part(int(area.x), int(area.y), int(area.w), int(area.h));
    // Pixel for pixel, whatever the picture's pixel ratio: the whole picture
    // shares its pixels (nothing is copied until one side changes), a part
    // is copied out.
    if (image.devicePixelRatio() == 1.0 && image.format() == QImage::Format_ARGB32_Premultiplied)
        return PictureObject::FromImage(part == image.rect() ? image : image.copy(part));
    Picture out = MPicMng::NewMPicture(area.w, area.h, 32, 1, 1);
    QPainter p(&out->Image());
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(0, 0, double(area.w), double(area.h)), image, QRectF(part));
    return out;
}

Picture MivoImgViewEdit::GetPreviewOut() {
    const sRect area = GetPreviewSourceArea();
    if (area.w <= 0 || area.h <= 0) {
        previewImg_ = nullptr;
        return nullptr;
    }
    // The size the part takes on the screen, in device pixels, but never
    // more than the picture's own pixels: a preview of a reduced picture
    // costs what its size costs, and one of a zoomed-in part is drawn
    // enlarged.
    const sRect v = ToViewRect(area);
    const double ratio = devicePixelRatioF();
    const auto fit = [ratio](int64_t view, int64_t picture) {
        return std::clamp<int64_t>(int64_t(std::ceil(double(view) * ratio)), 1, picture);
    };
    previewImg_ = MPicMng::NewMPicture(fit(v.w, area.w), fit(v.h, area.h), 32, 1, 1);
    return previewImg_;
}

void MivoImgViewEdit::OnPreviewUpdate(bool /*flag*/) { repaint(); }

void MivoImgViewEdit::OnImageUpdate(const Picture& pic) {
    previewImg_ = nullptr;
    SetImage(pic);
    update();
}

void MivoImgViewEdit::OnPreviewEnd() {
    previewImg_ = nullptr;
    update();
}

Picture MivoImgViewEdit::GetImage() { return ImageShared(); }

Coordinates::sRect MivoImgViewEdit::GetSelectionRect() { return SelectionShared(); }

void MivoImgViewEdit::DrawPreview(QPainter& g) {
    if (!previewImg_) return;
    const sRect v = ToViewRect(GetPreviewSourceArea());
    if (v.w < 1 || v.h < 1) return;
    const QImage& img = previewImg_->Image();
    g.drawImage(QRectF(double(v.x), double(v.y), double(v.w), double(v.h)), img,
                QRectF(0, 0, img.width(), img.height()));
}

} // namespace kavio
