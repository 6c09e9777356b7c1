/*
 * Bounds the memory a script run holds by cheap running charges and a rare full count.
 * ReserveRunMemory passes a charge to the run under way on the thread, and Charge calls HeldBytes
 * only when the last count plus the charges since would pass the limit.
 */
#include "runtime/script/RunMemory.h"

#include "runtime/script/Evaluator.h"

#include <algorithm>
#include <unistd.h>
#include <unordered_set>

namespace kavio::script {

int64_t DefaultMemoryBytes() {
    static const int64_t bytes = [] {
        const int64_t gib = int64_t(1) << 30;
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        if (pages <= 0 || pageSize <= 0) return gib;
        // A quarter of physical memory, at most 1 GiB: 2 GiB gives 512 MiB, 8 GiB gives 1 GiB. The
        // cast keeps the product in 64 bits.
        return std::min(gib, int64_t(pages) * pageSize / 4);
    }();
    return bytes;
}

void ReserveRunMemory(int64_t bytes) {
    if (Evaluator* run = Evaluator::Current()) run->Charge(bytes);
}

// Qt's shared texts count their holders: each holder counts its share.
int64_t Evaluator::TextBytes(const QByteArray& text) {
    const QArrayData* d = const_cast<QByteArray&>(text).data_ptr().d_ptr();
    if (!d) return 0; // the empty text
    const int holders = std::max(1, d->ref_.loadRelaxed());
    return (int64_t(sizeof(QArrayData)) + int64_t(d->alloc)) / holders;
}

// One count: arrays and holders of memory are counted once however many
// variables reach them.
struct Evaluator::Tally {
    std::unordered_set<const void*> seen;
    int64_t bytes = 0;

    void Add(const Value& value) {
        if (const ArrayRef& array = value.Array()) {
            // Marked as seen before its items are walked, so an array that reaches itself ends
            // here.
            if (!seen.insert(array.get()).second) return;
            bytes += int64_t(sizeof(ArrayValue) + array->Items().capacity() * sizeof(Value));
            for (const Value& item : array->Items()) Add(item);
        } else if (const ObjectRef& object = value.Object()) {
            AddObject(object.get());
        } else {
            bytes += TextBytes(value.String());
        }
    }

    void AddObject(const Object* object) {
        const auto* holder = dynamic_cast<const HeldMemory*>(object);
        if (holder && seen.insert(holder).second) bytes += holder->ScriptHeldBytes();
    }
};

int64_t Evaluator::HeldBytes() const {
    Tally tally;
    // Outer runs keep their values while a nested one works, so they count too.
    for (const Evaluator* run = this; run; run = run->parent_) {
        tally.bytes += int64_t(run->stack_.capacity() * sizeof(Value));
        for (const Value& value : run->stack_) tally.Add(value);
        tally.Add(run->result_);
        tally.AddObject(run->context_.get());
    }
    return tally.bytes;
}

void Evaluator::Charge(int64_t bytes) {
    if (bytes <= 0 || limits_.memoryBytes <= 0) return;
    charged_ += bytes;
    if (counted_ + charged_ <= limits_.memoryBytes) return;
    // With limit 100, counted_ 60 and charged_ 30, a charge of 20 makes 110 and forces a count. If
    // that finds 40, the run goes on with 40 + 20.
    counted_ = HeldBytes();
    charged_ = bytes;
    if (counted_ + bytes > limits_.memoryBytes) {
        const int64_t mb = int64_t(1) << 20;
        const QString limit = limits_.memoryBytes >= mb ? QStringLiteral("%1 MB").arg(limits_.memoryBytes / mb)
                                                        : QStringLiteral("%1 bytes").arg(limits_.memoryBytes);
        throw OutOfMemoryException(QStringLiteral("The script would hold more than its limit of ") + limit);
    }
}

} // namespace kavio::script
