// deps: kavio_folderview_panels
// One screen of the thumbnail grid: a 1920 x 1080 panel of cells at ImgSize
// 100 and backing scale factor 2, every visible cell drawn with
// KavioFileView::PlotImgView, with previews loaded (200 x 200 pictures) and
// with icons only; next to a bare loop drawing the same pictures and names
// into the same rectangles (QPainter::drawImage and one line of text).
// Goal: <= 2 x the bare loop, under 8 ms a screen with previews.
#include "BenchMain.h"
#include "BenchSupport.h"
#include "core/geometry/GraphicsUtil.h"
#include "folderview/panels/KavioFileView.h"
#include "model/KavioFile.h"
#include "runtime/Picture.h"
#include "style/StyleSnapshot.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

using namespace kavio;

constexpr int kScreenW = 1920, kScreenH = 1080, kImgSize = 100;
constexpr double kRatio = 2.0;

// A file whose preview (or none) and icon are set, as a loader leaves them.
class LoadedFile : public KavioFile {
public:
    LoadedFile(const FolderItem& item, Picture preview, Picture icon)
        : KavioFile(item), preview_(std::move(preview)), icon_(std::move(icon)) {}
    using KavioFile::IsPreviewLoaded;
    using KavioFile::Preview;
    Picture Preview(bool, bool, double) override { return preview_ ? preview_ : icon_; }
    // What the cells draw: the preview as last made, never asked for anew.
    Picture LastKnownPreview() const override { return preview_; }
    bool IsPreviewLoaded() const override { return preview_ != nullptr; }
    bool IsPreviewLoaded(int w, int h, bool) const override {
        return preview_ && preview_->Width() >= w && preview_->Height() >= h;
    }
    Picture Icon(bool) override { return icon_; }

private:
    Picture preview_, icon_;
};

// The previews' colour and the icons'.
const QColor kPreviewColour(40, 120, 200), kIconColour(200, 160, 40);

struct Grid {
    explicit Grid(bool previews) {
        QImage photo(200, 200, QImage::Format_ARGB32_Premultiplied);
        photo.fill(kPreviewColour);
        QImage icon(48, 48, QImage::Format_ARGB32_Premultiplied);
        icon.fill(kIconColour);
        const Picture preview = previews ? PictureObject::FromImage(photo) : nullptr;
        const Picture iconPicture = PictureObject::FromImage(icon);
        template_.SetImgSize(kImgSize);
        cellW = template_.MinWidth();
        cellH = template_.MinHeight();
        cols = int((kScreenW - 12) / cellW);
        rows = int((kScreenH + cellH - 1) / cellH);
        for (int i = 0; i < cols * rows; ++i) {
            const QString path = dir.filePath(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.close();
            files.push_back(KavioFile::Make<LoadedFile>(FolderItem(path), preview, iconPicture));
        }
        target = QImage(int(kScreenW * kRatio), int(kScreenH * kRatio), QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(kRatio);
        target.fill(Qt::white); // no colour of an earlier screen for ShowsColour to find
    }
    QTemporaryDir dir;
    KavioFileView template_;
    int64_t cellW = 0, cellH = 0;
    int cols = 0, rows = 0;
    std::vector<KavioFileRef> files;
    QImage target;
};

void BM_PlotImgViewScreen(benchmark::State& state) {
    const bool previews = state.range(0) != 0;
    Grid grid(previews);
    std::vector<KavioFileView> cells(grid.files.size());
    for (auto& cell : cells) cell.SetImgSize(kImgSize);
    for (auto _ : state) {
        QPainter g(&grid.target);
        for (size_t i = 0; i < cells.size(); ++i) {
            const int64_t x = int64_t(i % size_t(grid.cols)) * grid.cellW;
            const int64_t y = int64_t(i / size_t(grid.cols)) * grid.cellH;
            cells[i].PlotImgView(g, *grid.files[i], x, y, grid.cellW, grid.cellH, false, int64_t(72 * kRatio));
        }
    }
    if (!bench::ShowsColour(grid.target, previews ? kPreviewColour : kIconColour))
        state.SkipWithError(previews ? "the cells drew no preview" : "the cells drew no icon");
    state.counters["cells"] = double(cells.size());
}
BENCHMARK(BM_PlotImgViewScreen)->Arg(1)->Arg(0)->ArgName("previews")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareScreen(benchmark::State& state) {
    Grid grid(true);
    const StyleSnapshot style = StyleSnapshot::Take(QStringLiteral("app.folderView.panel"));
    KavioFileView measure;
    measure.SetImgSize(kImgSize);
    measure.MinWidth();
    measure.Width = grid.cellW;
    measure.Height = grid.cellH;
    for (auto _ : state) {
        QPainter g(&grid.target);
        g.setRenderHint(QPainter::SmoothPixmapTransform, true);
        g.setFont(style.textFont);
        for (size_t i = 0; i < grid.files.size(); ++i) {
            const int64_t x = int64_t(i % size_t(grid.cols)) * grid.cellW;
            const int64_t y = int64_t(i / size_t(grid.cols)) * grid.cellH;
            const QString name = grid.files[i]->DisplayName();
            const KavioFileView::Areas a = measure.GetAreas(style.textFont, name);
            const Picture picture = grid.files[i]->Preview(false, true, 1.0);
            g.drawImage(QRectF(double(x + a.ix + 1), double(y + a.iy + 1), kImgSize, kImgSize), picture->Image());
            GraphicsUtil::DrawStringLine(g, name, int(x + a.tx), int(y + a.ty + 12), int(a.tw), 1);
        }
    }
}
BENCHMARK(BM_BareScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return kavio::bench::RunBenchmarks(argc, argv);
}
