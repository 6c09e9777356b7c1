// deps: kavio_fileops
// Rebuilding the open-with submenu for 100,000 selected files of three
// extensions, as the menus do at every selection change, beside a bare loop
// that only splits the same names into extensions, in the same run. The
// applications come from a fixed in-memory registry, so the figure is ours
// and not the desktop database's; it counts the registry look-ups too.
#include "fileops/openwith/AppRegistry.h"
#include "fileops/openwith/OpenApp.h"
#include "platform/files/BasicFileInfo.h"

#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <benchmark/benchmark.h>

namespace {

using kavio::CocoaLibMod::NSURL;

NSURL App(const char* id) {
    return NSURL::fileURLWithPath(QStringLiteral("/apps/%1.desktop").arg(QLatin1String(id)));
}

class FixedRegistry : public kavio::AppRegistry {
public:
    int lookups = 0;
    std::optional<NSURL> DefaultApplication(const NSURL&, uint32_t) override {
        ++lookups;
        return App("viewer");
    }
    std::optional<QList<NSURL>> Applications(const NSURL&, uint32_t) override {
        return QList<NSURL>{App("viewer"), App("editor"), App("browser"), App("player")};
    }
    std::optional<kavio::OSLib::LaunchServices::ApplicationInfo> Info(const NSURL& app) override {
        return kavio::OSLib::LaunchServices::ApplicationInfo{app, {}, app.absoluteString(), {}};
    }
    bool Launch(const NSURL&, const QList<NSURL>&) override { return true; }
};

struct Selection {
    QTemporaryDir dir;
    QList<kavio::FolderItem> files;
    Selection() {
        const char* exts[] = {"jpg", "png", "txt"};
        for (int i = 0; i < 100000; ++i) {
            const QString path = dir.path() + QStringLiteral("/file%1.%2").arg(i).arg(QLatin1String(exts[i % 3]));
            if (i < 3) {
                QFile f(path);
                (void)f.open(QIODevice::WriteOnly);
            }
            files.append(kavio::FolderItem(path));
        }
    }
};

Selection& Files() {
    static Selection selection;
    return selection;
}

void BM_SplitNamesOnly(benchmark::State& state) {
    const auto& files = Files().files;
    for (auto _ : state) {
        QSet<QByteArray> seen;
        for (const kavio::FolderItem& f : files)
            seen.insert(kavio::BasicFileInfo::FInfo_GetNameExtension(f.NameBytes()));
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK(BM_SplitNamesOnly)->Unit(benchmark::kMillisecond);

void BM_SetAppOpenMenuItem(benchmark::State& state) {
    const auto& files = Files().files;
    FixedRegistry registry;
    kavio::AppRegistry* previous = kavio::InstallAppRegistry(&registry);
    QMenu menu;
    for (auto _ : state)
        kavio::OpenApp::SetAppOpenMenuItem(&menu, files, true);
    state.counters["lookup_pairs_per_rebuild"] = double(registry.lookups) / double(state.iterations());
    kavio::InstallAppRegistry(previous);
}
BENCHMARK(BM_SetAppOpenMenuItem)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
