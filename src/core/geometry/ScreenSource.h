// Screens: where the screens stand, for placing windows. Each screen has its
// full area and its available area (without the desktop's panels and docks),
// in desktop coordinates, and its colour depth; the first screen of the list
// is the primary one.
//
// The areas come from a source that can be replaced: by default Qt's screens
// (QGuiApplication), in tests a fixed list (FixedScreens). The source is read
// on every call, so a screen that went away is gone at the next question.
//
// Main thread only (Qt keeps its screens there). Nothing here raises.
#pragma once

#include "core/geometry/Coordinates.h"

#include <memory>
#include <vector>

namespace kavio::Screens {

struct Screen {
    Coordinates::sRect frame;     // the whole screen
    Coordinates::sRect available; // the part windows may use
    int64_t depth = 24;           // bits per pixel
    friend bool operator==(const Screen&, const Screen&) = default;
};

class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    // The screens, primary first; may be empty.
    virtual std::vector<Screen> List() const = 0;
};
using ScreenSourceRef = std::shared_ptr<const ScreenSource>;

// A fixed list of screens.
class FixedScreens : public ScreenSource {
public:
    explicit FixedScreens(std::vector<Screen> screens) : screens_(std::move(screens)) {}
    std::vector<Screen> List() const override { return screens_; }

private:
    std::vector<Screen> screens_;
};

// Replaces the source; nullptr brings back Qt's screens.
void SetSource(ScreenSourceRef source);
ScreenSourceRef Source();

// The screens, primary first. Never empty: without any screen (no display),
// one screen of 1024 x 768 at (0, 0) stands in.
std::vector<Screen> List();
// The primary screen (screen 0).
Screen Main();
// The screen whose available area shares the largest part with the
// rectangle; the primary screen when the rectangle meets none.
Screen Holding(const Coordinates::sRect& rect);

// What a window's frame (the window manager's title bar and borders) adds
// to its content on each side.
struct FrameMargins {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
};
// The content rectangle moved, not resized, so that it lies in the area
// with its frame around it; a window larger than the area keeps its left
// and top edges (the title bar) inside it.
Coordinates::sRect MoveInside(const Coordinates::sRect& content, const FrameMargins& frame,
                              const Coordinates::sRect& area);
// The content rectangle placed so that it lies wholly in the area with its
// frame around it: moved first, then, where it is still too large, made
// smaller (the right and bottom edges come in), never below the smallest
// size given; a window that cannot be made small enough keeps its left and
// top edges (the title bar) inside the area.
Coordinates::sRect FitInside(const Coordinates::sRect& content, const FrameMargins& frame,
                             const Coordinates::sRect& area, int64_t minWidth, int64_t minHeight);

} // namespace kavio::Screens
