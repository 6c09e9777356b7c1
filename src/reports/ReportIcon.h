// The picture at the top left of the report windows: the program's icon,
// 64 points wide, on EEEEEE.
#pragma once

#include <QtGui/QImage>

namespace kavio {

QImage ReportIconPicture();

} // namespace kavio
