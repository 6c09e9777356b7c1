// The package paths the program's drawn parts ask their look for, and the
// properties each one reads with their kinds: the vocabulary every theme's
// "style.ppref" answers. A theme that answers each of them at some level of
// its path leaves nothing to the built-in defaults.
#pragma once

#include <QtCore/QString>
#include <vector>

namespace kavio::StylePackages {

struct PropertyUse {
    const char* name;
    int type; // KavioStyleMng::StyleType
};

struct PackageUse {
    const char* path;
    std::vector<PropertyUse> properties;
};

// Every package path in use, with what is read for it.
const std::vector<PackageUse>& All();

} // namespace kavio::StylePackages
