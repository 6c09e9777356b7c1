/*
 * Routes Qt's mouse events to three handlers that share IsInRect, and runs a colour picker on a
 * release while that flag is set. OpenSelector chooses the picker at each call, so one set later
 * serves the next click. The result goes to SelColor, which Event_Paint reads.
 */
#include "folderview/tabs/ColorWell.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QColorDialog>

namespace kavio {

namespace {

bool DialogPicker(QColor& colour, const QString& prompt, QWidget* parent) {
    const QColor chosen = QColorDialog::getColor(colour, parent, prompt);
    if (!chosen.isValid()) return false;
    colour = chosen;
    return true;
}

// Being local to the function, the picker is built on first use, so it can be set even while other
// statics are still being initialised.
ColorWell::Picker& ProgramPicker() {
    static ColorWell::Picker picker;
    return picker;
}

} // namespace

ColorWell::ColorWell(QWidget* parent) : QWidget(parent) {}

void ColorWell::SetDefaultPicker(Picker picker) { ProgramPicker() = std::move(picker); }

void ColorWell::SetPicker(Picker picker) { picker_ = std::move(picker); }

void ColorWell::OpenSelector() {
    const Picker& picker = picker_ ? picker_ : ProgramPicker();
    // The picker works on a copy: one that alters the colour and then returns false leaves
    // SelColor as it was.
    QColor colour = SelColor;
    const bool confirmed = picker ? picker(colour, MsgAtSelectColor, this) : DialogPicker(colour, MsgAtSelectColor, this);
    if (confirmed && colour.isValid()) SelColor = colour;
    IsInRect = false;
    update();
    Q_EMIT Change();
}

bool ColorWell::Event_MouseDown(int, int) {
    if (!isEnabled()) return false;
    IsInRect = true;
    return true;
}

void ColorWell::Event_MouseDrag(int x, int y) {
    // Both ends count: in a well 20 wide, x = 20 still arms it, though its last pixel is 19.
    IsInRect = 0 <= x && x <= width() && 0 <= y && y <= height();
}

void ColorWell::Event_MouseUp(int, int) {
    if (IsInRect) OpenSelector();
}

void ColorWell::Event_Paint(QPainter& g) {
    const int w = width(), h = height();
    g.setPen(isEnabled() ? QColor(0, 0, 0) : QColor(128, 128, 128));
    g.setBrush(Qt::NoBrush);
    // A 1-pixel outline covers one pixel more than its rectangle's size, hence w - 1: a width of
    // 20 paints columns 0 to 19.
    if (w > 0 && h > 0) g.drawRect(QRect(0, 0, w - 1, h - 1));
    if (w > 4 && h > 4) g.fillRect(QRect(2, 2, w - 4, h - 4), SelColor);
}

void ColorWell::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton && Event_MouseDown(p.x(), p.y())) {
        event->accept();
    } else {
        event->ignore();
    }
}

void ColorWell::mouseMoveEvent(QMouseEvent* event) {
    if (!event->buttons().testFlag(Qt::LeftButton)) return;
    const QPoint p = event->position().toPoint();
    Event_MouseDrag(p.x(), p.y());
}

void ColorWell::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    Event_MouseUp(p.x(), p.y());
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter g(this);
    Event_Paint(g);
}

} // namespace kavio
