// Whether the application is quitting: the runtime's flag that window close
// handlers consult to skip what only makes sense while the program goes on
// (a fading window closes at once when the program quits). The shell sets it
// when its quit sequence starts (and clears it when a quit is cancelled).
//
// Any thread may read or set it.
#pragma once

namespace kavio::AppQuitting {

bool IsQuitting();
void SetQuitting(bool quitting);

} // namespace kavio::AppQuitting
