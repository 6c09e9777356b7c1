// What the report windows share: the picture at their top left (the
// program's icon, 64 points wide, on EEEEEE), their labels, and their state
// while a report is on its way.
#pragma once

#include <QtCore/QList>
#include <QtGui/QImage>

class QLabel;
class QRect;
class QWidget;

namespace kavio {

QImage ReportIconPicture();

// A label at its place, its text `pixels` high (the layouts are in points of
// one pixel), wrapping when it is higher than one line.
QLabel* ReportLabel(QWidget* parent, const QString& text, const QRect& place, int pixels, bool bold = false);

// While the window's report is on its way (sending true) the note shows, the
// text fields are read-only (what was typed can still be selected and
// copied) and the other controls are disabled; false undoes it, for a report
// that did not arrive.
void ShowSending(QLabel* note, const QList<QWidget*>& controls, bool sending);

} // namespace kavio
