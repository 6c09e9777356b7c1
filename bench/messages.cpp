// deps: kavio_messages kavio_core
// Message lookups and placeholder filling run on every status update of a task.
#include "messages/MC.h"

#include <benchmark/benchmark.h>

static void BM_Lookup(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kavio::MC::Msg_Fail());
}
BENCHMARK(BM_Lookup);

static void BM_FillMsg(benchmark::State& state) {
    const QString text = kavio::MC::Msg_Fail();
    const QString arg = QStringLiteral("IMG_0001.JPG");
    for (auto _ : state) benchmark::DoNotOptimize(kavio::MC::FillMsg(text, arg));
}
BENCHMARK(BM_FillMsg);

BENCHMARK_MAIN();
