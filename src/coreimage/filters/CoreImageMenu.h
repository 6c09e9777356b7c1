// CoreImageMenu: the Core Image commands of the folder window's and the
// picture viewer's menus, as data: each menu item's name ("MPicCIBloom") and
// the filter class it builds, at that class's defaults. Both windows build
// the filter for the chosen item here and hand it to a
// TPicEditCoreImageFilter; neither sets an input itself.
//
// The motion-blur item is listed: the application's menu enabling hides it.
// Sepia, posterize and hue adjustment have setting dialogs but no command;
// the affine transform has neither.
//
// Threads: any. Nothing raises except a filter's constructor (a Core Image
// filter missing from the stand-in, ZbCocoaUtil::CocoaException).
#pragma once

#include "coreimage/filters/ZbCIFilter.h"

#include <QtCore/QString>
#include <functional>
#include <vector>

namespace kavio::CoreImageMenu {

struct Item {
    QString menuItem;    // "MPicCIBloom"
    QString filterClass; // "ZbCIBloom"
    std::function<ZbCoreImage::ZbCIFilterRef()> newFilter;
};

// The items in menu order (the 18 of the menus, the spelling "MPicCITriangleTitle" included).
const std::vector<Item>& Items();

// A new filter of the item's class at its defaults; nullptr for a name no
// item has (names compared exactly).
ZbCoreImage::ZbCIFilterRef NewFilterForMenuItem(const QString& menuItem);

} // namespace kavio::CoreImageMenu
