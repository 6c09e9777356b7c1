// deps: kavio_folderview_tabs kavio_style kavio_picture_edit
// Opening a row of the side-bar folder tree (the listing on a worker, the
// rows made on the main thread when it comes): a folder of 100,000 files and
// 50 sub-folders, listed folders only, beside a bare readdir loop that keeps
// the directories by d_type and sorts their names, run on the same folder in
// the same run.
#include "BenchMain.h"
#include "BenchWait.h"
#include "folderview/tabs/MivoFolderTreeListItem.h"
#include "folderview/tabs/MivoTreeList.h"
#include "platform/files/VisibleChildren.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <vector>

namespace {

constexpr int kFiles = 100000;
constexpr int kFolders = 50;

const kavio::FolderItem& BigFolder() {
    static QTemporaryDir dir;
    static kavio::FolderItem folder = [] {
        kavio::FolderItem f(dir.path());
        for (int i = 0; i < kFiles; ++i) {
            QFile file(f.Child(QStringLiteral("IMG_%1.jpg").arg((i * 7919) % kFiles, 6, 10, QLatin1Char('0'))).NativePath());
            file.open(QIODevice::WriteOnly);
        }
        for (int i = 0; i < kFolders; ++i) QDir(dir.path()).mkdir(QStringLiteral("Folder %1").arg((i * 31) % kFolders));
        return f;
    }();
    return folder;
}

// The rows of the folder's sub-folders made from scratch: a new node (not
// read yet) is added to a tree list and its row opened, until the rows of
// its listing are shown.
void BM_ExpandRowFoldersOnly(benchmark::State& state) {
    const kavio::FolderItem& folder = BigFolder();
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<kavio::MivoTreeList>();
        auto node = std::make_shared<kavio::MivoFolderTreeListItem>(folder);
        node->ShouldListFile = false;
        list->AddItem(node);
        state.ResumeTiming();
        list->SetRowExpanded(0, true);
        const bool came = kavio::bench::ServeEventsUntil([&node] { return !node->IsListing(); });
        state.PauseTiming();
        const char* error = !came ? "the listing did not come"
                            : list->ListCount() != 1 + kFolders ? "wrong number of rows"
                                                                : nullptr;
        list.reset();
        // The library refuses a resumed clock after an error.
        if (error) {
            state.SkipWithError(error);
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (kFiles + kFolders));
}
BENCHMARK(BM_ExpandRowFoldersOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The listing alone: the visible sub-folders, sorted by name.
void BM_VisibleFolders(benchmark::State& state) {
    const kavio::FolderItem& folder = BigFolder();
    for (auto _ : state) benchmark::DoNotOptimize(kavio::BasicFileInfo::FInfo_GetVisibleChildren(folder, false));
    state.SetItemsProcessed(state.iterations() * (kFiles + kFolders));
}
BENCHMARK(BM_VisibleFolders)->Unit(benchmark::kMillisecond)->UseRealTime();

// The nodes of the sub-folders alone (caption and icon each).
void BM_FolderNodes(benchmark::State& state) {
    const auto listed = kavio::BasicFileInfo::FInfo_GetVisibleChildren(BigFolder(), false);
    for (auto _ : state) {
        for (const auto& child : listed) {
            benchmark::DoNotOptimize(std::make_shared<kavio::MivoFolderTreeListItem>(child.item, child.isFolder));
        }
    }
}
BENCHMARK(BM_FolderNodes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareReaddirFolders(benchmark::State& state) {
    const QByteArray path = BigFolder().PathBytes();
    for (auto _ : state) {
        std::vector<QByteArray> names;
        DIR* dir = opendir(path.constData());
        while (const struct dirent* ent = readdir(dir)) {
            if (ent->d_type == DT_DIR && ent->d_name[0] != '.') names.emplace_back(ent->d_name);
        }
        closedir(dir);
        std::sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names);
    }
    state.SetItemsProcessed(state.iterations() * (kFiles + kFolders));
}
BENCHMARK(BM_BareReaddirFolders)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return kavio::bench::RunBenchmarks(argc, argv);
}
