// The single-picture panel: its answers to the window, showing the item at
// FirstNum (placeholder, loader, fit), reloading only what changed, and the
// buttons' visibility.
#include "SinglePanelFixture.h"

#include "picture/edit/TOpenImage.h"
#include "support/DevLogCapture.h"
#include "support/MainThreadFsCalls.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace kavio::test {
namespace {

using singlePanelTestSRect = Coordinates::sRect;
using SinglePanelTestId = KavioSingleViewPanel::ButtonId;

class SinglePanelTest : public SinglePanelFixture {
protected:
    std::vector<bool> Visible() {
        panel->SetButtonVisible();
        std::vector<bool> v;
        for (int id = 0; id < KavioSingleViewPanel::kButtonCount; ++id) v.push_back(panel->ButtonOf(SinglePanelTestId(id))->Visible);
        return v;
    }
};

TEST_F(SinglePanelTest, AnswersTheWindowAsOneItemPanel) {
    EXPECT_EQ(panel->Count(), 4);
    EXPECT_EQ(panel->CrFolder(), folder);
    EXPECT_EQ(panel->GetXCount(), 1);
    EXPECT_EQ(panel->GetYCount(), 1);
    EXPECT_EQ(panel->GetImgSize(), 0);
    panel->SetFirstNum(3);
    EXPECT_EQ(panel->ViewRange(), (Coordinates::sRange{3, 1}));
    EXPECT_EQ(panel->ViewObject(), panel.get());
    EXPECT_EQ(panel->GetPreview(), nullptr);
    EXPECT_EQ(panel->ViewerSelfInterface(), viewer);

    // Without a folder: a new empty one each time, not kept.
    KavioSingleViewPanel bare;
    const KavioFolderRef a = bare.CrFolder();
    EXPECT_EQ(a->Count(), 0);
    EXPECT_NE(bare.CrFolder(), a);
    EXPECT_EQ(bare.Count(), 0);
}

// Buttons: Copy, Open, Open in Edit Window, Back to List, previous, next.
TEST_F(SinglePanelTest, NoItemAtFirstNumShowsAnEmptyViewAndNoLoader) {
    for (const int64_t n : {int64_t(0), int64_t(5), int64_t(-1)}) {
        SCOPED_TRACE(n);
        ShowItem(1);
        ASSERT_NE(panel->TLoader(), nullptr);
        const TaskRef running = panel->TLoader();
        ShowItem(n);
        EXPECT_EQ(panel->Image(), nullptr);
        EXPECT_EQ(panel->LastF(), nullptr);
        EXPECT_EQ(panel->TLoader(), nullptr);
        EXPECT_TRUE(running->IsCanceled());
        EXPECT_EQ(Visible(), (std::vector<bool>{false, false, false, true, n > 1, n < 4}));
    }
}

// What each item shows of the buttons, and the placeholder of a folder
// staying when its loader gives no picture.
TEST_F(SinglePanelTest, ButtonsFollowTheItemTheSelectionAndThePlace) {
    struct Case {
        int64_t n;
        std::vector<bool> visible;
    };
    const Case cases[] = {
        {kBig, {false, false, true, true, false, true}},
        {kSmall, {false, false, true, true, true, true}},
        {kSub, {false, true, false, true, true, true}},
        {kText, {false, false, false, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        ShowItem(c.n);
        EXPECT_EQ(Visible(), c.visible);
    }
    // A folder: the loader gives no picture and the placeholder stays.
    ShowItem(kSub);
    const Picture placeholder = panel->Image();
    ASSERT_NE(placeholder, nullptr);
    RunLoader(viewer->posted.size() - 1);
    EXPECT_TRUE(panel->TLoader()->HasError());
    EXPECT_EQ(panel->Image(), placeholder);

    ShowItem(kBig);
    RunLoader(viewer->posted.size() - 1);
    panel->SelectRect({1, 1, 5, 5});
    EXPECT_TRUE(Visible()[KavioSingleViewPanel::kCopy]);
    panel->SelectRect({1, 1, 5, 0});
    EXPECT_FALSE(Visible()[KavioSingleViewPanel::kCopy]);
}

// A changed item shows its cell at 70 % of the panel, queued loader; then the
// full picture, fitted and never enlarged, the selection cleared.
TEST_F(SinglePanelTest, PlaceholderThenTheLoadedPictureFitted) {
    ShowItem(kBig);
    ASSERT_NE(panel->Image(), nullptr);
    EXPECT_EQ(panel->Image()->Image().size(), QSize(350, 280));
    EXPECT_EQ(KavioFileView::Of(*files[0])->ImgSize(), 200);
    ASSERT_EQ(viewer->posted.size(), 1u);
    EXPECT_EQ(panel->TLoader(), viewer->posted[0]);
    auto* open = dynamic_cast<TOpenImage*>(viewer->posted[0].get());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->ParamF().NativePath(), Path("pics/big.png"));
    // The placeholder fits unscaled; its cell shows the item's preview.
    EXPECT_DOUBLE_EQ(panel->ResizeScale(), 1.0);
    bool green = false;
    const QImage& ph = panel->Image()->Image();
    for (int y = 0; y < ph.height() && !green; y += 2)
        for (int x = 0; x < ph.width() && !green; x += 2) green = QColor(ph.pixel(x, y)) == kPreviewGreen;
    EXPECT_TRUE(green);

    panel->SelectRect({5, 5, 10, 10});
    RunLoader(0);
    EXPECT_EQ(panel->Image()->Image().size(), QSize(1000, 800));
    EXPECT_DOUBLE_EQ(panel->ResizeScale(), 0.5);
    EXPECT_EQ(panel->Selection(), singlePanelTestSRect{});
    EXPECT_EQ(panel->Image()->Image().pixel(300, 200), qRgb(300 % 256, 200, 40));

    // A small picture at 100 %, centred.
    ShowItem(kSmall);
    RunLoader(1);
    EXPECT_EQ(panel->Image()->Image().size(), QSize(100, 80));
    EXPECT_DOUBLE_EQ(panel->ResizeScale(), 1.0);
    const QImage shot = Grab();
    EXPECT_EQ(shot.pixel(200, 160), qRgb(0, 0, 40));
    EXPECT_EQ(shot.pixel(299, 239), qRgb(99, 79, 40));
}

// Redrawing the same unchanged item keeps picture, loader, selection and the
// user's zoom, also through the repaints the view's own mouse handling asks
// for; only a new size of the panel fits the picture again.
TEST_F(SinglePanelTest, UnchangedItemIsNotReloadedAndKeepsTheUsersZoom) {
    ShowItem(kBig);
    RunLoader(0);
    const Picture picture = panel->Image();
    panel->SetResizeScale(2.0);
    panel->SelectRect({10, 10, 40, 40});
    panel->Redraw();
    EXPECT_EQ(viewer->posted.size(), 1u);
    EXPECT_EQ(panel->Image(), picture);
    EXPECT_DOUBLE_EQ(panel->ResizeScale(), 2.0);
    EXPECT_EQ(panel->Selection(), (singlePanelTestSRect{10, 10, 40, 40}));

    // A new selection made with the mouse: its repaints refit nothing.
    Press({100, 300});
    Drag({200, 350});
    Release({200, 350});
    EXPECT_DOUBLE_EQ(panel->ResizeScale(), 2.0);
    EXPECT_GT(panel->Selection().w, 0);
    EXPECT_EQ(viewer->posted.size(), 1u);

    panel->resize(400, 400);
    panel->Redraw();
    EXPECT_DOUBLE_EQ(panel->ResizeScale(), 0.4);
    EXPECT_EQ(viewer->posted.size(), 1u);

    // SetFolder forgets the item: the same item is shown anew.
    panel->SetFolder(folder);
    panel->Redraw();
    EXPECT_EQ(viewer->posted.size(), 2u);
}

// A file rewritten within the same second, keeping its length, is shown
// anew once the folder's change watch has seen it (the panel asks the disk
// nothing): the modification time counts to the nanosecond.
TEST_F(SinglePanelTest, RewrittenFileIsReloaded) {
    const QByteArray path = QFile::encodeName(Path("pics/big.png"));
    struct stat before {};
    ASSERT_EQ(::stat(path.constData(), &before), 0);
    ShowItem(kBig);
    RunLoader(0);
    ASSERT_EQ(panel->Image()->Image().size(), QSize(1000, 800));

    timespec times[2] = {before.st_atim, before.st_mtim};
    times[1].tv_nsec = (times[1].tv_nsec + 500'000'000) % 1'000'000'000;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    panel->Redraw();
    EXPECT_EQ(viewer->posted.size(), 1u) << "not seen yet";
    EXPECT_TRUE(files[0]->Update());
    panel->Redraw();
    ASSERT_EQ(viewer->posted.size(), 2u);
    EXPECT_EQ(panel->Image()->Image().size(), QSize(350, 280)) << "the placeholder again";

    // A file gone since counts as unchanged: nothing is loaded.
    ASSERT_TRUE(QFile::remove(Path("pics/big.png")));
    EXPECT_TRUE(files[0]->Update());
    panel->Redraw();
    EXPECT_EQ(viewer->posted.size(), 2u);
}

// Showing an item and painting its buttons run at every key and paint: they
// ask the item's disk nothing on the main thread (the loader's worker reads
// the picture), and show what was last seen of it all the same.
TEST_F(SinglePanelTest, ShowingAndPaintingAskTheItemsDiskNothing) {
    if (!FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const std::string root = QFileInfo(Path("pics")).canonicalFilePath().toStdString();
    for (const int64_t n : {kBig, kSub, kText, kBig}) {
        SCOPED_TRACE(n);
        const std::vector<FsCall> calls = MainThreadFsCalls([&] {
            ShowItem(n);
            panel->Redraw();
            Grab();
        });
        for (const FsCall& call : calls) EXPECT_NE(call.path.rfind(root, 0), 0u) << Describe({call});
    }
    ASSERT_FALSE(viewer->posted.empty());
    auto* open = dynamic_cast<TOpenImage*>(viewer->posted.back().get());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->ParamF().NativePath(), Path("pics/big.png"));
    ShowItem(kSub);
    EXPECT_TRUE(Visible()[KavioSingleViewPanel::kOpen]) << "a folder as last seen";
}

// Two quick redraws: the first loader is cancelled and its late callback
// changes nothing; only the second picture is shown.
TEST_F(SinglePanelTest, OnlyTheCurrentLoaderCounts) {
    ShowItem(kBig);
    ShowItem(kSmall);
    ASSERT_EQ(viewer->posted.size(), 2u);
    EXPECT_TRUE(viewer->posted[0]->IsCanceled());
    const Picture placeholder = panel->Image();
    RunLoader(0);
    EXPECT_EQ(panel->Image(), placeholder);
    RunLoader(1);
    EXPECT_EQ(panel->Image()->Image().size(), QSize(100, 80));
}

// The loader holds the panel weakly: a panel destroyed before its loader
// ends is not kept alive and not called.
TEST_F(SinglePanelTest, LoaderOutlivingThePanelFindsItGone) {
    ShowItem(kBig);
    const TaskRef loader = panel->TLoader();
    panel.reset();
    EXPECT_FALSE(loader->IsCanceled());
    loader->Run();
    Deliver();
    EXPECT_TRUE(loader->IsFinished());
}

TEST_F(SinglePanelTest, WithoutControllerThePlaceholderShowsAndNothingIsRead) {
    DevLogCapture log;
    panel->SetViewerSelfInterface(nullptr);
    ShowItem(kBig);
    EXPECT_EQ(panel->Image()->Image().size(), QSize(350, 280));
    EXPECT_EQ(panel->TLoader(), nullptr);
    EXPECT_TRUE(log.WaitFor(QStringLiteral("KavioSingleViewPanel|No controller: the picture of big.png is not read")));
}

} // namespace
} // namespace kavio::test
