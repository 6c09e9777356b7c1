// The one way script sources are split into lines. A carriage return, a line
// feed, or the pair CR LF each end a line, so sources written on any system
// number their lines alike. The engine numbers lines from 0 by this split, and
// whatever shows a source line by such a number (the compile-error list) uses
// the same split.
//
// Pure function of its argument: any thread. Never fails.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace kavio::script {

// The lines of the source, without their line ends. A source with n line ends
// has n + 1 lines (the empty source is one empty line; a line end at the very
// end is followed by an empty last line).
QStringList SplitScriptLines(const QString& source);

} // namespace kavio::script
