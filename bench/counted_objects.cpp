// deps: kavio_runtime
// The cost of counting live objects for the developer's statistics: a
// million objects made and dropped with the counted base beside the same
// class without it, on 1 and 8 threads (each thread makes and drops its
// share of the million in batches of 1,000, so counting also meets the
// allocator's own work). The counted run should stay within 5 % of the
// plain one.
#include "runtime/CountedObject.h"

#include "BenchMain.h"

#include <memory>
#include <vector>

namespace {

using namespace kavio;

struct PlainItem {
    int64_t a = 0, b = 0;
    std::shared_ptr<int> shared;
};
struct CountedItem : private CountedObject<CountedItem> {
    int64_t a = 0, b = 0;
    std::shared_ptr<int> shared;
};

constexpr int kCountedBatch = 1000;

template <class Item>
void MakeAndDrop(benchmark::State& state) {
    const int perThread = 1000000 / state.threads();
    std::vector<std::unique_ptr<Item>> batch;
    batch.reserve(kCountedBatch);
    for (auto _ : state) {
        for (int made = 0; made < perThread; made += kCountedBatch) {
            for (int i = 0; i < kCountedBatch; ++i) batch.push_back(std::make_unique<Item>());
            benchmark::DoNotOptimize(batch.data());
            batch.clear();
        }
    }
    state.SetItemsProcessed(state.iterations() * perThread);
}

// One thread first, plain and counted side by side, then eight: a one-thread
// case right after an eight-thread one meets an allocator still busy with
// the eight threads' arenas and reads tens of percent slow.
BENCHMARK_TEMPLATE(MakeAndDrop, PlainItem)->Threads(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(MakeAndDrop, CountedItem)->Threads(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(MakeAndDrop, PlainItem)->Threads(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(MakeAndDrop, CountedItem)->Threads(8)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return kavio::bench::RunBenchmarks(argc, argv); }
