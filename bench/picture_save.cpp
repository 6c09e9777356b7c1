// deps: kavio_picture_edit kavio_export
// Saving a 6000 × 4000 (24 megapixel) photo-like picture:
//  - the save task writing JPEG at quality 90, PNG and TIFF (each format's
//    default compression), beside `vips copy photo.v out.jpg[Q=90]`, `.png`
//    and `.tif`; and the JPEG save of the picture as read from a camera
//    photo, whose EXIF, XMP, IPTC and profile the file written keeps;
//  - a swappable picture released to its temporary file (PNG without
//    compression) and loaded back, beside `vips pngsave --compression 0`
//    followed by `vips avg` on the file written (which decodes it whole).
// A vips figure is the command's time minus the time vips takes to start
// (`vips --version`), so both sides pay for encoding and writing the file.
// Real time, all cores.
#include "export/writer/KavioGraphicsExporter.h"
#include "picture/edit/CPicture.h"
#include "picture/edit/TSavePicture.h"

#include "PhotoBench.h"

#include <QtGui/QColorSpace>

namespace {

using namespace kavio;

bench::PhotoFixture& F() { return bench::Photo(); }

// The photo as a camera JPEG (with EXIF, XMP, IPTC and a colour profile),
// made on first use.
FolderItem CameraPhoto() {
    static const FolderItem photo = [] {
        const QString path = F().dir.filePath(QStringLiteral("camera.jpg"));
        QImage image = F().photo->Image();
        image.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
        image.save(path, "JPEG", 90);
        QStringList arguments;
        for (const char* set : {"set Exif.Image.Make Ascii Kavio Optics",
                                "set Exif.Photo.DateTimeOriginal Ascii 2023:08:14 09:41:27",
                                "set Exif.Image.Orientation Short 1", "set Xmp.dc.subject harbour",
                                "set Iptc.Application2.Caption String Boats at dawn"}) {
            arguments << QStringLiteral("-M") << QString::fromLatin1(set);
        }
        QProcess::execute(QStringLiteral("exiv2"), arguments << QStringLiteral("modify") << path);
        return FolderItem(path);
    }();
    return photo;
}

void SaveTask(benchmark::State& s, const char* format, int quality, const char* ext,
              const PictureSource& source = {}) {
    const FolderItem target(F().dir.filePath(QStringLiteral("ours.") + QLatin1String(ext)));
    bench::Ours(s, [&] {
        auto writer = std::make_shared<KavioGraphicsExporter>(format);
        writer->Quality = quality;
        TSavePicture task(F().photo, target, writer);
        task.SetSource(source);
        task.Run();
        if (task.ErrorCode() != 0) s.SkipWithError("the save failed");
    });
}

void BM_SaveTaskJpeg90(benchmark::State& s) { SaveTask(s, "JPEG", 90, "jpg"); }
void BM_SaveTaskJpeg90KeepingMetadata(benchmark::State& s) { SaveTask(s, "JPEG", 90, "jpg", {CameraPhoto()}); }
void BM_SaveTaskPng(benchmark::State& s) { SaveTask(s, "PNG", -1, "png"); }
void BM_SaveTaskTiff(benchmark::State& s) { SaveTask(s, "TIFF", -1, "tif"); }

void BM_CPictureReleaseReload(benchmark::State& s) {
    bench::Ours(s, [&] {
        CPicture step(F().photo, FolderItem());
        step.SetIsChanged(true);
        step.ReleaseNow();
        benchmark::DoNotOptimize(step.Picture(true));
        if (!step.IsOnMemory()) s.SkipWithError("the reload failed");
    });
}

// The vips commands' time minus vips's start-up.
void VipsRuns(benchmark::State& s, const std::vector<QStringList>& commands) {
    if (QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty()) {
        s.SkipWithError("vips not installed");
        return;
    }
    const QString vips = QStringLiteral("vips");
    F().VipsFile();
    for (auto _ : s) {
        double total = 0;
        for (const QStringList& args : commands) {
            const double base = bench::TimeMs(vips, {QStringLiteral("--version")});
            total += std::max(0.0, bench::TimeMs(vips, args) - base);
        }
        s.SetIterationTime(total * 1e-3);
    }
}

QString Out(const char* name) { return F().dir.filePath(QLatin1String(name)); }

void BM_VipsCopyJpeg90(benchmark::State& s) {
    VipsRuns(s, {{QStringLiteral("copy"), F().VipsFile(), Out("vips.jpg") + QStringLiteral("[Q=90]")}});
}
void BM_VipsCopyPng(benchmark::State& s) { VipsRuns(s, {{QStringLiteral("copy"), F().VipsFile(), Out("vips.png")}}); }
void BM_VipsCopyTiff(benchmark::State& s) { VipsRuns(s, {{QStringLiteral("copy"), F().VipsFile(), Out("vips.tif")}}); }
void BM_VipsPngSaveLoad(benchmark::State& s) {
    VipsRuns(s, {{QStringLiteral("pngsave"), F().VipsFile(), Out("swap.png"), QStringLiteral("--compression"),
                  QStringLiteral("0")},
                 {QStringLiteral("avg"), Out("swap.png")}});
}

#define OURS(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()
#define PEER(fn, n) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(n)

OURS(BM_SaveTaskJpeg90);
OURS(BM_SaveTaskJpeg90KeepingMetadata);
PEER(BM_VipsCopyJpeg90, 5);
OURS(BM_SaveTaskPng);
PEER(BM_VipsCopyPng, 3);
OURS(BM_SaveTaskTiff);
PEER(BM_VipsCopyTiff, 5);
OURS(BM_CPictureReleaseReload);
PEER(BM_VipsPngSaveLoad, 5);

} // namespace

int main(int argc, char** argv) { return kavio::bench::RunPhotoBenchmarks(argc, argv); }
