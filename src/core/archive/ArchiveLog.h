// The one path by which the archive code reports its error lines: they go to
// ErrMng::LogError, and a listener (tests) may watch them too.
#pragma once

#include <QtCore/QString>
#include <functional>

namespace kavio::ArchiveLog {

void LogError(const QString& sender, const QString& message);

// Called with every line after it is logged; an empty function removes the
// listener. Any thread; the listener is called on the logging thread.
using Listener = std::function<void(const QString& sender, const QString& message)>;
void SetListener(Listener listener);

} // namespace kavio::ArchiveLog
