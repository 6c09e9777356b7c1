// deps: kavio_folderview_panels
// The thumbnail grid: an offscreen 1600 x 1000 panel at icon size 80 over a
// loaded folder of 100,000 files (and of 1,000), every preview ready:
//   (a) SetFolder to the first full paint,
//   (b) a full repaint after scrolling one row,
//   (c) RequestRedrawAtNum and the repaint it asks for (shown panel, events
//       processed);
// next to a bare QPainter loop drawing the same previews and names into the
// same cells, and QListView in icon mode scrolled by one row as a peer.
// Goals: (b) within 1.5 x the bare loop and under 8 ms, the same within 10 %
// at 1,000 items; (a) under 50 ms; (c) under 1 ms.
#include "BenchMain.h"
#include "BenchSupport.h"
#include "core/geometry/GraphicsUtil.h"
#include "folderview/panels/KavioFileView.h"
#include "folderview/panels/grid/KavioFileViewPanel.h"
#include "model/KavioFolder.h"
#include "runtime/Picture.h"
#include "style/StyleSnapshot.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <map>
#include <utility>
#include <vector>
#include <memory>
#include <unistd.h>

namespace {

using namespace kavio;

constexpr int kW = 1600, kH = 1000, kImgSize = 80;
// The previews' colour.
const QColor kPreviewColour(40, 120, 200);

// A file whose preview a loader has made already.
class ReadyFile : public KavioFile {
public:
    ReadyFile(const FolderItem& item, const FileStat& facts, Picture preview)
        : KavioFile(item, facts), preview_(std::move(preview)) {}
    using KavioFile::IsPreviewLoaded;
    using KavioFile::Preview;
    Picture Preview(bool, bool, double) override { return preview_; }
    // What the cells draw: the preview as last made, never asked for anew.
    Picture LastKnownPreview() const override { return preview_; }
    bool IsPreviewLoaded() const override { return true; }
    bool IsPreviewLoaded(int w, int h, bool) const override {
        return preview_->Width() >= w && preview_->Height() >= h;
    }

private:
    Picture preview_;
};

// A folder of `count` files on disk, their objects with previews ready.
// Fresh makes new objects on the same files (facts read once, up front), as
// a folder freshly listed: no item has its cell view yet.
struct Folder {
    explicit Folder(int count) {
        QImage photo(160, 120, QImage::Format_ARGB32_Premultiplied);
        photo.fill(kPreviewColour);
        preview = PictureObject::FromImage(photo);
        dirPath = dir.filePath(QStringLiteral("pics"));
        QDir().mkpath(dirPath);
        for (int i = 1; i <= count; ++i) {
            const QString path = dirPath + QStringLiteral("/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
            const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0) ::close(fd);
            const FolderItem item(path);
            listing.emplace_back(item, item.Stat(StatLinks::Follow));
        }
        folder = Fresh();
    }
    KavioFolderRef Fresh() const {
        KavioFolder::Contents contents;
        contents.reserve(listing.size());
        for (const auto& [item, facts] : listing) contents.push_back(KavioFile::Make<ReadyFile>(item, facts, preview));
        const KavioFolderRef made = KavioFolder::New(FolderItem(dirPath), nullptr, true);
        made->SetContents(std::move(contents), false);
        return made;
    }
    QTemporaryDir dir;
    QString dirPath;
    Picture preview;
    std::vector<std::pair<FolderItem, FileStat>> listing;
    KavioFolderRef folder;
};

Folder& FolderOf(int count) {
    static std::map<int, std::unique_ptr<Folder>> folders;
    auto& slot = folders[count];
    if (!slot) slot = std::make_unique<Folder>(count);
    return *slot;
}

std::unique_ptr<KavioFileViewPanel> MakePanel() {
    auto panel = std::make_unique<KavioFileViewPanel>();
    panel->resize(kW, kH);
    panel->ChangeSize(kImgSize);
    return panel;
}

QImage Target() {
    QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// (a): a folder freshly listed, shown and painted. The folder shown before
// is kept alive until the next round, so its destruction is not counted.
void BM_GridSetFolderToFirstPaint(benchmark::State& state) {
    Folder& folder = FolderOf(int(state.range(0)));
    auto panel = MakePanel();
    QImage target = Target();
    KavioFolderRef previous, next;
    for (auto _ : state) {
        state.PauseTiming();
        previous = next;
        next = folder.Fresh();
        state.ResumeTiming();
        panel->SetFolder(next);
        panel->render(&target);
    }
    if (!bench::ShowsColour(target, kPreviewColour)) state.SkipWithError("the grid drew no preview");
    panel->SetFolder(nullptr);
}
BENCHMARK(BM_GridSetFolderToFirstPaint)->Arg(100000)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Parts of (a): making the cell views of a freshly listed folder, and
// releasing the pictures of a folder's items.
void BM_MakeCellViews(benchmark::State& state) {
    Folder& folder = FolderOf(int(state.range(0)));
    KavioFolderRef made;
    for (auto _ : state) {
        state.PauseTiming();
        made = folder.Fresh();
        const KavioFolder::ContentsRef items = made->Items();
        state.ResumeTiming();
        for (const KavioFileRef& file : *items) file->FileView()->SetImgSize(kImgSize);
    }
}
BENCHMARK(BM_MakeCellViews)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReleaseAllPictures(benchmark::State& state) {
    Folder& folder = FolderOf(int(state.range(0)));
    for (auto _ : state) folder.folder->ReleaseImg(1, folder.folder->Count());
}
BENCHMARK(BM_ReleaseAllPictures)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same folder shown again: its cells exist.
void BM_GridSetSameFolderAgain(benchmark::State& state) {
    Folder& folder = FolderOf(int(state.range(0)));
    auto panel = MakePanel();
    QImage target = Target();
    for (auto _ : state) {
        panel->SetFolder(folder.folder);
        panel->render(&target);
    }
}
BENCHMARK(BM_GridSetSameFolderAgain)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GridRepaintAfterScrollingARow(benchmark::State& state) {
    Folder& folder = FolderOf(int(state.range(0)));
    auto panel = MakePanel();
    panel->SetFolder(folder.folder);
    QImage target = Target();
    const int64_t columns = panel->GetXCount();
    const int64_t count = panel->Count();
    int64_t first = 1;
    for (auto _ : state) {
        first += columns;
        if (first + columns * 12 > count) first = 1;
        panel->SetFirstNum(first);
        panel->render(&target);
    }
    if (!bench::ShowsColour(target, kPreviewColour)) state.SkipWithError("the grid drew no preview");
    state.counters["cells"] = double(panel->Layout(!panel->HeadLineText().isEmpty()).Cells());
}
BENCHMARK(BM_GridRepaintAfterScrollingARow)->Arg(100000)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GridRedrawAtNum(benchmark::State& state) {
    Folder& folder = FolderOf(100000);
    auto panel = MakePanel();
    panel->SetFolder(folder.folder);
    panel->SetFirstNum(1);
    panel->show();
    QCoreApplication::processEvents();
    int64_t n = 0;
    for (auto _ : state) {
        n = n % 60 + 1;
        panel->RequestRedrawAtNum(n);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_GridRedrawAtNum)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same cells drawn by hand: the preview fitted into the icon square and
// the name centred under it.
void BM_BareLoop(benchmark::State& state) {
    Folder& folder = FolderOf(int(state.range(0)));
    auto panel = MakePanel();
    panel->SetFolder(folder.folder);
    const GridLayout layout = panel->Layout(true);
    const StyleSnapshot style = StyleSnapshot::Take(QStringLiteral("app.folderView.panel"));
    QImage target = Target();
    const int64_t count = folder.folder->Count();
    int64_t first = 1;
    for (auto _ : state) {
        first += layout.Columns();
        if (first + layout.Columns() * 12 > count) first = 1;
        QPainter g(&target);
        g.fillRect(QRect(0, 0, kW, kH), QColor(0xEE, 0xEE, 0xEE));
        g.setRenderHint(QPainter::SmoothPixmapTransform, true);
        g.setFont(style.textFont);
        for (int64_t k = 0; k < layout.Cells() && first + k <= count; ++k) {
            const Coordinates::sRect cell = layout.CellAt(k);
            const KavioFileRef file = folder.folder->GetContentsAtNum(int(first + k));
            const Picture picture = file->Preview(false, true, 1.0);
            const QString name = file->DisplayName();
            const double x = double(cell.x + (cell.w - kImgSize) / 2);
            g.drawImage(QRectF(x, double(cell.y + 4), kImgSize, kImgSize * 0.75), picture->Image());
            GraphicsUtil::DrawStringLine(g, name, int(cell.x + 2), int(cell.y + kImgSize + 18), int(cell.w - 4), 1);
        }
    }
}
BENCHMARK(BM_BareLoop)->Arg(100000)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// QListView in icon mode over the same names with the same picture, scrolled
// by one row and painted.
void BM_QListViewScrollARow(benchmark::State& state) {
    const int count = int(state.range(0));
    QImage photo(160, 120, QImage::Format_ARGB32_Premultiplied);
    photo.fill(QColor(40, 120, 200));
    const QIcon icon(QPixmap::fromImage(photo));
    QStandardItemModel model;
    for (int i = 1; i <= count; ++i)
        model.appendRow(new QStandardItem(icon, QStringLiteral("IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0'))));
    QListView view;
    view.setViewMode(QListView::IconMode);
    view.setUniformItemSizes(true);
    view.setIconSize(QSize(kImgSize, kImgSize));
    view.setGridSize(QSize(kImgSize + 14, kImgSize + 25));
    view.setModel(&model);
    view.resize(kW, kH);
    QImage target = Target();
    view.render(&target);
    QScrollBar* bar = view.verticalScrollBar();
    for (auto _ : state) {
        int next = bar->value() + kImgSize + 25;
        if (next > bar->maximum()) next = 0;
        bar->setValue(next);
        view.render(&target);
    }
}
BENCHMARK(BM_QListViewScrollARow)->Arg(100000)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    KavioFileView::RegisterFactory();
    return kavio::bench::RunBenchmarks(argc, argv);
}
