// An edit's worker reads the editable view's picture and selection while the
// main thread replaces them: every read is a whole value the main thread
// stored, never a torn one.
#include "folderview/panels/single/MivoImgViewEdit.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace kavio::test {
namespace {

TEST(ImgViewEditThreadsTest, WorkerReadsWholePicturesAndSelections) {
    MivoImgViewEdit view;
    view.resize(100, 100);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, reads{0};
    std::thread worker([&] {
        while (!done.load()) {
            const Coordinates::sRect r = view.GetSelectionRect();
            if (r.x != r.y || r.x != r.w || r.x != r.h) ++torn;
            if (const Picture p = view.GetImage(); p && p->Width() != p->Height()) ++torn;
            ++reads;
        }
    });
    while (reads.load() == 0) std::this_thread::yield();
    for (int64_t i = 1; i <= 2000; ++i) {
        view.SelectRect({i, i, i, i});
        QImage image(int(i % 7 + 1), int(i % 7 + 1), QImage::Format_ARGB32_Premultiplied);
        view.SetImage(PictureObject::FromImage(image));
        if (i % 3 == 0) view.SelectNone();
    }
    done = true;
    worker.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(reads.load(), 0);
}

} // namespace
} // namespace kavio::test
