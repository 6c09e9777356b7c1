// RuntimeStats: what the program knows about its own use of memory and
// objects, for the developer windows.
//
// - MemoryInUse: the bytes the allocator has handed out and not taken back
//   (glibc's mallinfo2), else the process's resident size (/proc/self/statm);
//   0 in sanitizer builds, whose allocator is not glibc's.
// - Live objects: the QObjects made on the main thread since InstallObjectHooks
//   (each by its class name, read on the main thread when asked), plus the
//   objects of the classes that count themselves (CountedObject), by class.
//
// A test replaces the whole source (ScopedSource).
//
// Threads: InstallObjectHooks, LiveClasses and ObjectCount on the main thread
// (they read the main thread's objects); MemoryInUse and CountedClasses on
// any thread.
#pragma once

#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace kavio::RuntimeStats {

struct ClassCount {
    QString name;
    int64_t count = 0;
};

uint64_t MemoryInUse();
// Every live class with its number of objects, the QObject classes first in
// the order first met, then the counted classes; classes with no live
// object are left out.
std::vector<ClassCount> LiveClasses();
// The number of live objects: the sum of LiveClasses.
int64_t ObjectCount();

// Only the counted classes (CountedObject), with no QObject: any thread.
std::vector<ClassCount> CountedClasses();

// Starts counting the QObjects made on the calling (main) thread through
// Qt's object hooks, handing each on to a hook installed before. Once; a
// later call does nothing. False when this Qt offers no such hooks.
bool InstallObjectHooks();

struct Source {
    std::function<uint64_t()> memory;
    std::function<std::vector<ClassCount>()> classes;
};
// Replaces the statistics for the lifetime of the object (tests).
class ScopedSource {
public:
    explicit ScopedSource(Source source);
    ~ScopedSource();
    ScopedSource(const ScopedSource&) = delete;
    ScopedSource& operator=(const ScopedSource&) = delete;

private:
    Source old_;
};

} // namespace kavio::RuntimeStats
