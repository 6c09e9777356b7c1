// The motion, cell and tile filters set up as a user might, for the tests
// that render them all.
#pragma once

#include "coreimage/filters/CellFilters.h"
#include "coreimage/filters/MotionFilters.h"
#include "coreimage/filters/TileFilters.h"

#include <utility>
#include <vector>

namespace kavio::test {

// One of each, with centres relative and absolute.
inline std::vector<std::pair<const char*, ZbCoreImage::ZbCIFilterRef>> StylizeFilters() {
    auto motion = std::make_shared<ZbCIMotionBlur>();
    motion->inputAngle(0.7f);
    motion->inputRadius(5);
    auto zoom = std::make_shared<ZbCIZoomBlur>();
    zoom->inputCenter(0.4f, 0.6f, true);
    auto pixellate = std::make_shared<ZbCIPixellate>();
    pixellate->inputCenter(0.5f, 0.5f, true);
    pixellate->inputScale(7);
    auto crystallize = std::make_shared<ZbCICrystallize>();
    crystallize->inputCenter(0.5f, 0.5f);
    crystallize->inputRadius(9);
    auto pointillize = std::make_shared<ZbCIPointillize>();
    pointillize->inputRadius(6);
    auto kaleidoscope = std::make_shared<ZbCIKaleidoscope>();
    kaleidoscope->inputCenter(0.5f, 0.5f, true);
    auto tile = std::make_shared<ZbCITriangleTile>();
    tile->inputCenter(60, 50, false);
    tile->inputWidth(40);
    return {{"motion blur", motion}, {"zoom blur", zoom},       {"pixellate", pixellate}, {"crystallize", crystallize},
            {"pointillize", pointillize}, {"kaleidoscope", kaleidoscope}, {"triangle tile", tile}};
}

} // namespace kavio::test
