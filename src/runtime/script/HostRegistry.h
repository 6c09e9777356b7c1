// The registry of host classes: which descriptor serves an object handed to
// an engine as its context.
//
// The program registers the descriptor of each of its context classes at
// start-up; after that the registry is only read. Registering and looking up
// are safe from any thread (a lock guards the list); the descriptors must
// outlive the registry (function-local statics do).
#pragma once

#include "runtime/Object.h"
#include "runtime/script/HostClass.h"

#include <QtCore/QString>
#include <shared_mutex>
#include <vector>

namespace kavio::script {

class HostRegistry {
public:
    // The registry of the process.
    static HostRegistry& Global();

    // Adds the class. Registering it again does nothing; another class under
    // a name already taken (letter case ignored) is refused: false.
    bool Register(const HostClass& hostClass);
    // The descriptor for an object: of the registered classes it is an
    // instance of, the most derived. Null when it is of none, so that a
    // script run against it reaches no members.
    const HostClass* ClassOf(const Object& object) const;
    // The registered class of that name, letter case ignored; null when none.
    const HostClass* Named(const QString& name) const;

private:
    mutable std::shared_mutex lock_;
    std::vector<const HostClass*> classes_;
};

} // namespace kavio::script
