/*
 * Measures what a control's text needs and grows the control to hold it. NeededWidth() and
 * NeededHeight() do the measuring; the growing functions compare that with the present size, do
 * not shrink a control, and return the growth, which the caller can pass to ShiftRight() or
 * ShiftDown() for the neighbours.
 */
#include "core/geometry/TextRoom.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QWidget>
#include <algorithm>

namespace kavio::TextRoom {

int NeededWidth(const QWidget* control) {
    // A push button's size hint asks for a style's comfortable width; what
    // its text needs is the text inside the button's frame.
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect inside = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // The button's width less its contents' width is what the frame takes: text of 80 in a
        // button of 100 with 88 inside needs 92.
        return button->fontMetrics().horizontalAdvance(button->text()) + button->width() - inside.width();
    }
    return control->sizeHint().width();
}

int NeededHeight(const QLabel* label) {
    return (label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height()) + 2;
}

int Overlap(const QWidget* caption, const QWidget* next, int gap) {
    // Counts from the text's needed width, not the caption's present one, so a caption laid out
    // too narrow still reports the overlap.
    return std::max(0, caption->x() + NeededWidth(caption) + gap - next->x());
}

int WidenRight(QWidget* control, int maxRight) {
    int width = std::max(control->width(), NeededWidth(control));
    // The outer max keeps the present width when the limit lies left of the right edge. At x 10,
    // width 50, need 90 and limit 80, the width becomes 70 and the answer is 20.
    if (maxRight > 0) width = std::max(control->width(), std::min(width, maxRight - control->x()));
    const int grown = width - control->width();
    if (grown > 0) control->resize(width, control->height());
    return grown;
}

int WidenLeft(QWidget* control, int minLeft) {
    const int right = control->x() + control->width();
    int width = std::max(control->width(), NeededWidth(control));
    width = std::max(control->width(), std::min(width, right - minLeft));
    const int grown = width - control->width();
    if (grown > 0) control->setGeometry(right - width, control->y(), width, control->height());
    return grown;
}

int Deepen(QLabel* label) {
    const int needed = NeededHeight(label);
    const int grown = needed - label->height();
    if (grown > 0) label->resize(label->width(), needed);
    return std::max(grown, 0);
}

QRect GrownLeft(const QWidget* control, QRect place) {
    const int width = std::max(place.width(), NeededWidth(control));
    // QRect::right() is left + width - 1, hence the 1 added back: left 40, width 50 and need 70
    // give left 20, with the right edge still at 89.
    place.setLeft(place.right() + 1 - width);
    return place;
}

int WidenToHold(QLabel* label, int maxRight) {
    int width = label->width();
    // The loop below widens one pixel at a time, so it stops at the narrowest width whose lines
    // fit, or here.
    const int widest = std::max(width, maxRight - label->x());
    while (width < widest && label->heightForWidth(width) > label->height()) ++width;
    if (width != label->width()) label->resize(width, label->height());
    // Runs after the resize because it measures at the new width. It asks two pixels more than the
    // loop does, so lines that just fit still deepen the label.
    return Deepen(label);
}

void ShiftRight(std::initializer_list<QWidget*> widgets, int dx) {
    if (dx == 0) return;
    for (QWidget* w : widgets) w->move(w->x() + dx, w->y());
}

void ShiftDown(std::initializer_list<QWidget*> widgets, int dy) {
    if (dy == 0) return;
    for (QWidget* w : widgets) w->move(w->x(), w->y() + dy);
}

} // namespace kavio::TextRoom
