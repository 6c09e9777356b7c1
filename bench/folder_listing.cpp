// deps: kavio_platform
// Listing a big folder: every folder window lists and sorts its folder, and a
// folder can hold a hundred thousand items.
#include "platform/files/BasicFileInfo.h"
#include "runtime/FolderItem.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Three benchmarks share one temporary folder of 20,000 empty files, built on the first call and
// reused afterwards; they time the plain listing, the listing through FInfo_GetChildren, and a
// Stat of every child.
const kavio::FolderItem& BigFolder() {
    static QTemporaryDir dir;
    static kavio::FolderItem folder = [] {
        kavio::FolderItem f(dir.path());
        for (int i = 0; i < 20000; ++i) {
            // 7919 shares no factor with 20000, so the names cover 00000 to 19999 once each, out
            // of order: i = 1 gives IMG_07919.jpg and i = 3 gives IMG_03757.jpg.
            QFile file(f.Child(QStringLiteral("IMG_%1.jpg").arg((i * 7919) % 20000, 5, 10, QLatin1Char('0'))).NativePath());
            file.open(QIODevice::WriteOnly);
        }
        return f;
    }();
    return folder;
}

void BM_Children(benchmark::State& state) {
    const kavio::FolderItem& f = BigFolder();
    for (auto _ : state) benchmark::DoNotOptimize(f.Children());
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_Children)->Unit(benchmark::kMillisecond);

void BM_SortedChildren(benchmark::State& state) {
    const kavio::FolderItem& f = BigFolder();
    for (auto _ : state) benchmark::DoNotOptimize(kavio::BasicFileInfo::FInfo_GetChildren(f));
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_SortedChildren)->Unit(benchmark::kMillisecond);

void BM_StatEach(benchmark::State& state) {
    // Listed once before the timed loop, so the figure holds the Stat calls without the cost of
    // listing.
    const QList<kavio::FolderItem> children = BigFolder().Children();
    for (auto _ : state)
        for (const kavio::FolderItem& c : children) benchmark::DoNotOptimize(c.Stat());
    state.SetItemsProcessed(state.iterations() * children.size());
}
BENCHMARK(BM_StatEach)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
