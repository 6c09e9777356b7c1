/*
 * Reads the environment anew on each call and falls back to a folder under $HOME, since a relative
 * path would depend on the current folder.
 */
#include "platform/desktop/XdgDirs.h"

#include "runtime/FolderItem.h"

namespace kavio::desktop {

QByteArray DataHome() {
    QByteArray v = qgetenv("XDG_DATA_HOME");
    if (v.isEmpty() || !v.startsWith('/')) v = qgetenv("HOME") + "/.local/share";
    return FolderItem::CleanPath(v);
}

QByteArray StateHome() {
    QByteArray v = qgetenv("XDG_STATE_HOME");
    if (v.isEmpty() || !v.startsWith('/')) v = qgetenv("HOME") + "/.local/state";
    return FolderItem::CleanPath(v);
}

} // namespace kavio::desktop
