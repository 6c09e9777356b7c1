// File cells marked changed by workers (as preview loaders and KavioFile do)
// while the main thread draws and renders them.
#include "folderview/panels/KavioFileView.h"

#include "model/ModelTestUtil.h"

#include <QtGui/QPainter>

#include <atomic>
#include <thread>
#include <vector>

namespace kavio {
namespace {

// The factory registered by the test is static state of KavioFileViewBase, so it is cleared here
// and does not reach the tests that run later.
class CellThreadsTest : public test::ModelFixture {
protected:
    void TearDown() override {
        KavioFileViewBase::SetFactory(nullptr);
        ModelFixture::TearDown();
    }
};

TEST_F(CellThreadsTest, WorkersMarkCellsChangedWhileTheMainThreadPaints) {
    KavioFileView::RegisterFactory();
    std::vector<KavioFileRef> files;
    for (int i = 0; i < 4; ++i) {
        const QString path = Path(QStringLiteral("%1.txt").arg(i));
        test::WriteAll(path);
        files.push_back(KavioFile::New(FolderItem(path)));
        KavioFileView::Of(*files.back())->SetImgSize(48);
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    // Nothing between starting the workers and joining them may return early, so no ASSERT belongs
    // there: destroying a joinable std::thread ends the program.
    for (int w = 0; w < 2; ++w) {
        workers.emplace_back([&, w] {
            for (int n = 0; !stop.load(); ++n) {
                // The offset w keeps the two workers on neighbouring cells: at n = 3 worker 0
                // takes file 3 and worker 1 wraps round to file 0.
                const KavioFileRef& file = files[size_t((n + w) % files.size())];
                file->FileView()->Update();
                if (n % 3 == 0) file->FileView()->ReleaseImg();
                // Among the multiples of five the parity alternates, so the selection flips: n = 0
                // selects, 5 deselects, 10 selects again.
                if (n % 5 == 0) file->SetSelect(n % 2 == 0);
                std::this_thread::yield();
            }
        });
    }
    QImage canvas(400, 200, QImage::Format_ARGB32_Premultiplied);
    int rendered = 0;
    for (int round = 0; round < 150; ++round) {
        QPainter g(&canvas);
        for (size_t i = 0; i < files.size(); ++i) {
            const KavioFileViewPtr cell = KavioFileView::Of(*files[i]);
            cell->PlotImgView(g, *files[i], int64_t(i) * 100, 0, 100, 60, false, 72);
            // Every call must yield a picture, even when a worker has just released the image or
            // marked the cell changed.
            if (cell->GetImgView(files[i], 100, 60, 1.0)) ++rendered;
        }
    }
    stop.store(true);
    for (std::thread& t : workers) t.join();
    EXPECT_EQ(rendered, 150 * 4);
    // Once the workers are done, a cell marked changed is rendered anew
    // exactly once.
    const KavioFileViewPtr cell = KavioFileView::Of(*files[0]);
    // This first call absorbs any change the workers left pending, so the next one can be expected
    // to return the same picture.
    const Picture before = cell->GetImgView(files[0], 100, 60, 1.0);
    EXPECT_EQ(cell->GetImgView(files[0], 100, 60, 1.0), before);
    files[0]->FileView()->Update();
    const Picture after = cell->GetImgView(files[0], 100, 60, 1.0);
    EXPECT_NE(after, before);
    EXPECT_EQ(cell->GetImgView(files[0], 100, 60, 1.0), after);
}

} // namespace
} // namespace kavio
