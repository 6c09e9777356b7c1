/*
 * Text buttons measure themselves once from their font, and a line places, draws and hit-tests
 * them. Drawing comes first in the cycle: it writes each visible button's Left and Top, and
 * hit-testing reads them back without arranging again. A change of visibility or view size
 * therefore moves the buttons only at the next draw.
 */
#include "folderview/panels/single/MivoImgViewButton.h"

#include "folderview/panels/imageview/MivoImgView.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

namespace kavio {

MivoImgViewButton::MivoImgViewButton(const QString& caption, MivoCallbackRef action, const QString& textFont,
                                     int64_t textSize)
    : Action(std::move(action)), caption_(caption), textSize_(textSize), textFont_(textFont) {
    // A virtual call from a constructor stays in this class, so a subclass's UpdateSize does not
    // run here.
    UpdateSize();
}

QFont MivoImgViewButton::Font() const {
    QFont f = QGuiApplication::font();
    if (!textFont_.isEmpty()) f.setFamily(textFont_);
    if (textSize_ > 0) f.setPixelSize(int(textSize_));
    return f;
}

void MivoImgViewButton::UpdateSize() {
    const QFontMetricsF fm(Font());
    width_ = int64_t(fm.horizontalAdvance(caption_) + 20);
    height_ = int64_t(fm.height() + 8);
}

Coordinates::sRect MivoImgViewButton::GetArea() const { return {Left, Top, width_, height_}; }

bool MivoImgViewButton::IsIn(int64_t x, int64_t y) const { return Coordinates::IsIn(GetArea(), x, y); }

void MivoImgViewButton::DoAction(bool reraise) {
    if (Action) Action->Execute(reraise, nullptr);
}

void MivoImgViewButton::DrawButton(MivoImgView* view, QPainter* g) {
    if (!view || !g || !Visible) return;
    // Keeps the white pen and underlined font from leaking into whatever the painter draws next.
    g->save();
    g->setPen(QColor(0xFF, 0xFF, 0xFF));
    QFont f = Font();
    f.setUnderline(true);
    g->setFont(f);
    view->DrawText(g, caption_, Left, Top, 0, 1, true);
    g->restore();
}

void MivoImgViewButtonLine::Arrange(int64_t viewWidth, int64_t viewHeight) {
    int64_t offset = 8;
    const size_t n = Buttons.size();
    for (size_t i = 0; i < n; ++i) {
        // Right alignment walks the array backwards, so the last button takes the edge. In a view
        // 400 wide with widths 60 and 40, the second lands at 400 - 8 - 40 = 352 and the first at
        // 400 - 56 - 60 = 284.
        const MivoImgViewButtonRef& b = Buttons[Align == 1 ? n - 1 - i : i];
        // Skipped before offset grows, so a hidden button leaves no gap.
        if (!b || !b->Visible) continue;
        b->Left = Align == 1 ? viewWidth - offset - b->Width() : offset;
        offset += b->Width() + 8;
        b->Top = Position == 1 ? viewHeight - 16 - b->Height() : 16;
    }
}

void MivoImgViewButtonLine::DrawButtons(MivoImgView* view, QPainter* g) {
    if (!view) return;
    Arrange(view->width(), view->height());
    for (const MivoImgViewButtonRef& b : Buttons)
        if (b) b->DrawButton(view, g);
}

MivoImgViewButtonRef MivoImgViewButtonLine::ButtonAt(int64_t x, int64_t y) const {
    for (const MivoImgViewButtonRef& b : Buttons)
        if (b && b->Visible && b->IsIn(x, y)) return b;
    return nullptr;
}

} // namespace kavio
