// TestGrab: for the program's end-to-end test. When the environment names a
// file in KAVIO_TEST_GRAB, the program waits until its front folder window
// has every visible thumbnail, or a picture window in front shows its
// picture, saves a picture of that window there (PNG),
// writes what the window shows beside it (the same name + ".txt": the
// window's title, its folder, the tab titles, its menu titles and the
// Picture menu's plug-ins) and then quits the normal way.
// After 60 s without a finished window it quits all the same, without a
// picture. Nothing happens without the variable.
//
// Main thread only.
#pragma once

#include <functional>

namespace kavio::TestGrab {

// Starts waiting when KAVIO_TEST_GRAB is set; `quit` runs the quit path.
void StartIfAsked(std::function<void()> quit);

} // namespace kavio::TestGrab
