// The registry's lock of FolderViewerMng (re-entrant), held for the lifetime
// of a RegistryLock: taken at once when it is free; otherwise "Wait for lock"
// goes to the developer log, the thread waits, and "get lock" follows. For
// the module's own operations and for tests that hold the registry. Any
// thread.
#pragma once

namespace kavio::FolderViewerMng {

class RegistryLock {
public:
    RegistryLock();
    ~RegistryLock();
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;
};

} // namespace kavio::FolderViewerMng
