// deps: kavio_picture_edit
// The user convolution filter on a 6000 × 4000 photo-like picture: a 3 × 3
// box blur (divisor 9) and a 5 × 5 sharpen (divisor 1), each in blend mode 0
// (replace) and 2 (lighter), with Alpher 0 and 0.5; in place on a fresh copy
// each pass. Beside them `vips conv --precision integer` with the same masks
// on .v files and ImageMagick's -morphology Convolve on MIFF files, each
// measured as the command's time minus the time of a plain copy by the same
// program. Real time, all cores.
#include "picture/edit/PictureFilter.h"

#include "PhotoBench.h"

#include <QtCore/QFile>

namespace {

using namespace kavio;

struct Mask {
    const char* name;
    int size;
    int divisor;
    std::vector<int> weights; // row by row
};

const Mask kMasks[] = {
    {"box3", 3, 9, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"sharpen5", 5, 1, {0, 0, -1, 0, 0, 0, -1, -2, -1, 0, -1, -2, 17, -2, -1, 0, -1, -2, -1, 0, 0, 0, -1, 0, 0}},
};

QString FilterText(const Mask& m, int mode, double alpher) {
    QString text = QString::number(m.size) + QLatin1Char(',') + QString::number(m.divisor) + QLatin1Char(',');
    for (int w : m.weights) text += QString::number(w) + QLatin1Char(',');
    return text + QString::number(mode) + QLatin1Char(',') + QString::number(alpher, 'f', 3) + QLatin1Char(',');
}

// args: mask index, blend mode, Alpher × 10.
void BM_Filter(benchmark::State& s) {
    const Mask& m = kMasks[s.range(0)];
    PictureFilter f;
    f.InitWithArchive(FilterText(m, int(s.range(1)), double(s.range(2)) / 10.0));
    s.SetLabel(m.name);
    bench::InPlace(s, [&f](const Picture& p) { f.AcceptFilterToPicture(p); });
}

BENCHMARK(BM_Filter)
    ->ArgNames({"mask", "mode", "alpher10"})
    ->ArgsProduct({{0, 1}, {0, 2}, {0, 5}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- peers: a command's time minus the time of a plain copy by the same program

// The mask as a vips matrix file: "width height scale offset", then the rows.
QString VipsMaskFile(const Mask& m) {
    QString text = QStringLiteral("%1 %1 %2 0\n").arg(m.size).arg(m.divisor);
    for (int r = 0; r < m.size; ++r) {
        for (int c = 0; c < m.size; ++c) text += QString::number(m.weights[size_t(r * m.size + c)]) + QLatin1Char(' ');
        text += QLatin1Char('\n');
    }
    const QString path = bench::Photo().dir.filePath(QString::fromLatin1(m.name) + QStringLiteral(".mat"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
    return path;
}

// The mask as ImageMagick's kernel text, scaled by 1 / divisor.
QStringList MagickKernel(const Mask& m) {
    QString kernel = QStringLiteral("%1x%1:").arg(m.size);
    for (size_t i = 0; i < m.weights.size(); ++i) kernel += (i ? QStringLiteral(",") : QString()) + QString::number(m.weights[i]);
    return {QStringLiteral("-define"), QStringLiteral("convolve:scale=%1").arg(1.0 / m.divisor, 0, 'g', 9),
            QStringLiteral("-morphology"), QStringLiteral("Convolve"), kernel};
}

void BM_VipsConv(benchmark::State& s) {
    const Mask& m = kMasks[s.range(0)];
    s.SetLabel(m.name);
    bench::Vips(s, {QStringLiteral("conv"), VipsMaskFile(m), QStringLiteral("--precision"), QStringLiteral("integer")});
}
void BM_MagickConvolve(benchmark::State& s) {
    const Mask& m = kMasks[s.range(0)];
    s.SetLabel(m.name);
    bench::MagickOp(s, MagickKernel(m));
}

BENCHMARK(BM_VipsConv)->ArgName("mask")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_MagickConvolve)
    ->ArgName("mask")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) { return kavio::bench::RunPhotoBenchmarks(argc, argv); }
