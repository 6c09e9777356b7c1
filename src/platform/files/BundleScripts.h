// The program's small desktop scripts, each one call: show items in the file
// manager, read and write an item's comment. They take plain native paths
// (no shell, no escaping) in an array, in order, and keep no state.
//
// Main thread (the file manager is asked over D-Bus). Nothing here raises.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace kavio {

// {item path or "", path of its folder}: shows the item selected in a file
// manager window (NSWorkSpace::selectFileInFileViewerRootedAtPath); with an
// empty item path, shows the folder. Missing entries count as empty.
void ScrShowinFinder(const QStringList& args);
// {item path}: the item's comment; empty when it has none or is missing.
QString ScrGetFinderComment(const QStringList& args);
// {item path, comment}: gives the item the comment (an empty one removes
// it). Answers "true" or "false" as the file system took it; a missing item
// is left alone ("false").
QString ScrSetFinderComment(const QStringList& args);

} // namespace kavio
