// deps: kavio_fileops kavio_platform
// The icon window's preview: IconMaker::CreateIconImg of a 512-pixel icon
// from a 24-megapixel JPEG (6000 x 4000, generated), cold (both thumbnails
// decoded from the file, as for a file seen for the first time) and cached
// (the window's kept thumbnails, each pass a new slider value), beside the
// bare scaled decode of the same file to 1024 pixels. Goal: cached under
// 30 ms, so that a slider drag repaints without lag.
#include "PhotoBench.h"
#include "fileops/icons/IconMaker.h"
#include "fileops/icons/IconThumbnailCache.h"
#include "model/KavioFile.h"
#include "platform/desktop/ThumbnailService.h"

#include <QtGui/QImageReader>

namespace {

using namespace kavio;

struct JpegFixture {
    bench::PhotoFixture photo;
    QString jpeg;
    KavioFileRef file;

    JpegFixture() {
        jpeg = photo.dir.filePath(QStringLiteral("photo.jpg"));
        photo.photo->Image().convertToFormat(QImage::Format_RGB32).save(jpeg, "JPEG", 90);
        file = KavioFile::New(FolderItem(jpeg));
    }
};

JpegFixture& Fixture() {
    static JpegFixture fixture;
    return fixture;
}

// The thumbnailer's own decode, without the freedesktop cache.
Picture ColdThumbnail(const KavioFileRef& file, int width, int height) {
    QImage image = MakeThumbnailImage(file->TrueFolderItem(), std::max(width, height));
    if (image.isNull()) return nullptr;
    if (image.width() > width || image.height() > height)
        image = image.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return PictureObject::FromImage(image);
}

void BM_CreateIconImgCold(benchmark::State& state) {
    JpegFixture& f = Fixture();
    IconMaker maker;
    maker.ShouldCover = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(maker.CreateIconImg(f.file, 512, &ColdThumbnail));
}
BENCHMARK(BM_CreateIconImgCold)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CreateIconImgCached(benchmark::State& state) {
    JpegFixture& f = Fixture();
    IconMaker maker;
    maker.ShouldCover = state.range(0) != 0;
    maker.CornerRoundPercent = 10;
    IconThumbnailCache cache(&ColdThumbnail);
    maker.CreateIconImg(f.file, 512, cache.Source());
    int step = 0;
    for (auto _ : state) {
        maker.ShadowSizePercent = (step++ % 100) / 10.0; // a slider drag
        benchmark::DoNotOptimize(maker.CreateIconImg(f.file, 512, cache.Source()));
    }
    state.counters["fetches"] = cache.Fetches();
}
BENCHMARK(BM_CreateIconImgCached)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareScaledDecode(benchmark::State& state) {
    JpegFixture& f = Fixture();
    for (auto _ : state) benchmark::DoNotOptimize(MakeThumbnailImage(f.file->TrueFolderItem(), 1024));
}
BENCHMARK(BM_BareScaledDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareQImageReaderScaled(benchmark::State& state) {
    JpegFixture& f = Fixture();
    for (auto _ : state) {
        QImageReader reader(f.jpeg);
        reader.setScaledSize(QSize(1024, 683));
        benchmark::DoNotOptimize(reader.read());
    }
}
BENCHMARK(BM_BareQImageReaderScaled)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return kavio::bench::RunPhotoBenchmarks(argc, argv); }
