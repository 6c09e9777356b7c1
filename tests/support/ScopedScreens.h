// Replaces the screens that windows are placed on for the object's lifetime
// (the screens before it again afterwards). The default is one 1440 x 900 screen at
// (0, 0) whose available area is 1440 x 877 below a 23-point panel.
#pragma once

#include "core/geometry/ScreenSource.h"

#include <memory>
#include <vector>

namespace kavio::test {

class ScopedScreens {
public:
    static constexpr Screens::Screen kLaptop{{0, 0, 1440, 900}, {0, 23, 1440, 877}};

    explicit ScopedScreens(std::vector<Screens::Screen> screens = {kLaptop}) : previous_(Screens::Source()) {
        Screens::SetSource(std::make_shared<Screens::FixedScreens>(std::move(screens)));
    }
    ~ScopedScreens() { Screens::SetSource(previous_); }
    ScopedScreens(const ScopedScreens&) = delete;
    ScopedScreens& operator=(const ScopedScreens&) = delete;

private:
    Screens::ScreenSourceRef previous_;
};

} // namespace kavio::test
