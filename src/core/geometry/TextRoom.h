// TextRoom: controls laid out in points for one platform's fonts, made to
// hold their texts in this one's and in every language. Each call measures
// a control's text and grows the control the least that holds it; a control
// whose text fits already keeps the place and size it was laid out with.
// What follows a grown control on its row is moved by the caller, by the
// answer (how far the control grew).
//
// Main thread only (widgets). Nothing here raises.
#pragma once

#include <initializer_list>

class QLabel;
class QRect;
class QWidget;

namespace kavio::TextRoom {

// The width the control's text needs with the control's own parts (a check
// box's box, a label's margins, a button's frame).
int NeededWidth(const QWidget* control);

// The height a label's text needs at the label's width: its lines, and two
// points below them for letters that reach past the font's descent (a bold
// "g", an underscore), which the label would cut.
int NeededHeight(const QLabel* label);
// How far `next` must move right so that the caption's text ends `gap`
// points before it; 0 when it does already.
int Overlap(const QWidget* caption, const QWidget* next, int gap = 4);

// Grows the control to the right (its left edge kept) to the width its text
// needs, but not past maxRight in its parent's coordinates (0: no limit).
// Answers how many pixels it grew.
int WidenRight(QWidget* control, int maxRight = 0);
// Grows the control to the left (its right edge kept), not past minLeft.
// Answers how many pixels it grew.
int WidenLeft(QWidget* control, int minLeft = 0);
// Grows a label downward (its top kept) to the height its text needs at its
// width: every line of a wrapping label, the one line of another. Answers
// how many pixels it grew.
int Deepen(QLabel* label);

// The place, widened to the left (its right edge kept) to the width the
// control's text needs, for layouts that place controls themselves.
QRect GrownLeft(const QWidget* control, QRect place);

// A wrapping label whose lines need more height than it has: first as much
// wider (to the right, up to maxRight) as makes them fit, then, when that is
// not enough, taller. Answers how many pixels it grew downward.
int WidenToHold(QLabel* label, int maxRight);

// Moves each widget dx pixels to the right.
void ShiftRight(std::initializer_list<QWidget*> widgets, int dx);
// Moves each widget dy pixels down.
void ShiftDown(std::initializer_list<QWidget*> widgets, int dy);

} // namespace kavio::TextRoom
