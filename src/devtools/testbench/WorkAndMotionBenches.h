// Openers of the launcher's latency recorder ("UIRespChecker"), background
// work ("Work"), tween ("Tween", "Tween2") and balloon ("BallonWindow")
// windows. Called by TestBenches::Install; main thread.
#pragma once

namespace kavio::TestBenches {

void InstallWorkAndMotionBenches();

} // namespace kavio::TestBenches
