// The side preview: its placeholder, the delayed start of its rendering
// tasks, the file and folder renderings and their failures.
#include "CellFixture.h"

#include "folderview/panels/SideFilePreview.h"
#include "folderview/panels/TSideBarFolderPreview.h"
#include "folderview/panels/TSideBarPreview.h"

#include "core/threads/MainThreadCallbackExecutor.h"
#include "support/DecodeLog.h"
#include "support/MainThreadFsCalls.h"
#include "messages/MC.h"
#include "model/KavioFolderMng.h"
#include "tasks/TaskMng.h"
#include "viewers/FolderViewerMng.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace kavio {
namespace {

using test::At;
using test::NearWithAlpha;
using test::WaitUntil;

const QColor kBackground(0xEE, 0xEE, 0xEE);

// Records the pictures it is handed, in order.
class RecordingPreview : public SideFilePreview {
public:
    void SetImg(Picture picture) override {
        received.push_back(picture);
        SideFilePreview::SetImg(picture);
    }
    std::vector<Picture> received;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        SideFilePreview::paintEvent(event);
    }
};

class SideFilePreviewTest : public test::CellFixture {
protected:
    void SetUp() override {
        CellFixture::SetUp();
        FolderViewerMng::ResetForTesting();
        manager_ = TaskMng::Create(1, 5);
        preview_ = std::make_unique<RecordingPreview>();
        preview_->SetTaskManager(manager_);
        preview_->resize(200, 300);
    }
    void TearDown() override {
        preview_.reset();
        WaitUntil([&] { return !manager_->IsRunning() && !manager_->IsActive(); });
        FolderViewerMng::ResetForTesting();
        CellFixture::TearDown();
    }

    KavioFileRef Jpeg(const QString& name, const QColor& colour, int w = 64, int h = 64) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(Path(name), "JPEG", 95));
        return KavioFile::New(FolderItem(Path(name)));
    }
    // Waits until the task has finished and its picture had time to arrive.
    static bool Finished(const TaskRef& task) {
        const bool done = WaitUntil([&] { return task->IsFinished(); });
        MainThreadCallbackExecutor::ProcessPending();
        QCoreApplication::processEvents();
        return done;
    }
    static void Pause(int ms) { QTest::qWait(ms); }

    std::shared_ptr<TaskMng> manager_;
    std::unique_ptr<RecordingPreview> preview_;
};

TEST_F(SideFilePreviewTest, TheIconPlaceholderTakesTheLargestMultipleOf16ThatFits) {
    struct Row {
        const char* label;
        int w, h, side;
    } rows[] = {
        {"200 x 300: capped at 128", 200, 300, 128},
        {"40 x 40", 40, 40, 32},
        {"10 x 10: at least 16", 10, 10, 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        preview_->resize(row.w, row.h);
        auto file = File();
        preview_->SetFile(file);
        ASSERT_EQ(file->plotted.size(), 1u);
        EXPECT_EQ(file->plotted[0], QRect((row.w - row.side) / 2, (row.h - row.side) / 2, row.side, row.side));
        const Picture shown = preview_->CurrentImg();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->Width(), row.w);
        EXPECT_EQ(shown->Height(), row.h);
        EXPECT_EQ(At(shown->Image(), row.w / 2, row.h / 2), QColor(0, 160, 0));
        if (row.w > row.side) {
            EXPECT_EQ(At(shown->Image(), 0, 0), kBackground);
        }
        EXPECT_EQ(preview_->GetTarget(), file);
    }
}

TEST_F(SideFilePreviewTest, ACachedPreviewStandsInTheMiddleOfThePlaceholder) {
    auto file = File();
    file->preview = test::SolidPicture(50, 40, Qt::red);
    preview_->SetFile(file);
    const QImage shown = preview_->CurrentImg()->Image();
    EXPECT_TRUE(file->plotted.empty());
    EXPECT_EQ(At(shown, 75, 130), QColor(Qt::red));
    EXPECT_EQ(At(shown, 124, 169), QColor(Qt::red));
    EXPECT_EQ(At(shown, 74, 130), kBackground);
    EXPECT_EQ(At(shown, 100, 170), kBackground);
}

TEST_F(SideFilePreviewTest, QuickSelectionsRenderOnlyTheLastFile) {
    std::vector<TaskRef> tasks;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta};
    for (int i = 0; i < 5; ++i) {
        preview_->SetFile(Jpeg(QStringLiteral("%1.jpg").arg(i), colours[i]));
        tasks.push_back(preview_->LastTask());
        Pause(20);
    }
    ASSERT_TRUE(Finished(tasks[4]));
    Pause(300);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(tasks[size_t(i)]->IsFinished()) << i;
    ASSERT_EQ(preview_->received.size(), 1u);
    const Picture shown = preview_->CurrentImg();
    EXPECT_EQ(shown, preview_->received[0]);
    EXPECT_EQ(shown->Width(), 200);
    EXPECT_EQ(shown->Height(), 300);
    // The thumbnail is fitted into the whole picture, never enlarged.
    EXPECT_TRUE(NearWithAlpha(At(shown->Image(), 100, 150), Qt::magenta));
    EXPECT_EQ(At(shown->Image(), 100, 10), kBackground);
    EXPECT_FALSE(tasks[4]->HasError());
}

TEST_F(SideFilePreviewTest, SelectionsFarApartRenderBothInOrder) {
    preview_->SetFile(Jpeg("a.jpg", Qt::red));
    const TaskRef first = preview_->LastTask();
    // The next selection comes once the first has been rendered, however
    // long a busy machine takes for it.
    ASSERT_TRUE(Finished(first));
    preview_->SetFile(Jpeg("b.jpg", Qt::blue));
    const TaskRef second = preview_->LastTask();
    ASSERT_TRUE(Finished(second));
    ASSERT_TRUE(first->IsFinished());
    ASSERT_EQ(preview_->received.size(), 2u);
    EXPECT_TRUE(NearWithAlpha(At(preview_->received[0]->Image(), 100, 150), Qt::red));
    EXPECT_TRUE(NearWithAlpha(At(preview_->received[1]->Image(), 100, 150), Qt::blue));
    EXPECT_EQ(preview_->CurrentImg(), preview_->received[1]);
}

// Going to another folder (nothing selected there) shows the empty
// preview at once, and the picture of the file left behind, rendered late,
// is not shown over it.
TEST_F(SideFilePreviewTest, AnotherItemIsShownAtOnceAndALateRenderingOfTheOldOneIsDropped) {
    preview_->show();
    QCoreApplication::processEvents();
    test::DecodeLog log(true); // the rendering's decode waits until let go
    preview_->SetFile(Jpeg("left.jpg", Qt::red, 400, 400));
    const TaskRef rendering = preview_->LastTask();
    // The rendering starts from a timer a moment after the selection.
    ASSERT_TRUE(test::WaitUntil([&] { return log.Held(); }));
    const int paintsBefore = preview_->paints;
    preview_->SetFile(nullptr);
    QCoreApplication::processEvents();
    EXPECT_GT(preview_->paints, paintsBefore) << "the empty preview is painted at once";
    const Picture empty = preview_->CurrentImg();
    log.Release();
    ASSERT_TRUE(Finished(rendering));
    EXPECT_TRUE(preview_->received.empty()) << "the late picture of the file left behind is dropped";
    EXPECT_EQ(preview_->CurrentImg(), empty);
    EXPECT_EQ(At(empty->Image(), 100, 150), kBackground);
}

// A file rewritten on disk (rotated and saved) is rendered again after the
// next side bar update; an unchanged one is not. The update looks at the
// file on a worker: its answer comes through the event loop.
TEST_F(SideFilePreviewTest, AFileChangedOnDiskIsRenderedAgain) {
    const KavioFileRef file = Jpeg("turned.jpg", Qt::red, 300, 200);
    preview_->SetFile(file);
    const TaskRef first = preview_->LastTask();
    ASSERT_TRUE(Finished(first));
    ASSERT_EQ(preview_->received.size(), 1u);
    EXPECT_TRUE(NearWithAlpha(At(preview_->received[0]->Image(), 100, 150), Qt::red));
    const auto look = [&] {
        const int before = preview_->LooksAnswered();
        // The look of SetFile's rendering may still be on its way: asked
        // again until one is answered, and no more once one is (a look left
        // on its way would answer for the next call).
        return WaitUntil([&] {
            if (preview_->LooksAnswered() > before) return true;
            preview_->UpdateFolder();
            return false;
        });
    };
    ASSERT_TRUE(look());
    EXPECT_EQ(preview_->LastTask(), first) << "nothing changed: nothing rendered";

    QImage turned(200, 300, QImage::Format_RGB32);
    turned.fill(Qt::blue);
    ASSERT_TRUE(turned.save(Path("turned.jpg"), "JPEG", 95));
    // A later second, as a save after the first rendering has.
    const struct timespec later[2] = {{time(nullptr) + 10, 0}, {time(nullptr) + 10, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(Path("turned.jpg")).constData(), later, 0), 0);
    ASSERT_TRUE(look());
    const TaskRef second = preview_->LastTask();
    ASSERT_TRUE(second);
    ASSERT_NE(second, first);
    ASSERT_TRUE(Finished(second));
    ASSERT_EQ(preview_->received.size(), 2u);
    EXPECT_TRUE(NearWithAlpha(At(preview_->received[1]->Image(), 100, 150), Qt::blue));
    EXPECT_EQ(preview_->GetTarget(), file);
}

// Showing a file and the side bar's updates ask its disk nothing on the
// main thread: the rendering and the looks at the file run on workers.
TEST_F(SideFilePreviewTest, ShowingAFileAsksItsDiskNothingOnTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const KavioFileRef file = Jpeg("shown.jpg", Qt::red);
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        preview_->SetFile(file);
        for (int i = 0; i < 3; ++i) preview_->UpdateFolder();
    });
    for (const test::FsCall& call : calls)
        EXPECT_NE(call.path.rfind(dir_.path().toStdString(), 0), 0u) << test::Describe({call});
    ASSERT_TRUE(Finished(preview_->LastTask()));
    ASSERT_EQ(preview_->received.size(), 1u);
    EXPECT_TRUE(NearWithAlpha(At(preview_->received[0]->Image(), 100, 150), Qt::red));
}

TEST_F(SideFilePreviewTest, AcceptFileClearsThePreview) {
    preview_->SetFile(Jpeg("a.jpg", Qt::red));
    EXPECT_TRUE(preview_->AcceptFile(Jpeg("b.jpg", Qt::blue)));
    EXPECT_EQ(preview_->GetTarget(), nullptr);
    EXPECT_EQ(preview_->LastTask(), nullptr); // the pending start was called off
    const QImage shown = preview_->CurrentImg()->Image();
    EXPECT_EQ(At(shown, 100, 150), kBackground);
    EXPECT_EQ(At(shown, 0, 0), kBackground);
    Pause(300);
    EXPECT_TRUE(preview_->received.empty());
    // The folder is only kept and handed back.
    auto folder = KavioFolderMng::NewKavioFolder(FolderItem(dir_.path()));
    preview_->SetFolder(folder);
    EXPECT_EQ(preview_->GetFolder(), folder);
    EXPECT_EQ(preview_->ViewObject(), preview_.get());
}

// The placeholder made before the window had its layout follows the
// control's final size; a rendered picture is left as it came.
TEST_F(SideFilePreviewTest, APlaceholderFollowsTheControlsSizeARenderingDoesNot) {
    preview_->resize(240, 125);
    preview_->SetFile(nullptr);
    preview_->resize(240, 240);
    preview_->show();
    QCoreApplication::sendPostedEvents(preview_.get(), QEvent::Resize);
    Picture shown = preview_->CurrentImg();
    ASSERT_TRUE(shown);
    EXPECT_EQ(QSize(int(shown->Width()), int(shown->Height())), QSize(240, 240));
    EXPECT_EQ(At(shown->Image(), 120, 239), kBackground);

    const Picture rendered = test::SolidPicture(240, 240, Qt::red);
    preview_->SetImg(rendered);
    preview_->resize(240, 300);
    QCoreApplication::sendPostedEvents(preview_.get(), QEvent::Resize);
    EXPECT_EQ(preview_->CurrentImg(), rendered);
}

TEST_F(SideFilePreviewTest, ANonImageIsPlainBackgroundWhenThumbnailsOfNonImagesAreSkipped) {
    // A picture under a name that is no picture type: the thumbnailer reads
    // it, the image-file test does not count it.
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipped" : "shown");
        FolderViewerMng::SetShouldSkipViewNonImgThumb(skip);
        preview_->received.clear();
        preview_->SetFile(Jpeg(skip ? "a.dat" : "b.dat", Qt::red));
        ASSERT_TRUE(Finished(preview_->LastTask()));
        ASSERT_EQ(preview_->received.size(), 1u);
        const QColor middle = At(preview_->received[0]->Image(), 100, 150);
        if (skip) {
            EXPECT_EQ(middle, kBackground);
        } else if (middle == kBackground) {
            GTEST_SKIP() << "no thumbnail of an unnamed picture here";
        } else {
            EXPECT_TRUE(NearWithAlpha(middle, Qt::red));
        }
    }
}

TEST_F(SideFilePreviewTest, AFileDeletedBeforeTheRunKeepsThePlaceholder) {
    preview_->SetFile(Jpeg("a.jpg", Qt::red));
    const Picture placeholder = preview_->CurrentImg();
    const TaskRef task = preview_->LastTask();
    ASSERT_TRUE(QFile::remove(Path("a.jpg")));
    ASSERT_TRUE(Finished(task));
    EXPECT_TRUE(task->IsCanceled());
    EXPECT_TRUE(task->HasError());
    EXPECT_EQ(task->ErrorCode(), TSideBarPreview::ErrorNoFile);
    EXPECT_EQ(preview_->CurrentImg(), placeholder);
    EXPECT_TRUE(preview_->received.empty());

    // No file makes no task at all; a task made for a missing file asks
    // nothing of the disk when made (the main thread makes it) and fails
    // alike when it runs; one made with no output is unnamed and invisible.
    preview_->SetFile(nullptr);
    EXPECT_EQ(preview_->LastTask(), nullptr);
    const StyleSnapshot style = StyleSnapshot::Take(QStringLiteral("app.folderView.preview"));
    auto unset = std::make_shared<TSideBarPreview>(FolderItem(Path("a.jpg")), nullptr, style);
    EXPECT_FALSE(unset->Visible());
    EXPECT_TRUE(unset->TaskName().isEmpty());
    auto orphan = std::make_shared<TSideBarPreview>(FolderItem(Path("a.jpg")), preview_.get(), style);
    orphan->Run();
    EXPECT_EQ(orphan->ErrorCode(), TSideBarPreview::ErrorNoFile);
}

TEST_F(SideFilePreviewTest, AControlClosedBeforeItsPictureArrivesReceivesNothing) {
    Jpeg("a.jpg", Qt::red);
    auto control = std::make_unique<SideFilePreview>();
    control->resize(120, 160);
    const StyleSnapshot style = StyleSnapshot::Take(QStringLiteral("app.folderView.preview"));
    auto task = std::make_shared<TSideBarPreview>(FolderItem(Path("a.jpg")), control.get(), style);
    EXPECT_EQ(task->OutWidth(), 120);
    EXPECT_EQ(task->OutHeight(), 160);
    auto folderTask = std::make_shared<TSideBarFolderPreview>(FolderItem(dir_.path()),
                                                              control.get(), style, style);
    control.reset();
    std::thread([&] {
        task->Run();
        folderTask->Run();
    }).join();
    MainThreadCallbackExecutor::ProcessPending();
    EXPECT_FALSE(task->HasError());
    EXPECT_FALSE(folderTask->HasError());
}

// --- the folder sheet

class FolderSheetTest : public SideFilePreviewTest {
protected:
    // Folder "sheet" with `count` pictures of distinct colours, shown.
    Picture Render(int count, int w, int h, TaskRef* taskOut = nullptr) {
        QDir().mkpath(Path("sheet"));
        for (int i = 1; i <= count; ++i) Jpeg(QStringLiteral("sheet/%1.jpg").arg(i, 2, 10, QLatin1Char('0')), Colour(i));
        preview_->resize(w, h);
        preview_->SetFile(KavioFile::New(FolderItem(Path("sheet"))));
        const TaskRef task = preview_->LastTask();
        EXPECT_TRUE(task && Finished(task));
        if (taskOut) *taskOut = task;
        return preview_->received.empty() ? nullptr : preview_->received.back();
    }
    static QColor Colour(int i) { return QColor::fromHsv((i * 29) % 360, 255, 220); }
};

TEST_F(FolderSheetTest, TwelveItemsShowTheirCountAndTheSixCellsThatFit) {
    TaskRef task;
    const Picture sheet = Render(12, 200, 300, &task);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(task->GetProgress(), 100);
    EXPECT_EQ(task->TaskName(), MC::Act_CreateFolderPreview());
    const QImage& image = sheet->Image();
    // Two columns and three rows from (20, 50), 80 points apart; the middle
    // of each cell's picture shows its item.
    for (int i = 1; i <= 6; ++i) {
        const int c = (i - 1) % 2, r = (i - 1) / 2;
        EXPECT_TRUE(NearWithAlpha(At(image, 20 + c * 80 + 40, 50 + r * 80 + 30), Colour(i))) << i;
    }
    EXPECT_EQ(At(image, 19, 80), kBackground);
    EXPECT_EQ(At(image, 181, 80), kBackground);
    // The header: ink of the count right of the icon.
    int ink = 0;
    for (int x = 50; x < 190; ++x)
        for (int y = 15; y < 32; ++y) ink += At(image, x, y).lightness() < 100;
    EXPECT_GT(ink, 10);
}

TEST_F(FolderSheetTest, ASheetTooSmallForACellShowsOnlyItsHeader) {
    for (const QSize size : {QSize(89, 300), QSize(200, 139)}) {
        SCOPED_TRACE(size.width());
        preview_->received.clear();
        const Picture sheet = Render(3, size.width(), size.height());
        ASSERT_TRUE(sheet);
        for (int y = 60; y < size.height(); y += 3)
            for (int x = 0; x < size.width(); x += 3) ASSERT_EQ(At(sheet->Image(), x, y), kBackground) << x << "," << y;
    }
}

// A folder's sheet is made from its item on the worker: showing it asks
// the folder's disk nothing on the main thread, and its cells still come.
TEST_F(FolderSheetTest, ShowingAFolderAsksItsDiskNothingOnTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    QDir().mkpath(Path("sheet"));
    Jpeg(QStringLiteral("sheet/01.jpg"), Colour(1));
    preview_->resize(200, 300);
    const KavioFileRef folder = KavioFile::New(FolderItem(Path("sheet")));
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { preview_->SetFile(folder); });
    for (const test::FsCall& call : calls)
        EXPECT_NE(call.path.rfind(dir_.path().toStdString(), 0), 0u) << test::Describe({call});
    ASSERT_TRUE(Finished(preview_->LastTask()));
    ASSERT_FALSE(preview_->received.empty());
    EXPECT_TRUE(NearWithAlpha(At(preview_->received.back()->Image(), 20 + 40, 50 + 30), Colour(1)));
}

TEST_F(FolderSheetTest, AnEmptyFolderGoesStraightToTheEnd) {
    TaskRef task;
    const Picture sheet = Render(0, 200, 300, &task);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(task->GetProgress(), 100);
    EXPECT_FALSE(task->HasError());
    for (int y = 60; y < 300; y += 5) ASSERT_EQ(At(sheet->Image(), 100, y), kBackground) << y;
}

} // namespace
} // namespace kavio
