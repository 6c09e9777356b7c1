// deps: kavio_style
// Looks asked for in every paint: a cached style answer, a pattern fill
// composed for a tab bar and for a whole thumbnail panel, and a framed
// thumbnail, all with the shipped default theme.
#include "runtime/DataPaths.h"
#include "runtime/FolderItem.h"
#include "style/KavioStyle.h"
#include "style/KavioStyleMng.h"

#include <benchmark/benchmark.h>

namespace {

// The function-local static runs LoadStyle once per process, on the first call. Later calls return
// the stored result, so a failed load is not tried again and each benchmark here skips itself.
bool LoadDefault() {
    static const bool loaded = kavio::KavioStyleMng::LoadStyle(
        kavio::FolderItem(kavio::DataPaths::SharedDataPath(QStringLiteral("themes/default/style.ppref"))));
    return loaded;
}

// The style and the key string are made before the loop, so an iteration times the PropColor call
// alone.
void BM_CachedColour(benchmark::State& state) {
    if (!LoadDefault()) return state.SkipWithError("no shipped default theme");
    const kavio::KavioStyleRef style = kavio::KavioStyle::StyleForPackage(QStringLiteral("app.folderView.tab.active"));
    const QString name = QStringLiteral("textColor");
    for (auto _ : state) benchmark::DoNotOptimize(style->PropColor(name));
}
BENCHMARK(BM_CachedColour);

void BM_PatternFill(benchmark::State& state) {
    if (!LoadDefault()) return state.SkipWithError("no shipped default theme");
    const auto pattern =
        kavio::KavioStyle::StyleForPackage(QStringLiteral("app.folderView.panel"))->PropImgPatt(QStringLiteral("fillPatt"));
    // The loop dereferences the pattern, so a null one has to end the run here.
    if (!pattern) return state.SkipWithError("no pattern");
    // The two ranges come from one Args entry: 600 and 26 in the first run, 1400 and 900 in the
    // second.
    for (auto _ : state) benchmark::DoNotOptimize(pattern->CreateImg(state.range(0), state.range(1)));
}
BENCHMARK(BM_PatternFill)->Args({600, 26})->Args({1400, 900})->Unit(benchmark::kMicrosecond);

void BM_FramedThumbnail(benchmark::State& state) {
    if (!LoadDefault()) return state.SkipWithError("no shipped default theme");
    const auto frame = kavio::KavioStyle::StyleForPackage(QStringLiteral("app.folderView.panel"))
                           ->PropImgTemplate(QStringLiteral("iconTemplate"));
    if (!frame) return state.SkipWithError("no frame");
    QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
    // QImage's constructor leaves its pixels uninitialised; filling them gives each run the same
    // photo.
    image.fill(Qt::darkGreen);
    const kavio::Picture photo = kavio::PictureObject::FromImage(image);
    for (auto _ : state) benchmark::DoNotOptimize(frame->CreateImg(photo, state.range(0)));
}
BENCHMARK(BM_FramedThumbnail)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

} // namespace

// This main creates no Qt application object, so benchmarks added here cannot use QPixmap or
// widgets.
BENCHMARK_MAIN();
