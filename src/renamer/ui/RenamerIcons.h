// The pictures of the renamer's severities (0 no problem, 1 information, 2
// warning, 3 stop; any other value shows as 0): the status icons and the
// 16-pixel row and line icons, from the program's bundle pictures. Main
// thread only (pixmaps).
#pragma once

#include "runtime/Picture.h"

#include <QtGui/QPixmap>
#include <cstdint>

namespace kavio::RenamerIcons {

Picture StatusIcon(int64_t type);
Picture SmallIcon(int64_t type);
// The picture as a pixmap; a null pixmap for none.
QPixmap ToPixmap(const Picture& picture);

} // namespace kavio::RenamerIcons
