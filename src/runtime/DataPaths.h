// Where the shipped data (themes, message tables, templates) lives.
#pragma once

#include <QtCore/QString>

namespace kavio::DataPaths {

// The shipped data folder: $KAVIO_DATA_DIR when set, else share/kavio next to
// the installed program, else the source tree's data/ (a build tree).
QString SharedDataDir();

// A file or folder inside the shipped data folder.
QString SharedDataPath(const QString& relative);

} // namespace kavio::DataPaths
