/*
 * Keeps the process's list of class descriptors behind a reader-writer lock: registration takes it
 * exclusively, while the lookups share it and scan the list.
 */
#include "runtime/script/HostRegistry.h"

#include <mutex>

namespace kavio::script {

HostRegistry& HostRegistry::Global() {
    static HostRegistry registry;
    return registry;
}

bool HostRegistry::Register(const HostClass& hostClass) {
    const std::unique_lock guard(lock_);
    for (const HostClass* c : classes_) {
        // Identity is tested before the name, or registering a class again would be refused as a
        // clash with itself.
        if (c == &hostClass) return true;
        if (NameKey(c->Name()) == NameKey(hostClass.Name())) return false;
    }
    classes_.push_back(&hostClass);
    return true;
}

const HostClass* HostRegistry::ClassOf(const Object& object) const {
    const std::shared_lock guard(lock_);
    const HostClass* best = nullptr;
    for (const HostClass* c : classes_) {
        // An object also counts as an instance of its bases, so the deepest class wins.
        if (c->IsInstance(object) && (!best || c->Depth() > best->Depth())) best = c;
    }
    return best;
}

const HostClass* HostRegistry::Named(const QString& name) const {
    const std::shared_lock guard(lock_);
    const QString key = NameKey(name);
    for (const HostClass* c : classes_) {
        if (NameKey(c->Name()) == key) return c;
    }
    return nullptr;
}

} // namespace kavio::script
