#include "folderview/panels/single/MivoImgViewEdit.h"

#include "picture/edit/MPicMng.h"

#include <QtGui/QPainter>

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
    Picture out = MPicMng::NewMPicture(area.w, area.h, 32, 1, 1);
    QPainter p(&out->Image());
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Pixel for pixel, whatever the picture's pixel ratio.
    p.drawImage(QRectF(0, 0, double(area.w), double(area.h)), Image()->Image(),
                QRectF(double(area.x), double(area.y), double(area.w), double(area.h)));
    return out;
}

Picture MivoImgViewEdit::GetPreviewOut() {
    const sRect area = GetPreviewSourceArea();
    if (area.w <= 0 || area.h <= 0) {
        previewImg_ = nullptr;
        return nullptr;
    }
    previewImg_ = MPicMng::NewMPicture(area.w, area.h, 32, 1, 1);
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
