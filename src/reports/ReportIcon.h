// What the report windows share: the picture at their top left (the
// program's icon, 64 points wide, on EEEEEE) and their labels.
#pragma once

#include <QtGui/QImage>

class QLabel;
class QRect;
class QWidget;

namespace kavio {

QImage ReportIconPicture();

// A label at its place, its text `pixels` high (the layouts are in points of
// one pixel), wrapping when it is higher than one line.
QLabel* ReportLabel(QWidget* parent, const QString& text, const QRect& place, int pixels, bool bold = false);

} // namespace kavio
