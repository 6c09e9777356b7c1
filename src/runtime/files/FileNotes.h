// FileNotes: where the runtime's file operations write what they met and went
// on from (an extended attribute the target refused, times a link could not
// take). The runtime sits below the program's error log, so the program
// registers a handler at start-up that writes to it; until then, and after
// SetHandler(nullptr), notes go to the system log at the informational level
// as "[err] sender=<sender>,msg=<message>".
//
// Threads: any thread; the handler is called on the thread that notes, and
// must itself be thread-safe.
#pragma once

#include <QtCore/QString>
#include <functional>

namespace kavio::FileNotes {

using Handler = std::function<void(const QString& sender, const QString& message)>;

void SetHandler(Handler handler);
void Note(const QString& sender, const QString& message);

} // namespace kavio::FileNotes
