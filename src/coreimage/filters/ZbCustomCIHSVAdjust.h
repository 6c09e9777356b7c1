// ZbCustomCIHSVAdjust: the program's one chain, hue then saturation and
// brightness in one step: "CIHueAdjust" (member 0) followed by
// "CIColorControls" (member 1, its contrast left at Core Image's default).
// Restoring an archive replaces the two members with the archived two, so
// a chain archived and restored any number of times keeps two members and
// gives the same pixels.
//
// Threads, failures and ownership as ZbCICustom.
#pragma once

#include "coreimage/filters/ZbCICustom.h"

namespace kavio {

class ZbCustomCIHSVAdjust : public ZbCICustom {
public:
    static constexpr const char* kFullTypeName = "ZbCustomCIHSVAdjust";

    // Named with the colour-adjustment text, both members at their defaults.
    ZbCustomCIHSVAdjust();

    // Hue rotation in radians: "inputAngle" of member 0.
    void InputHue(double value) { SetValueForKey(value, QStringLiteral("inputAngle"), 0); }
    // Saturation factor: "inputSaturation" of member 1.
    void InputSat(double value) { SetValueForKey(value, QStringLiteral("inputSaturation"), 1); }
    // Brightness offset: "inputBrightness" of member 1.
    void InputVal(double value) { SetValueForKey(value, QStringLiteral("inputBrightness"), 1); }
};

} // namespace kavio
