// The program's version data: its three numbers, the texts the report and
// the about window show, and the maker's web server the build names.
#pragma once

#include <QtCore/QString>
#include <cstdint>

namespace kavio::AppVersion {

inline constexpr int64_t kMajor = 5;
inline constexpr int64_t kMinor = 0;
inline constexpr int64_t kBug = 6;

// Major x 100 + minor x 10 + bug (506 for 5.0.6).
constexpr int64_t Number() { return kMajor * 100 + kMinor * 10 + kBug; }
// "5.0.6".
QString ShortVersion();
// One line of credit: product, year and maker, separated by commas.
QString LongVersion();
// "5.0.6 linux_x64,build:f232,date:20.09.26": the version, the system and
// processor the program was built for, the build and its date.
QString PackageInfo();

// The host of the maker's web server as the build names it; empty when the
// build names none.
QString MakerServer();

} // namespace kavio::AppVersion
