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

} // namespace kavio::ErrMng
