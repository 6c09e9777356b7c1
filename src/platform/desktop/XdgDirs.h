// The user's XDG base folders, as bytes (a path need not be UTF-8).
#pragma once

#include <QtCore/QByteArray>

namespace kavio::desktop {

// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute.
QByteArray DataHome();
// $XDG_STATE_HOME, or ~/.local/state when it is unset or not absolute.
QByteArray StateHome();

} // namespace kavio::desktop
