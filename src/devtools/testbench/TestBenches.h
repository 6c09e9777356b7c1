// TestBenches: gives the developer launcher (WinDebugSandBox) the openers
// of the windows it brings up: the test benches and the icon-maker dialog,
// each the one window of its class, made when none is open and brought to
// the front. Called once at start-up, main thread.
#pragma once

namespace kavio::TestBenches {

void Install();

} // namespace kavio::TestBenches
