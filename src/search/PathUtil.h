// PathUtil: completion of a folder path while the user types it.
//
// SearchRelativePath splits the typed text at its last "/": the part before
// it names a folder (from the root when the text starts with "/", else from
// the base folder), the part after it is the beginning of a name. The answer
// is the shell form (FolderItem::ShellPath, which reads back to the exact
// bytes) of that folder's visible subfolders whose names begin with it,
// letter case and Unicode form aside, in the folder's listing order; when
// the name part is empty, the folder itself comes first. The typed text is
// read in the shell form as well. SearchRelativeItems answers the same
// folders as items, for callers that keep them (a name that is no UTF-8
// then needs no reading back). Files, and
// folders whose names begin with ".", are never offered; a link to a folder
// counts as a folder. The typed text is resolved as typed: "~" is a folder
// of that name, "." and ".." go up and down as in any path.
//
// Any thread; keeps no state. It looks at the disk and lists a folder on
// every call: the searches call it on a worker. A relative
// text with no base, and a folder part that names no folder, give an empty
// list without a log line.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace kavio::PathUtil {

QStringList SearchRelativePath(const FolderItem& base, const QString& text);
QList<FolderItem> SearchRelativeItems(const FolderItem& base, const QString& text);
// The canonical decomposition of the text; the text itself when that is empty.
QString Normalize(const QString& text);

} // namespace kavio::PathUtil
