/*
 * Answers a script's questions about live objects and memory by passing them to a replaceable set
 * of functions. SetStatsSource puts that set in one process-wide slot; a query takes its own
 * shared copy through CurrentStats and then calls the matching function. ProgramStats builds the
 * set that reads RuntimeStats.
 */
#include "scripting/KSRuntimeContext.h"

#include "core/threads/MainThreadCallbackExecutor.h"
#include "runtime/RuntimeStats.h"
#include "runtime/script/HostBinding.h"

#include <mutex>

namespace kavio {

using script::HostClass;
using script::HostClassBuilder;

namespace {

struct StatsSlot {
    std::mutex mutex;
    std::shared_ptr<const KSRuntimeContext::StatsSource> source;
};

StatsSlot& Stats() {
    static StatsSlot slot;
    return slot;
}

// Hands out a shared copy, so the source is called with the lock released and stays alive even if
// SetStatsSource replaces it during the call.
std::shared_ptr<const KSRuntimeContext::StatsSource> CurrentStats() {
    const std::lock_guard lock(Stats().mutex);
    return Stats().source;
}

// The live classes now: every one on the main thread, the counted ones
// elsewhere.
std::vector<RuntimeStats::ClassCount> ClassesNow() {
    return MainThreadCallbackExecutor::IsMainThread() ? RuntimeStats::LiveClasses() : RuntimeStats::CountedClasses();
}

// The class of the object at the index of the class-by-class list; empty
// outside it.
QString ClassAt(int64_t index) {
    // Walks the classes and takes off each count until the index falls inside one. With 3 objects
    // of A and 2 of B, index 4 becomes 1 at B and gives B; index 5 runs past the end and gives the
    // empty text.
    if (index < 0) return {};
    for (const RuntimeStats::ClassCount& c : ClassesNow()) {
        if (index < c.count) return c.name;
        index -= c.count;
    }
    return {};
}

} // namespace

std::shared_ptr<const KSRuntimeContext::StatsSource> KSRuntimeContext::ProgramStats() {
    auto stats = std::make_shared<StatsSource>();
    stats->count = [] {
        int64_t total = 0;
        for (const RuntimeStats::ClassCount& c : ClassesNow()) total += c.count;
        return total;
    };
    stats->className = &ClassAt;
    // An empty class name is the sign for an index outside the list, so the range test is
    // ClassAt's own.
    stats->references = [](int64_t index) { return ClassAt(index).isEmpty() ? int64_t(0) : int64_t(1); };
    stats->identifier = [](int64_t) { return int64_t(0); };
    stats->memoryUsed = [] { return int64_t(RuntimeStats::MemoryInUse()); };
    return stats;
}

void KSRuntimeContext::SetStatsSource(std::shared_ptr<const StatsSource> source) {
    const std::lock_guard lock(Stats().mutex);
    Stats().source = std::move(source);
}

const HostClass& KSRuntimeContext::ScriptClass() {
    using C = KSRuntimeContext;
    static const auto c = HostClassBuilder<C>(QStringLiteral("KSRuntimeContext"), &KavioScriptGlobalContext::ScriptClass())
                              .Method<&C::ObjectCount>(QStringLiteral("ObjectCount"))
                              .Method<&C::ObjectClass>(QStringLiteral("ObjectClass"))
                              .Method<&C::ObjectRefs>(QStringLiteral("ObjectRefs"))
                              .Method<&C::ObjectID>(QStringLiteral("ObjectID"))
                              .Method<&C::MemoryUsed>(QStringLiteral("MemoryUsed"))
                              .Build();
    return *c;
}

int64_t KSRuntimeContext::ObjectCount() {
    const auto stats = CurrentStats();
    // Both tests are needed: the slot may hold no source, and calling an empty std::function would
    // throw std::bad_function_call.
    return stats && stats->count ? stats->count() : 0;
}

QString KSRuntimeContext::ObjectClass(int64_t index) {
    const auto stats = CurrentStats();
    return stats && stats->className ? stats->className(index) : QString();
}

int64_t KSRuntimeContext::ObjectRefs(int64_t index) {
    const auto stats = CurrentStats();
    return stats && stats->references ? stats->references(index) : 0;
}

int64_t KSRuntimeContext::ObjectID(int64_t index) {
    const auto stats = CurrentStats();
    return stats && stats->identifier ? stats->identifier(index) : 0;
}

int64_t KSRuntimeContext::MemoryUsed() {
    const auto stats = CurrentStats();
    return stats && stats->memoryUsed ? stats->memoryUsed() : 0;
}

} // namespace kavio
