// A large picture opened in a picture window is decoded once, on a worker:
// the window answers meanwhile (its refresh and its menus never wait for the
// read), then shows the picture at the zoom that fits from the zoomed copy
// made from that one decode, the picture's pixels those of a plain read.
#include "picture/viewer/ViewerFixture.h"

#include "core/threads/BackgroundThread.h"
#include "folderview/panels/SideFilePreview.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "model/previews/KavioGCDMng.h"
#include "platform/imaging/DecodeWatch.h"
#include "platform/imaging/SharedDecode.h"
#include "messages/MC.h"
#include "support/DecodeLog.h"
#include "support/SlowMount.h"
#include "tasks/TaskMng.h"

#include <QtCore/QFile>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

#include <QtTest/QTest>

#include <atomic>
#include <cmath>

namespace kavio::viewer_test {
namespace {

// Colours that change across the picture, so a wrong place or scale shows.
QImage Gradients(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient across(0, 0, w, 0), down(0, 0, 0, h);
    across.setColorAt(0, Qt::red);
    across.setColorAt(1, Qt::blue);
    down.setColorAt(0, QColor(0, 255, 0, 0));
    down.setColorAt(1, QColor(0, 255, 0, 200));
    p.fillRect(image.rect(), across);
    p.fillRect(image.rect(), down);
    return image;
}

// The mean difference of the colour components of two pictures of one size.
double MeanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c)
            sum += std::abs(qRed(p[c]) - qRed(q[c])) + std::abs(qGreen(p[c]) - qGreen(q[c])) +
                   std::abs(qBlue(p[c]) - qBlue(q[c]));
    }
    return sum / (3.0 * x.width() * x.height());
}

class BackgroundReadTest : public ViewerFixture {
protected:
    KavioFileRef Written(const QString& name, const char* format, QSize size) {
        const QString path = dir.filePath(name);
        QImageWriter writer(path, format);
        EXPECT_TRUE(writer.write(Gradients(size.width(), size.height())));
        return KavioFile::New(FolderItem(path));
    }
    static PictureViewerStatusRef Tab(const VifRef& vif) { return vif->Status()->GetStatus(); }
    static bool ShowsPicture(const VifRef& vif) {
        const EditablePictureRef img = Tab(vif)->Img();
        return img && Window(vif)->MView()->Image() == img->Picture(false);
    }
    static QByteArray PathOf(const KavioFileRef& file) { return file->GetFolderItem().PathBytes(); }
};

TEST_F(BackgroundReadTest, ALargePictureIsDecodedOnceOnAWorkerWhileTheWindowAnswers) {
    const struct {
        const char* name;
        const char* format;
        QSize size;
    } cases[] = {{"photo.jpg", "jpeg", {3000, 2000}}, {"shot.png", "png", {2600, 1800}}};
    for (const auto& c : cases) {
        const KavioFileRef file = Written(QString::fromLatin1(c.name), c.format, c.size);
        test::DecodeLog log(true); // the worker's decode waits until let go
        const VifRef vif = PictureViewerInterface::New(file);
        WinPictureViewer* window = Window(vif);
        MivoImgViewEdit* view = window->MView();
        const double fit = std::min(double(view->width()) / c.size.width(), double(view->height()) / c.size.height());

        // Back on the main thread before anything was decoded: the window
        // refreshes and enables its menus without waiting for the read.
        EXPECT_TRUE(Tab(vif)->IsReading()) << c.name;
        EXPECT_FALSE(view->Image()) << c.name << ": nothing to show yet";
        vif->Redraw(true);
        try {
            window->Event_EnableMenuItems();
        } catch (const std::exception&) {
            // Items missing from a menu bar not built here; the picture's
            // facts were read before.
        }
        EXPECT_FALSE(Tab(vif)->Img()) << c.name << ": the main thread waited for the read";
        // The worker learns the picture's size from its header first: the
        // window then shows the zoom the picture is to have.
        ASSERT_TRUE(test::WaitUntil([&] { return Tab(vif)->ReadingSize() == c.size; })) << c.name;
        const QString zoomShown = window->LbScale()->text();
        EXPECT_NE(zoomShown, QStringLiteral("0%")) << c.name;
        EXPECT_TRUE(log.WaitHeld()) << c.name;
        log.Release();

        ASSERT_TRUE(test::WaitUntil([&] { return ShowsPicture(vif); }, 20000)) << c.name;
        EXPECT_EQ(log.Count(PathOf(file)), 1) << c.name << ": decoded once";
        EXPECT_EQ(log.OnMainThread(PathOf(file)), 0) << c.name << ": never on the main thread";
        // The picture is what a plain read gives, at the zoom that fits,
        // drawn from the copy made with it: the size the view makes, and
        // what it would show from a copy of its own.
        const Picture read = PictureViewerMng::OpenPicture(file->GetFolderItem());
        EXPECT_EQ(view->Image()->Image(), read->Image()) << c.name;
        EXPECT_NEAR(Tab(vif)->Scale, fit, 1e-9) << c.name;
        EXPECT_EQ(window->LbScale()->text(), zoomShown) << c.name << ": the zoom the picture was to have";
        ASSERT_TRUE(view->ResizedImage()) << c.name;
        const QSize copySize = MivoImgView::CopySize(c.size, fit, view->BackingScaleFactor());
        EXPECT_EQ(view->ResizedImage()->Image().size(), copySize) << c.name;
        const QImage own = read->Image().scaled(copySize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(MeanDifference(view->ResizedImage()->Image(), own), 2.0) << c.name;
        vif->Close(false);
    }
}

TEST_F(BackgroundReadTest, ASmallPictureIsReadOnTheWorkerTooAndAZoomSetIsKept) {
    // Under a megapixel too: nothing read on the main thread, not even the
    // header; the window says the picture is coming meanwhile.
    test::DecodeLog log;
    const KavioFileRef file = Written(QStringLiteral("small.jpg"), "jpeg", {1000, 800});
    const VifRef small = PictureViewerInterface::New(file);
    EXPECT_TRUE(Tab(small)->IsReading());
    EXPECT_TRUE(Tab(small)->ReadingSize().isEmpty()) << "the size is the worker's to learn";
    EXPECT_EQ(Window(small)->Notice(), MC::Loading_r());
    ASSERT_TRUE(test::WaitUntil([&] { return ShowsPicture(small); }, 20000));
    EXPECT_EQ(log.OnMainThread(PathOf(file)), 0);
    EXPECT_EQ(Tab(small)->HeaderSize(), QSize(1000, 800));
    EXPECT_TRUE(Window(small)->Notice().isEmpty());
    // A zoom already set while a large picture is read: the picture comes at
    // that zoom (the view makes its own copy).
    const KavioFileRef big = Written(QStringLiteral("big.png"), "png", {3000, 2000});
    const VifRef vif = PictureViewerInterface::New(nullptr);
    Tab(vif)->File = big;
    Tab(vif)->Scale = 0.5;
    vif->Redraw(true);
    EXPECT_TRUE(Tab(vif)->IsReading());
    ASSERT_TRUE(test::WaitUntil([&] { return ShowsPicture(vif); }, 20000));
    EXPECT_DOUBLE_EQ(Window(vif)->MView()->ResizeScale(), 0.5);
    ASSERT_TRUE(Window(vif)->MView()->ResizedImage());
    EXPECT_EQ(Window(vif)->MView()->ResizedImage()->Image().size(), QSize(1500, 1000));
}

// A picture on a disk whose reads do not answer: the window opens and
// redraws without asking the disk (the picture's size is the worker's to
// learn), says the picture is coming, and shows it once the disk answers.
TEST_F(BackgroundReadTest, APictureOnADiskThatDoesNotAnswerHoldsNoRedraw) {
    test::SlowMount disk(test::SlowMount::Hang::Reads);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    ASSERT_TRUE(Gradients(640, 480).save(disk.Source() + "/p.png", "PNG"));
    const KavioFileRef file = KavioFile::New(FolderItem(disk.FilePath("p.png")));
    disk.Hang();
    test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
    const VifRef vif = PictureViewerInterface::New(file);
    vif->Redraw(true);
    const QSize header = Tab(vif)->HeaderSize();
    EXPECT_TRUE(watchdog.Returned()) << "the window waited for the disk";
    EXPECT_TRUE(header.isEmpty());
    EXPECT_TRUE(Tab(vif)->IsReading());
    EXPECT_EQ(Window(vif)->Notice(), MC::Loading_r());

    disk.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return ShowsPicture(vif); }, 20000));
    EXPECT_EQ(Tab(vif)->HeaderSize(), QSize(640, 480));
    EXPECT_TRUE(Window(vif)->Notice().isEmpty());
    vif->Close(false);
}

// A tab left while its picture comes back (switched back to, then away
// again at once) is not released meanwhile: the release would wait for that
// read, on a disk that may not answer. The picture shows once it is read.
TEST_F(BackgroundReadTest, LeavingATabWhosePictureComesBackWaitsForNoRead) {
    const KavioFileRef file = Written(QStringLiteral("photo.png"), "png", {640, 480});
    const VifRef vif = PictureViewerInterface::New(file);
    UntilRead(vif);
    const PictureViewerStatusRef first = Tab(vif);
    vif->OpenTab(Written(QStringLiteral("local.png"), "png", {40, 30}));
    UntilRead(vif);
    {
        test::DecodeLog log(true);
        vif->Status()->StatusTable()->ChangeStack(0);
        vif->Redraw();
        EXPECT_TRUE(first->IsReading());
        ASSERT_TRUE(log.WaitHeld()) << "the picture comes back on the worker";
        vif->Status()->StatusTable()->ChangeStack(1);
        vif->Redraw();
        EXPECT_TRUE(log.Held()) << "the window waited for the read";
        EXPECT_EQ(log.OnMainThread(PathOf(file)), 0);
    }
    vif->Status()->StatusTable()->ChangeStack(0);
    vif->Redraw();
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            vif->Redraw();
            return ShowsPicture(vif);
        },
        20000));
    vif->Close(false);
}

TEST_F(BackgroundReadTest, ATabClosedWhileItsPictureIsReadGoesQuietly) {
    const KavioFileRef file = Written(QStringLiteral("photo.jpg"), "jpeg", {3000, 2000});
    std::weak_ptr<PictureViewerStatus> tab;
    {
        test::DecodeLog log(true);
        const VifRef vif = PictureViewerInterface::New(file);
        tab = Tab(vif);
        ASSERT_TRUE(log.WaitHeld());
        ASSERT_FALSE(ShowsPicture(vif));
        vif->Close(false);
    }
    // The read ends on the worker; its report comes back here, where the
    // tab's status is let go.
    EXPECT_TRUE(test::WaitUntil([&] { return tab.expired(); }, 20000));
}

// A tab's first thumbnail: a preview the thumbnail cache holds, else one
// made in the background; never a decode on the main thread.
TEST_F(BackgroundReadTest, ATabsPreviewIsNeverDecodedOnTheMainThread) {
    const KavioFileRef file = Written(QStringLiteral("other.png"), "png", {2000, 1500});
    test::DecodeLog log;
    const auto tab = std::make_shared<PictureViewerStatus>();
    tab->File = file;
    const Picture first = tab->GetThumbnail();
    ASSERT_TRUE(first);
    EXPECT_EQ(log.OnMainThread(PathOf(file)), 0);
    // The preview takes the first picture's place once it came.
    ASSERT_TRUE(test::WaitUntil([&] { return tab->GetThumbnail() != first; }, 20000));
    const QImage preview = tab->GetThumbnail()->Image();
    EXPECT_EQ(preview.size(), QSize(256, 256));
    EXPECT_EQ(preview.pixelColor(128, 128).alpha(), 255) << "the picture drawn in its middle";
    EXPECT_EQ(log.OnMainThread(PathOf(file)), 0);
    // A second status on the same file gets it from the cache, which the
    // service's worker looks in (the main thread asks the file nothing).
    const auto again = std::make_shared<PictureViewerStatus>();
    again->File = KavioFile::New(file->GetFolderItem());
    ASSERT_TRUE(again->GetThumbnail());
    EXPECT_TRUE(test::WaitUntil([&] { return again->GetThumbnail()->Image() == preview; }, 20000));
    EXPECT_EQ(log.OnMainThread(PathOf(file)), 0);
}

// The picture the user asked for is decoded at the main thread's level: on
// a machine that other programs keep busy, a read below it took six times as
// long as the same read at the main thread's level.
TEST_F(BackgroundReadTest, ThePictureAskedForIsDecodedAtTheMainThreadsLevel) {
    const KavioFileRef file = Written(QStringLiteral("asked.png"), "png", {2600, 1800});
    const QByteArray path = PathOf(file);
    std::atomic<int> nice{-100};
    imaging::SetDecodeWatcher([&](const QByteArray& decoded) {
        if (decoded == path) nice = NiceOfThread();
    });
    const VifRef vif = PictureViewerInterface::New(file);
    ASSERT_TRUE(Tab(vif)->IsReading());
    ASSERT_TRUE(test::WaitUntil([&] { return ShowsPicture(vif); }, 20000));
    imaging::SetDecodeWatcher({});
    EXPECT_EQ(nice.load(), MainThreadNice());
    vif->Close(false);
}

// A double-click opens the picture and selects it: the side preview's
// thumbnail of it waits for the window's one decode and is made from its
// copy; the file is decoded once, and the side preview shows it, whether the
// copy came from the decode's rows (JPEG, PNG) or from the read picture.
TEST_F(BackgroundReadTest, AnOpenedPictureIsDecodedOnceForItsWindowAndTheSidePreview) {
    const struct {
        const char* name;
        const char* format;
    } cases[] = {{"side.jpg", "jpeg"}, {"side.png", "png"}, {"side.tif", "tiff"}, {"side.bmp", "bmp"}};
    KavioGCDMng::InitKavioGCDMng(); // as the program's start-up does: thumbnails go through it
    for (const auto& c : cases) {
        const KavioFileRef file = Written(QString::fromLatin1(c.name), c.format, {3000, 2000});
        test::DecodeLog log(true); // decodes off the main thread wait until let go
        SideFilePreview preview;
        const auto manager = TaskMng::Create(1, 5);
        preview.SetTaskManager(manager);
        preview.resize(120, 160);
        preview.SetFile(KavioFile::New(file->GetFolderItem()));
        const TaskRef rendering = preview.LastTask();
        ASSERT_TRUE(rendering) << c.name;
        const VifRef vif = PictureViewerInterface::New(file);
        ASSERT_TRUE(log.WaitHeld()) << c.name;
        // The side preview's rendering starts 0.2 s after the selection and
        // asks for its thumbnail while the window's decode is held.
        QTest::qWait(600);
        EXPECT_FALSE(rendering->IsFinished()) << c.name << ": the thumbnail waits for the window's read";
        log.Release();
        ASSERT_TRUE(test::WaitUntil([&] { return ShowsPicture(vif); }, 20000)) << c.name;
        ASSERT_TRUE(test::WaitUntil([&] { return rendering->IsFinished(); }, 20000)) << c.name;
        QTest::qWait(50); // the rendered picture's hand-over
        EXPECT_EQ(log.Count(PathOf(file)), 1) << c.name << ": one decode for the window and the side preview";
        // The picture's middle in the middle of the side preview.
        const QColor middle = preview.CurrentImg()->Image().pixelColor(60, 80);
        const QColor expected = Gradients(3000, 2000).pixelColor(1500, 1000);
        EXPECT_NEAR(middle.red(), expected.red(), 12) << c.name;
        EXPECT_NEAR(middle.green(), expected.green(), 12) << c.name;
        EXPECT_NEAR(middle.blue(), expected.blue(), 12) << c.name;
        vif->Close(false);
    }
}

// A slower double-click: the first click selects the file, the side
// preview's rendering starts its own decode 0.2 s later, and only then does
// the second click open the window. The preview's decode stops as the
// window announces its read, and the preview is made from the read's copy:
// the file is decoded through once.
TEST_F(BackgroundReadTest, ASidePreviewBegunBeforeTheWindowsReadGivesWayToIt) {
    const struct {
        const char* name;
        const char* format;
    } cases[] = {{"slow.jpg", "jpeg"}, {"slow.png", "png"}};
    KavioGCDMng::InitKavioGCDMng();
    for (const auto& c : cases) {
        const KavioFileRef file = Written(QString::fromLatin1(c.name), c.format, {3000, 2000});
        const QByteArray path = PathOf(file);
        test::DecodeLog log(true); // decodes off the main thread wait at their start until let go
        SideFilePreview preview;
        const auto manager = TaskMng::Create(1, 5);
        preview.SetTaskManager(manager);
        preview.resize(120, 160);
        preview.SetFile(KavioFile::New(file->GetFolderItem()));
        const TaskRef rendering = preview.LastTask();
        ASSERT_TRUE(rendering) << c.name;
        // The preview's timer has fired and its decode has begun.
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.Held(); }, 10000)) << c.name;
        ASSERT_EQ(log.Count(path), 1) << c.name;
        const int announced = imaging::SharedDecode::AnnouncedSoFar();
        const VifRef vif = PictureViewerInterface::New(file);
        // The window's reader announces its read before it decodes.
        ASSERT_TRUE(test::WaitUntil([&] { return imaging::SharedDecode::AnnouncedSoFar() > announced; })) << c.name;
        log.Release();
        ASSERT_TRUE(test::WaitUntil([&] { return ShowsPicture(vif); }, 20000)) << c.name;
        ASSERT_TRUE(test::WaitUntil([&] { return rendering->IsFinished(); }, 20000)) << c.name;
        QTest::qWait(50); // the rendered picture's hand-over
        EXPECT_EQ(log.Stopped(path), 1) << c.name << ": the preview's own decode ran on beside the window's";
        EXPECT_EQ(log.Count(path) - log.Stopped(path), 1) << c.name << ": decoded through once";
        const QColor middle = preview.CurrentImg()->Image().pixelColor(60, 80);
        const QColor expected = Gradients(3000, 2000).pixelColor(1500, 1000);
        EXPECT_NEAR(middle.red(), expected.red(), 12) << c.name;
        EXPECT_NEAR(middle.green(), expected.green(), 12) << c.name;
        EXPECT_NEAR(middle.blue(), expected.blue(), 12) << c.name;
        vif->Close(false);
    }
}

} // namespace
} // namespace kavio::viewer_test
