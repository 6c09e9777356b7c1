// AppIcon: the 16-px icon of an application from its desktop entry's Icon
// (a theme icon name or an icon file's path). Main thread only (QIcon).
#pragma once

#include "platform/corefoundation/LaunchServices.h"

#include <QtGui/QIcon>

namespace kavio {

// Empty icon when the entry names none or the theme has none.
QIcon AppIcon(const OSLib::LaunchServices::ApplicationInfo& info);

} // namespace kavio
