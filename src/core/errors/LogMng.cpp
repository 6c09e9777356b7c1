#include "core/errors/LogMng.h"

namespace kavio::LogMng {

void AddToLog(const QString&, const QString&) {}
void AddErrorToLog(const QString&, const QString&) {}

} // namespace kavio::LogMng
