// Whether windows with a see-through background can be shown: on X11 only
// while a compositing manager runs (it owns the selection _NET_WM_CM_S<n>);
// always on Wayland and offscreen; never on the other platforms.
#pragma once

namespace kavio {

// Asked afresh on every call (cheap: one round trip to the X server).
bool WindowTranslucencyAvailable();

} // namespace kavio
