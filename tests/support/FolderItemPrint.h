// Items by their path in GoogleTest failure messages (lists of items too).
#pragma once

#include "runtime/FolderItem.h"

#include <ostream>

namespace kavio {

inline void PrintTo(const FolderItem& item, std::ostream* os) { *os << '"' << item.PathBytes().toStdString() << '"'; }

} // namespace kavio
