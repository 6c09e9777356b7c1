// Readable Qt values in GoogleTest failure messages.
#pragma once

#include <QtCore/QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
