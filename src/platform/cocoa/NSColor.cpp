/*
 * Converts colours between the runtime's 8-bit channels, components from 0 to 1 and Qt's QColor.
 * Components are stored unchecked; limits apply on the way out, in ToQColor and NSColorToColor,
 * which both turn NaN into 0.
 */
#include "platform/cocoa/NSColor.h"

#include "platform/cocoa/ZbCocoaUtil.h"

#include <algorithm>
#include <cmath>

namespace kavio {

namespace CocoaLibMod {

NSColor NSColor::colorWithRedGreenBlueAlpha(float red, float green, float blue, float alpha) {
    return NSColor(double(red), double(green), double(blue), double(alpha));
}

NSColor NSColor::colorWithRedGreenBlue(float red, float green, float blue) {
    return colorWithRedGreenBlueAlpha(red, green, blue, 1.0f);
}

NSColor NSColor::ColorWithZbColor(Color color) {
    return colorWithRedGreenBlue(float(double(color.r) / 255.0), float(double(color.g) / 255.0),
                                 float(double(color.b) / 255.0));
}

NSColor NSColor::clearColor() {
    return NSColor(0, 0, 0, 0);
}

QColor NSColor::ToQColor() const {
    auto unit = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(float(unit(r_)), float(unit(g_)), float(unit(b_)), float(unit(a_)));
}

} // namespace CocoaLibMod

Color ZbCocoaUtil::NSColorToColor(const CocoaLibMod::NSColor& color) {
    auto byte = [](double component) {
        const double v = 255.0 * component;
        // The limits come before the cast, as converting a double outside uint8_t's range is
        // undefined. In between the fraction is cut: 0.5 gives 127.5, stored as 127.
        if (std::isnan(v) || v <= 0) return uint8_t(0);
        if (v >= 255) return uint8_t(255);
        return uint8_t(v); // truncation toward zero
    };
    // Alpha is not carried over: clearColor() comes out as opaque black.
    return Color{byte(color.redComponent()), byte(color.greenComponent()), byte(color.blueComponent()), 255};
}

} // namespace kavio
