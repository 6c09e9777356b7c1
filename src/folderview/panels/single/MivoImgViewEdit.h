// MivoImgViewEdit: the picture view made editable from outside through
// MivoImgEditor. The preview covers the visible part of the selection, or
// of the whole picture when nothing is selected: GetPreviewSource copies that
// part out of the picture (the whole picture only shares its pixels),
// GetPreviewOut makes the picture the edit renders into, as large as that
// part shows on the screen (device pixels) but never larger than the part
// itself, and every paint draws it scaled over exactly the view rectangle
// that part occupies at the current zoom and scroll position.
// After the picture, the selection, the guides and the preview, a paint
// calls PaintOver (then the view's Paint signal), where a subclass draws on
// top of everything.
//
// Threads: as MivoImgEditor says; GetImage and GetSelectionRect read under
// the view's lock. The factory's exception (a picture too large to make)
// passes to the caller of GetPreviewSource and GetPreviewOut. The view holds
// the preview picture and drops it when destroyed.
#pragma once

#include "folderview/panels/imageview/MivoImgView.h"
#include "folderview/panels/single/MivoImgEditor.h"

namespace kavio {

class MivoImgViewEdit : public MivoImgView, public MivoImgEditor {
    Q_OBJECT

public:
    explicit MivoImgViewEdit(QWidget* parent = nullptr);
    ~MivoImgViewEdit() override;

    // The preview drawn over the view; nullptr while none is shown.
    const Picture& PreviewImg() const { return previewImg_; }

    // --- MivoImgEditor
    Picture GetPreviewSource() override;
    // Makes (or replaces) the preview picture; no repaint.
    Picture GetPreviewOut() override;
    // Repaints at once.
    void OnPreviewUpdate(bool flag) override;
    // Drops the preview, takes pic as the picture and asks for a repaint.
    void OnImageUpdate(const Picture& pic) override;
    // Drops the preview and asks for a repaint.
    void OnPreviewEnd() override;
    Picture GetImage() override;
    Coordinates::sRect GetSelectionRect() override;

protected:
    // The last step of every paint, after the preview and before the Paint
    // signal's other receivers.
    virtual void PaintOver(QPainter& /*g*/) {}
    // The visible part of the selection, or of the whole picture without a
    // selection, in picture pixels; all zero when nothing of it shows.
    sRect GetPreviewSourceArea() const;

private:
    void DrawPreview(QPainter& g);

    Picture previewImg_;
};

} // namespace kavio
