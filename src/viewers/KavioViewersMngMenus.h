// The viewer menus' shared pieces: what the module remembers between
// rebuilds, and the handling of menu items every builder uses. Internal to
// KavioViewersMng. Main thread only.
#pragma once

#include "model/KavioFile.h"
#include "runtime/FolderItem.h"

#include <QtCore/QString>
#include <cstdint>
#include <optional>

class QAction;
class QMenu;

namespace kavio::KavioViewersMng::detail {

struct MenuState {
    FolderItem lastDir;                     // the Place menu's item once built
    std::optional<KavioFile::Signature> lastFavorite; // the favourites file once built
    int64_t maxRecentMenuCount = 0;
};
MenuState& State();

// The menu of the menu bar by name; nullptr, with a developer-log line, when
// there is none.
QMenu* MenuNamed(const QString& name);
// Takes the item at the position out of the menu; an item the menu owns is
// deleted once control returns to the event loop.
void RemoveItemAt(QMenu* menu, int position);
// Appends a plain item with the text and no action, enabled as asked.
QAction* AppendHeading(QMenu* menu, const QString& text, bool enabled);

} // namespace kavio::KavioViewersMng::detail
