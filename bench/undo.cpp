// deps: kavio_picture_viewer_document kavio_picture_edit kavio_model kavio_platform
// Undo and redo of a picture tab's edits on the 6000 × 4000 photo, at undo
// depths 1, 3 and 10:
//  - ten quarter turns, each ended as the picture viewer ends an edit (a new
//    step, then the result put in), then ten undos and ten redos; the
//    counter "peak_pictures" is the largest memory in use above the
//    one-picture baseline (the photo opened in the tab), sampled after every
//    step of the whole sequence, in pictures of 96 MB;
//  - an undo right after an edit and a redo right after that undo, each
//    with the picture read back for showing, beside a bare write of the swap
//    format (PNG without compression) and its read-back.
// Real time.
#include "picture/edit/TPicEditTurn.h"
#include "picture/viewer/document/EditablePicture.h"
#include "platform/imaging/ImageEncoder.h"
#include "platform/imaging/ImageFile.h"

#include "PhotoBench.h"

#include <QtCore/QTemporaryDir>

namespace {

using namespace kavio;

bench::PhotoFixture& F() { return bench::Photo(); }

constexpr double kPictureBytes = double(bench::kW) * bench::kH * 4;

// Bytes the allocator has handed out and not got back (pictures come from
// it: the benchmarks' main keeps big blocks off mmap).
double InUse() { return double(mallinfo2().uordblks) + double(mallinfo2().hblkhd); }

// The largest amount in use above a baseline, sampled at every step.
struct Peak {
    double baseline = InUse();
    double most = 0;
    void Sample() { most = std::max(most, InUse() - baseline); }
};

std::shared_ptr<EditablePicture> Opened(int64_t depth) {
    return std::make_shared<EditablePicture>(
        depth, PictureObject::FromImage(F().photo->Image().copy(), 72, 72, 32, false), FolderItem());
}

// One quarter turn of the tab's picture, ended as the viewer ends an edit.
void Turn(EditablePicture& tab, Peak* peak = nullptr) {
    const auto sample = [peak] {
        if (peak) peak->Sample();
    };
    const auto owner = std::make_shared<int>(0);
    tab.Lock(owner);
    TPicEditTurn turn(nullptr, true);
    Picture result = turn.Run(Variant(tab.Picture(false))).ObjectAs<PictureObject>();
    sample();
    tab.Stack(owner);
    sample();
    tab.ChangePicture(result, owner);
    result.reset();
    tab.UnLock(owner);
    sample();
}

void BM_TenTurnsUndosRedos(benchmark::State& s) {
    const int64_t depth = s.range(0);
    double most = 0;
    for (auto _ : s) {
        auto tab = Opened(depth);
        benchmark::DoNotOptimize(tab->Picture(false));
        Peak peak;
        for (int i = 0; i < 10; ++i) Turn(*tab, &peak);
        for (int i = 0; i < 10; ++i) {
            tab->Undo();
            benchmark::DoNotOptimize(tab->Picture(false));
            peak.Sample();
        }
        for (int i = 0; i < 10; ++i) {
            tab->Redo();
            benchmark::DoNotOptimize(tab->Picture(false));
            peak.Sample();
        }
        most = std::max(most, peak.most / kPictureBytes);
    }
    s.counters["peak_pictures"] = most;
}

// An undo right after an edit: the new step is written away (it has no copy
// on disk yet) and the step before it read back.
void BM_UndoAfterAnEdit(benchmark::State& s) {
    auto tab = Opened(s.range(0));
    for (auto _ : s) {
        s.PauseTiming();
        Turn(*tab);
        s.ResumeTiming();
        tab->Undo();
        benchmark::DoNotOptimize(tab->Picture(false));
    }
}

// A redo right after that undo: the step left already has its copy on disk.
void BM_RedoAfterAnUndo(benchmark::State& s) {
    auto tab = Opened(s.range(0));
    for (auto _ : s) {
        s.PauseTiming();
        Turn(*tab);
        tab->Undo();
        benchmark::DoNotOptimize(tab->Picture(false));
        s.ResumeTiming();
        tab->Redo();
        benchmark::DoNotOptimize(tab->Picture(false));
    }
}

void BM_BareSwapWriteRead(benchmark::State& s) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("swap.png"));
    for (auto _ : s) {
        imaging::WriteImageFile(F().photo->ImageWithResolution(), path, "png", 100);
        benchmark::DoNotOptimize(OSLib::OpenAsPictureAsStored(path));
    }
}

BENCHMARK(BM_TenTurnsUndosRedos)->Arg(1)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_UndoAfterAnEdit)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RedoAfterAnUndo)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BareSwapWriteRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) { return kavio::bench::RunPhotoBenchmarks(argc, argv); }
