// deps: kavio_folderview_tabs
// The grid's context menu built with every item of a 100,000-file folder
// selected (one pass over the selection: existence, kind and image type per
// item), next to a bare lstat loop over the same files in the same run.
// Goal: within 2 x the bare loop.
#include "BenchMain.h"
#include "folderview/tabs/FolderViewerItemContext.h"

#include "core/input/KeyState.h"
#include "model/KavioFolder.h"
#include "support/NullViewer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace kavio;

constexpr int kCount = 100000;

// A controller over one folder: the menu asks for the folder, the selection
// and the history only.
class BenchViewer : public test::NullViewer {
public:
    explicit BenchViewer(KavioFolderRef folder) : folder_(std::move(folder)) {}
    KavioFolderRef Folder() override { return folder_; }
    KFListRef Selection() override { return folder_->Selection(); }

private:
    KavioFolderRef folder_;
};

struct Fixture {
    Fixture() {
        dirPath = dir.filePath(QStringLiteral("pics"));
        QDir().mkpath(dirPath);
        for (int i = 1; i <= kCount; ++i) {
            const QByteArray path =
                QFile::encodeName(dirPath + QStringLiteral("/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0')));
            const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0) ::close(fd);
            paths.push_back(path);
        }
        folder = KavioFolder::New(FolderItem(dirPath), nullptr, true);
        folder->Count();
        folder->SelectAll();
        viewer = std::make_shared<BenchViewer>(folder);
    }
    QTemporaryDir dir;
    QString dirPath;
    std::vector<QByteArray> paths;
    KavioFolderRef folder;
    std::shared_ptr<BenchViewer> viewer;
    std::shared_ptr<ScriptedKeyState> keys = std::make_shared<ScriptedKeyState>();
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_CreateMenuAllSelected(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        QMenu menu;
        FolderViewerItemContext::CreateMenu(&menu, f.viewer, f.keys);
        benchmark::DoNotOptimize(menu.actions().size());
    }
}
BENCHMARK(BM_CreateMenuAllSelected)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BareLstatLoop(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        int found = 0;
        struct stat st;
        for (const QByteArray& p : f.paths)
            if (::lstat(p.constData(), &st) == 0) ++found;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BareLstatLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return kavio::bench::RunBenchmarks(argc, argv);
}
