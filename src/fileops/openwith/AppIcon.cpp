/*
 * Turns an icon name, read as a path when absolute and otherwise as a theme name, into one
 * 16-pixel picture.
 */
#include "fileops/openwith/AppIcon.h"

#include <QtCore/QDir>

namespace kavio {

QIcon AppIcon(const OSLib::LaunchServices::ApplicationInfo& info) {
    if (info.iconName.isEmpty())
        return {};
    const QIcon icon = QDir::isAbsolutePath(info.iconName) ? QIcon(info.iconName) : QIcon::fromTheme(info.iconName);
    if (icon.isNull())
        return {};
    return QIcon(icon.pixmap(16, 16));
}

} // namespace kavio
