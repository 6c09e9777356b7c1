// NSColor: a colour with components from 0 to 1, as windows take it for
// their background.
#pragma once

#include "runtime/Variant.h"

#include <QtGui/QColor>

namespace kavio::CocoaLibMod {

class NSColor {
public:
    // Opaque black.
    NSColor() = default;

    // Components from 0 to 1 (32-bit floats, kept widened to 64 bits);
    // values outside are kept as given and limited only by ToQColor.
    static NSColor colorWithRedGreenBlueAlpha(float red, float green, float blue, float alpha);
    // The same, opaque.
    static NSColor colorWithRedGreenBlue(float red, float green, float blue);
    // The runtime colour's red, green and blue, each divided by 255 and
    // narrowed to a 32-bit float; opaque whatever the colour's alpha.
    static NSColor ColorWithZbColor(Color color);
    // The fully transparent colour.
    static NSColor clearColor();

    double redComponent() const { return r_; }
    double greenComponent() const { return g_; }
    double blueComponent() const { return b_; }
    double alphaComponent() const { return a_; }
    // The same colour for Qt (components limited to 0-1).
    QColor ToQColor() const;

    friend bool operator==(const NSColor&, const NSColor&) = default;

private:
    NSColor(double r, double g, double b, double a) : r_(r), g_(g), b_(b), a_(a) {}
    double r_ = 0, g_ = 0, b_ = 0, a_ = 1;
};

} // namespace kavio::CocoaLibMod
