// Workers asking previews of shared file objects while the main thread
// changes and drops their caches, as preview loaders and folder reloads do.
#include "model/KavioFile.h"

#include "../ModelTestUtil.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "tasks/AppQuitLocker.h"

#include <QtCore/QCoreApplication>
#include <thread>

using namespace kavio;

namespace {

class ConcurrentPreview : public test::ModelFixture {};

} // namespace

TEST_F(ConcurrentPreview, WorkersAndTheMainThreadShareFileObjects) {
    KavioFolderMng::SetLoadPreviewWithGCDMinSize(0); // every file through the pool
    constexpr int kFiles = 12, kWorkers = 6, kRounds = 4;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    std::vector<KavioFileRef> files;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = Path(QStringLiteral("f%1.jpg").arg(i));
        files.push_back(KavioFile::New(test::WriteImage(path, test::Filled(320, 240, colours[i % 3]), "JPEG")));
        files.back()->FileView()->SetImgSize(64 + 16 * (i % 3));
    }
    // One file is not a picture: its workers fall back to the icon, which the
    // main thread draws for them.
    files.push_back(KavioFile::New(test::WriteText(Path("notes.txt"), "text")));

    std::atomic<int> wrong{0}, made{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            for (int round = 0; round < kRounds; ++round) {
                for (size_t i = 0; i < files.size(); ++i) {
                    const KavioFileRef& f = files[(i + size_t(w)) % files.size()];
                    const Picture p = f->Preview(true, true, 1.0 + (w % 2));
                    if (!p) {
                        ++wrong;
                        continue;
                    }
                    ++made;
                    // Read what every view reads of a shared preview.
                    (void)p->Image().pixel(p->Width() / 2, p->Height() / 2);
                    (void)f->IsPreviewLoaded(64, 64, true);
                    (void)f->IsSelected();
                    (void)f->Exists();
                }
            }
        });
    }
    std::thread finisher([&] {
        for (auto& t : workers) t.join();
        stop = true;
    });
    // Meanwhile the main thread draws, selects, drops and checks for changes.
    int turn = 0;
    while (!stop) {
        const KavioFileRef& f = files[size_t(turn) % files.size()];
        switch (turn % 5) {
        case 0: f->ReleasePreview(); break;
        case 1: f->SetSelect(turn % 2 == 0); break;
        case 2: f->Update(); break;
        case 3: (void)f->Preview(false, true, 1.0); break;
        case 4: f->ReleaseImg(); f->FileView()->SetImgSize(64); break;
        }
        ++turn;
        QCoreApplication::processEvents(); // the icons the workers asked for
        MainThreadCallbackExecutor::ProcessPending();
    }
    finisher.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(made.load(), kWorkers * kRounds * int(files.size()));
    EXPECT_EQ(AppQuitLocker::Count(), 0);
    EXPECT_EQ(KavioGCDMng::PendingThreadEntries(), 0u);

    // Afterwards every picture shows its own file.
    for (int i = 0; i < kFiles; ++i) {
        const Picture p = files[size_t(i)]->Preview(true, false, 1.0);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(test::NearWithAlpha(p->Image().pixelColor(p->Width() / 2, p->Height() / 2), colours[i % 3])) << i;
    }
}
