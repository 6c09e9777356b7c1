// TestBenches: gives the developer launcher (WinDebugSandBox) the openers
// of the windows it brings up: the test benches and the icon-maker dialog,
// each the one window of its class, made when none is open and brought to
// the front. Called once at start-up, main thread.
#pragma once

class QWidget;

namespace kavio::TestBenches {

void Install();

// Shows a bench's window and brings it to the front (the openers' last step).
void BringUp(QWidget *window);

} // namespace kavio::TestBenches
