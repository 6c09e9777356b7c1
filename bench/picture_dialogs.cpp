// deps: kavio_picture_dialogs kavio_picture_edit
// The edit dialogs' live previews on the 6000 × 4000 photo, on one core (the
// pixel pool limited to the calling thread):
// - turn dialog: one keystroke in the angle field (the preview turned from
//   the reduced, framed copy made once for the photo), beside the bare
//   PicEditServices::TurnPictureWithRadian of that same 200 × 133 copy.
// Goal: a keystroke under 5 ms.
#include "BenchMain.h"
#include "PhotoBench.h"
#include "picture/dialogs/WinPicEdit_Turn.h"
#include "picture/edit/PicEditPrefCenter.h"
#include "picture/edit/PicEditServices.h"
#include "platform/imaging/PixelPool.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <benchmark/benchmark.h>

namespace {

using namespace kavio;

imaging::PixelPool::Limits OneCore() {
    imaging::PixelPool::Limits limits;
    limits.maxThreads = 1;
    return limits;
}

void BM_TurnDialogKeystroke(benchmark::State& state) {
    imaging::PixelPool::ScopedLimits scope(OneCore());
    WinPicEdit_Turn dialog;
    dialog.SetParmPreviewPic(bench::Photo().photo); // the reduced copy is made here, once
    int angle = 0;
    for (auto _ : state) {
        angle = (angle + 7) % 360;
        dialog.EFAngle()->setText(QString::number(angle));
        benchmark::DoNotOptimize(dialog.GetPreviewOfResult());
    }
}
BENCHMARK(BM_TurnDialogKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareTurnOfTheReducedCopy(benchmark::State& state) {
    imaging::PixelPool::ScopedLimits scope(OneCore());
    WinPicEdit_Turn dialog;
    dialog.EFAngle()->setText(QStringLiteral("0"));
    dialog.SetParmPreviewPic(bench::Photo().photo);
    const Picture reduced = dialog.GetPreviewOfResult(); // turned by 0°: the copy itself
    int angle = 0;
    for (auto _ : state) {
        angle = (angle + 7) % 360;
        benchmark::DoNotOptimize(PicEditServices::TurnPictureWithRadian(
            reduced, float(PicEditServices::ChangeAngleToRadian(angle)), false, Color{}));
    }
}
BENCHMARK(BM_BareTurnOfTheReducedCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The dialogs read and write the edit-settings table: a private one.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    PicEditPrefCenter::ResetForTesting();
    bench::Photo(); // made once, before anything is timed
    return bench::RunBenchmarks(argc, argv);
}
