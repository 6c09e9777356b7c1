// CountedObject<T>: an opt-in base that counts the live objects of a class
// for the runtime's statistics (RuntimeStats), under the class's own name
// ("KavioFile", "PictureObject", "Task"). A class made in numbers derives
// from it privately; subclasses count under the class that derives.
//
// Every thread counts in a block of its own (one relaxed store, no shared
// cache line), so making objects on many threads at once costs about what it
// costs on one; a reader sums the blocks of the live threads and what the
// ended threads left. An object made on one thread and dropped on another is
// counted up on the first and down on the second: the sum is right. A live
// object is never read, only the counters.
//
// Any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <typeinfo>

namespace kavio {

namespace counted_detail {

// The most classes that can be counted; a class beyond them counts nowhere.
inline constexpr int kMaxCountedClasses = 128;

struct CountedBlock {
    std::atomic<int64_t> counts[kMaxCountedClasses] = {};
};

// The calling thread's block; made on the thread's first count. The
// initial-exec model reads it at a fixed offset from the thread pointer: in
// position-independent code (which Qt asks of us) the default model calls
// __tls_get_addr on every count. Our libraries are all loaded at start-up.
[[gnu::tls_model("initial-exec")]] inline thread_local CountedBlock* tCountedBlock = nullptr;
CountedBlock* MakeThreadBlock();
// Counts on a thread whose block is gone already (it is ending).
void AddAfterThreadEnd(int slot, int64_t delta);

// The slot of a class by its type name (mangled, as typeid gives it); -1
// when every slot is taken.
int RegisterCountedClass(const char* mangledName);

inline void AddCount(int slot, int64_t delta) {
    if (slot < 0) return;
    CountedBlock* block = tCountedBlock;
    if (!block) block = MakeThreadBlock();
    if (!block) {
        AddAfterThreadEnd(slot, delta);
        return;
    }
    // Only this thread writes its block; readers load it.
    std::atomic<int64_t>& c = block->counts[slot];
    c.store(c.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}

} // namespace counted_detail

template <class T>
class CountedObject {
protected:
    CountedObject() { counted_detail::AddCount(Slot(), 1); }
    CountedObject(const CountedObject&) { counted_detail::AddCount(Slot(), 1); }
    CountedObject& operator=(const CountedObject&) = default;
    ~CountedObject() { counted_detail::AddCount(Slot(), -1); }

private:
    // The slot is looked up once and kept in a constant-initialised atomic: a
    // function-local static would cost a guard check on every count. Two
    // threads that race on the first count get the same slot by name.
    static constexpr int kNoSlotYet = -2;
    static inline std::atomic<int> slot_{kNoSlotYet};

    static int Slot() {
        const int slot = slot_.load(std::memory_order_relaxed);
        if (slot != kNoSlotYet) [[likely]] return slot;
        return LookUpSlot();
    }
    [[gnu::noinline, gnu::cold]] static int LookUpSlot() {
        const int slot = counted_detail::RegisterCountedClass(typeid(T).name());
        slot_.store(slot, std::memory_order_relaxed);
        return slot;
    }
};

} // namespace kavio
