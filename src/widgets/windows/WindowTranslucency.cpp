/*
 * Answers by platform name; for X11 it asks the server, screen by screen, whether the compositing
 * manager's selection has an owner, and one owned screen is enough.
 */
#include "widgets/windows/WindowTranslucency.h"

#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <cstdlib>
#include <string>

namespace kavio {

namespace {

bool X11CompositorRunning() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // Also reached with no application object or a platform without an X11 interface, where the
    // connection stays null.
    if (!connection || xcb_connection_has_error(connection)) return false;
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    for (int screen = 0; screen < screens; ++screen) {
        const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
        // The 1 means only-if-exists: asking does not create the atom, and an unknown name comes
        // back as XCB_ATOM_NONE.
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.c_str()), nullptr);
        if (!atom) continue;
        const xcb_atom_t selection = atom->atom;
        std::free(atom);
        if (selection == XCB_ATOM_NONE) continue; // nobody ever made it: no owner
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
        // The owner is read before the reply is freed; free accepts the null of a failed request.
        const bool owned = owner && owner->owner != XCB_NONE;
        std::free(owner);
        if (owned) return true;
    }
    return false;
}

} // namespace

bool WindowTranslucencyAvailable() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) return X11CompositorRunning();
    if (platform.startsWith(QLatin1String("wayland")) || platform == QLatin1String("offscreen")) return true;
    return false;
}

} // namespace kavio
