// deps: kavio_picture_viewer_document kavio_picture_edit kavio_model kavio_platform
// Undo and redo of a picture tab's edits on the 6000 × 4000 photo, at undo
// depths 1, 3 and 10:
//  - ten quarter turns, each ended as the picture viewer ends an edit (a new
//    step, then the result put in), then ten undos and ten redos; the
//    counter "peak_pictures" is the largest memory in use above the
//    one-picture baseline (the photo opened in the tab) at any time during
//    the whole sequence, in pictures of 96 MB;
//  - one undo and one redo, each with the picture read back for showing,
//    beside a bare write of the swap format (PNG without compression) and its
//    read-back, twice.
// Real time.
#include "picture/edit/TPicEditTurn.h"
#include "picture/viewer/document/EditablePicture.h"
#include "platform/imaging/ImageEncoder.h"
#include "platform/imaging/ImageFile.h"

#include "PhotoBench.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

using namespace kavio;

bench::PhotoFixture& F() { return bench::Photo(); }

constexpr double kPictureBytes = double(bench::kW) * bench::kH * 4;

// Resident memory from /proc/self/status ("VmRSS:" or "VmHWM:"), in bytes.
double StatusBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() * 1024;
    }
    return 0;
}

// Restarts the peak of resident memory at the current size.
void ResetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

std::shared_ptr<EditablePicture> Opened(int64_t depth) {
    return std::make_shared<EditablePicture>(
        depth, PictureObject::FromImage(F().photo->Image().copy(), 72, 72, 32, false), FolderItem());
}

// One quarter turn of the tab's picture, ended as the viewer ends an edit.
void Turn(EditablePicture& tab) {
    const auto owner = std::make_shared<int>(0);
    tab.Lock(owner);
    TPicEditTurn turn(nullptr, true);
    const Picture result = turn.Run(Variant(tab.Picture(false))).ObjectAs<PictureObject>();
    tab.Stack(owner);
    tab.ChangePicture(result, owner);
    tab.UnLock(owner);
}

void BM_TenTurnsUndosRedos(benchmark::State& s) {
    const int64_t depth = s.range(0);
    double peak = 0;
    for (auto _ : s) {
        auto tab = Opened(depth);
        benchmark::DoNotOptimize(tab->Picture(false));
        const double baseline = StatusBytes("VmRSS:");
        ResetPeak();
        for (int i = 0; i < 10; ++i) Turn(*tab);
        for (int i = 0; i < 10; ++i) {
            tab->Undo();
            benchmark::DoNotOptimize(tab->Picture(false));
        }
        for (int i = 0; i < 10; ++i) {
            tab->Redo();
            benchmark::DoNotOptimize(tab->Picture(false));
        }
        peak = std::max(peak, (StatusBytes("VmHWM:") - baseline) / kPictureBytes);
    }
    s.counters["peak_pictures"] = peak;
}

void BM_UndoAndRedo(benchmark::State& s) {
    auto tab = Opened(s.range(0));
    Turn(*tab);
    for (auto _ : s) {
        tab->Undo();
        benchmark::DoNotOptimize(tab->Picture(false));
        tab->Redo();
        benchmark::DoNotOptimize(tab->Picture(false));
    }
}

void BM_BareSwapWriteReadTwice(benchmark::State& s) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("swap.png"));
    for (auto _ : s) {
        for (int i = 0; i < 2; ++i) {
            imaging::WriteImageFile(F().photo->ImageWithResolution(), path, "png", 100);
            benchmark::DoNotOptimize(OSLib::OpenAsPictureAsStored(path));
        }
    }
}

BENCHMARK(BM_TenTurnsUndosRedos)->Arg(1)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_UndoAndRedo)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareSwapWriteReadTwice)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return kavio::bench::RunPhotoBenchmarks(argc, argv); }
