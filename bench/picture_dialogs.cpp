// deps: kavio_picture_dialogs kavio_picture_edit kavio_folderview_panels
// The edit dialogs' live previews on the 6000 × 4000 photo, on one core (the
// pixel pool limited to the calling thread):
// - turn dialog: one keystroke in the angle field (the preview turned from
//   the reduced, framed copy made once for the photo), beside the bare
//   PicEditServices::TurnPictureWithRadian of that same 200 × 133 copy.
// - resize dialog: one keystroke's UpdateSetting (labels, colours and the
//   preview drawn at its shown size from the reduced copy made once per
//   opening), half of the photo's size on the width-and-height tab, beside
//   `vips resize` of the photo to the preview's size (VIPS_CONCURRENCY=1).
// Goals: a turn keystroke under 5 ms, a resize keystroke under 30 ms.
#include "BenchMain.h"
#include "PhotoBench.h"
#include "folderview/panels/imageview/MivoImgView.h"
#include "picture/dialogs/WinPicEdit_Resizer.h"
#include "picture/dialogs/WinPicEdit_Turn.h"
#include "picture/edit/PicEditPrefCenter.h"
#include "picture/edit/PicEditServices.h"
#include "platform/imaging/PixelPool.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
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

// The resize dialog on the photo, on the width-and-height tab in pixels.
struct ResizerOnPhoto {
    WinPicEdit_Resizer dialog;
    ResizerOnPhoto() {
        dialog.Prepare(bench::Photo().photo); // the reduced copy is made here, once
        dialog.TPSetting()->setCurrentIndex(1);
        dialog.PopUnit()->setCurrentIndex(0);
    }
};

void BM_ResizerKeystroke(benchmark::State& state) {
    imaging::PixelPool::ScopedLimits scope(OneCore());
    ResizerOnPhoto r;
    int step = 0;
    for (auto _ : state) {
        // The fields' texts as a keystroke leaves them, then its update.
        const int width = 3000 + (step++ % 2);
        r.dialog.TFWidth()->setText(QString::number(width));
        r.dialog.TFHeight()->setText(QString::number(width * 2 / 3));
        r.dialog.UpdateSetting();
    }
    state.counters["preview_w"] = r.dialog.IVPreview()->Image() ? r.dialog.IVPreview()->Image()->Width() : 0;
}
BENCHMARK(BM_ResizerKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VipsResizeToThePreview(benchmark::State& state) {
    ResizerOnPhoto r;
    r.dialog.TFWidth()->setText(QStringLiteral("3000"));
    r.dialog.TFHeight()->setText(QStringLiteral("2000"));
    r.dialog.UpdateSetting();
    const double scale = double(r.dialog.IVPreview()->Image()->Width()) / double(bench::kW);
    bench::Vips(state, {QStringLiteral("resize"), QString::number(scale, 'f', 6)});
}
BENCHMARK(BM_VipsResizeToThePreview)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VIPS_CONCURRENCY", "1");
    // The dialogs read and write the edit-settings table: a private one.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    PicEditPrefCenter::ResetForTesting();
    bench::Photo(); // made once, before anything is timed
    return bench::RunBenchmarks(argc, argv);
}
