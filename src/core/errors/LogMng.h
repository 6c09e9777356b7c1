// LogMng: the developer log. Entries are recorded only while logging is on.
#pragma once

#include <QtCore/QString>

namespace kavio::LogMng {

// Adds an entry (any thread).
void AddToLog(const QString& sender, const QString& message);
// Adds an error entry (any thread); ErrMng::LogError uses it.
void AddErrorToLog(const QString& sender, const QString& message);

} // namespace kavio::LogMng
