// ErrMng: the one module through which every part of the program reports what
// went wrong (recoverable errors to the logs, serious ones to the user).
#pragma once

#include "runtime/RuntimeException.h"

#include <QtCore/QString>
#include <exception>
#include <memory>

namespace kavio::ErrMng {

// A recoverable error: the developer log and the system log (informational).
void LogError(const QString& sender, const QString& message);
// A caught exception: logged as "Exception:" + full type name + ";" + message.
void LogError(const QString& sender, const std::exception& e);

// A serious error the user must see: the system log (error level), then a
// stop dialog offering to quit or continue. Any thread.
void Error(const QString& message);
// An exception that reached the application object: the system log with its
// stack, then the error report. Any thread.
void Error(const std::exception& e);

} // namespace kavio::ErrMng
