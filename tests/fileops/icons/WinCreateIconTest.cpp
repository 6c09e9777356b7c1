/*
 * Drives the icon dialog through its real widgets and compares the controls, the maker's settings
 * and the rendered preview. The sliders count tenths of a percent and write straight into the
 * attached maker, which is the shared default one if none is given. For that reason the fixture
 * resets the shared maker around each test. Thumbnails arrive from workers, so a test that looks
 * at the finished preview lets events run through Settled first. Tests of the modal call queue
 * their clicks and keys before opening the dialog.
 */
#include "fileops/icons/WinCreateIcon.h"

#include "IconFixture.h"
#include "fileops/PaintCanvas.h"
#include "messages/MC.h"
#include "support/MainThreadFsCalls.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>

using namespace kavio;
using namespace kavio::test;

namespace {

// Fully opaque, so a preview pixel showing the picture equals it exactly.
constexpr QRgb kPicture = 0xff2080c0;

class WinCreateIconTest : public IconFixture {
protected:
    void SetUp() override {
        IconFixture::SetUp();
        // Edits in the dialog stay in the shared maker even after a cancel; without this the
        // defaults checked below would depend on which tests ran before.
        IconMaker::SetDefaultMaker(nullptr);
        win.SetThumbnailSource(Source());
    }
    void TearDown() override {
        IconMaker::SetDefaultMaker(nullptr);
        IconFixture::TearDown();
    }
    std::vector<KavioFileRef> Pictures(int n) {
        std::vector<KavioFileRef> out;
        for (int i = 0; i < n; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i);
            pictures[name] = Solid(800, 600, kPicture);
            out.push_back(File(name));
        }
        return out;
    }
    // The preview once the thumbnails it asks for came from their workers
    // (at most 5 s).
    static QImage Settled(WinCreateIcon& w) {
        // The first rendering asks for the thumbnails. Each time loading ends the preview is drawn
        // again, and since that drawing may ask for more, the loop tests Loading once more. When
        // the time runs out the last image is returned, so the test fails on a pixel and does not
        // hang.
        const QDeadlineTimer deadline(5000);
        QImage shot = w.RenderPreview();
        while (w.Thumbnails().Loading() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (!w.Thumbnails().Loading()) shot = w.RenderPreview();
        }
        return shot;
    }

    WinCreateIcon win;
};

TEST_F(WinCreateIconTest, FirstOpeningShowsTheDefaults) {
    ASSERT_TRUE(win.Fill(Pictures(3), nullptr));
    EXPECT_EQ(win.Maker(), IconMaker::DefaultMaker());
    EXPECT_EQ(win.SlCounerRound()->value(), 0);
    // The default border of 2.5 % is shown as 25 tenths.
    EXPECT_EQ(win.SlFrameBorder()->value(), 25);
    EXPECT_EQ(win.SlShadow()->value(), 0);
    // Entry 1 fills the area and stands for ShouldCover being true; entry 0 draws the whole
    // picture.
    EXPECT_EQ(win.PMImgDrawMethod()->currentIndex(), 1);
    EXPECT_EQ(win.PMImgDrawMethod()->currentText(), MC::FillArea());
    EXPECT_EQ(win.PMImgDrawMethod()->itemText(0), MC::DrawWholeImg());
    EXPECT_EQ(win.LbPreviewIndex()->text(), QStringLiteral("1/3"));
    EXPECT_EQ(win.windowTitle(), MC::Act_CreateIcon());
    // In tenths, the limits are 50 % for the corners, 5 % for the frame and 10 % for the shadow.
    EXPECT_EQ(win.SlCounerRound()->maximum(), 500);
    EXPECT_EQ(win.SlFrameBorder()->maximum(), 50);
    EXPECT_EQ(win.SlShadow()->maximum(), 100);
}

TEST_F(WinCreateIconTest, EmptyListAnswersNothingWithoutShowing) {
    EXPECT_FALSE(win.Fill({}, nullptr));
    // No timer is queued to close a dialog here, so the call has to return by itself.
    EXPECT_EQ(win.ShowWithParentAndFiles(nullptr, {}, nullptr), nullptr);
    EXPECT_FALSE(win.isVisible());
}

// Filling sets the controls before the maker is attached: values finer than
// a slider step stay as they were.
TEST_F(WinCreateIconTest, FillingWritesNothingBack) {
    auto maker = std::make_shared<IconMaker>();
    maker->CornerRoundPercent = 3.75;
    maker->FrameBorderPercent = 1.26;
    maker->ShadowSizePercent = 4.44;
    maker->ShouldCover = false;
    ASSERT_TRUE(win.Fill(Pictures(1), maker));
    // Finer values are cut, not rounded: 3.75 is 37.5 tenths and shows as 37, and 1.26 shows as
    // 12. Writing these back would turn the settings into 3.7 and 1.2.
    EXPECT_EQ(win.SlCounerRound()->value(), 37);
    EXPECT_EQ(win.SlFrameBorder()->value(), 12);
    EXPECT_EQ(win.SlShadow()->value(), 44);
    EXPECT_EQ(win.PMImgDrawMethod()->currentIndex(), 0);
    EXPECT_EQ(maker->CornerRoundPercent.load(), 3.75);
    EXPECT_EQ(maker->FrameBorderPercent.load(), 1.26);
    EXPECT_EQ(maker->ShadowSizePercent.load(), 4.44);
    EXPECT_FALSE(maker->ShouldCover.load());
    // The shared maker was not touched either.
    EXPECT_EQ(IconMaker::DefaultMaker()->FrameBorderPercent.load(), 2.5);

    // After filling, a change to a control does reach the maker.
    win.PMImgDrawMethod()->setCurrentIndex(1);
    EXPECT_TRUE(maker->ShouldCover.load());
}

// Every slider position is written as a tenth and shown again at the same
// position on the next opening.
TEST_F(WinCreateIconTest, EverySliderValueRoundTrips) {
    const auto files = Pictures(1);
    auto maker = std::make_shared<IconMaker>();
    ASSERT_TRUE(win.Fill(files, maker));
    // Pairs a slider's getter with the setting it writes, as member pointers, so that one loop
    // serves all three and works on any window or maker.
    struct Row {
        QSlider* (WinCreateIcon::*slider)() const;
        std::atomic<double> IconMaker::*setting;
    };
    const Row rows[] = {{&WinCreateIcon::SlCounerRound, &IconMaker::CornerRoundPercent},
                        {&WinCreateIcon::SlFrameBorder, &IconMaker::FrameBorderPercent},
                        {&WinCreateIcon::SlShadow, &IconMaker::ShadowSizePercent}};
    for (const Row& row : rows) {
        QSlider* slider = (win.*row.slider)();
        // Most tenths are not exact in binary, so one that comes back slightly too small could
        // show a step lower. Trying every position finds such a value.
        for (int v = 0; v <= slider->maximum(); ++v) {
            slider->setValue(v);
            ASSERT_EQ(((*maker).*row.setting).load(), v / 10.0);
            // A new window has nothing but the maker to take its position from.
            WinCreateIcon next;
            next.SetThumbnailSource(Source());
            ASSERT_TRUE(next.Fill(files, maker));
            ASSERT_EQ((next.*row.slider)()->value(), v) << v;
        }
    }
}

TEST_F(WinCreateIconTest, PagingIsClampedAtBothEnds) {
    const auto files = Pictures(5);
    ASSERT_TRUE(win.Fill(files, nullptr));
    // Already at the first file, so the click leaves the index at 0 and does not wrap round to the
    // last.
    win.BBPrev()->click();
    EXPECT_EQ(win.PreviewIndex(), 0);
    EXPECT_EQ(win.LbPreviewIndex()->text(), QStringLiteral("1/5"));
    win.BBNext()->click();
    EXPECT_EQ(win.LbPreviewIndex()->text(), QStringLiteral("2/5"));
    EXPECT_EQ(win.GetPreviewEF(), files[1]);
    // Ten clicks from index 1 run well past the end; the index stops at 4, the last of five.
    for (int i = 0; i < 10; ++i) win.BBNext()->click();
    EXPECT_EQ(win.PreviewIndex(), 4);
    EXPECT_EQ(win.LbPreviewIndex()->text(), QStringLiteral("5/5"));
    EXPECT_EQ(win.GetPreviewEF(), files[4]);
    win.BBPrev()->click();
    EXPECT_EQ(win.LbPreviewIndex()->text(), QStringLiteral("4/5"));
}

TEST_F(WinCreateIconTest, CancelAnswersNothingButKeepsTheEdits) {
    const auto files = Pictures(2);
    // The dialog call returns only after the dialog is closed, so the input is queued beforehand
    // and delivered by the dialog's own event loop.
    QTimer::singleShot(0, &win, [this] {
        win.SlShadow()->setValue(42);
        win.PushButton4()->click();
    });
    EXPECT_EQ(win.ShowWithParentAndFiles(nullptr, files, nullptr), nullptr);
    EXPECT_FALSE(win.isVisible());
    // The answer is null, yet 42 tenths were written while the slider moved and are not taken
    // back.
    EXPECT_EQ(IconMaker::DefaultMaker()->ShadowSizePercent.load(), 4.2);

    WinCreateIcon again;
    again.SetThumbnailSource(Source());
    QTimer::singleShot(0, &again, [&again] { QTest::keyClick(&again, Qt::Key_Return); });
    // Return accepts and answers the maker in use; Escape and closing the window, tried below on
    // the same dialog, both answer null.
    EXPECT_EQ(again.ShowWithParentAndFiles(nullptr, files, nullptr), IconMaker::DefaultMaker());
    EXPECT_EQ(again.SlShadow()->value(), 42);

    QTimer::singleShot(0, &again, [&again] { QTest::keyClick(&again, Qt::Key_Escape); });
    EXPECT_EQ(again.ShowWithParentAndFiles(nullptr, files, nullptr), nullptr);
    QTimer::singleShot(0, &again, [&again] { again.close(); });
    EXPECT_EQ(again.ShowWithParentAndFiles(nullptr, files, nullptr), nullptr);
}

TEST_F(WinCreateIconTest, PreviewShowsTheIconAtHalfSizeInAnOutline) {
    ASSERT_TRUE(win.Fill(Pictures(1), nullptr));
    const QImage shot = Settled(win);
    // Half of an icon with side 512.
    ASSERT_EQ(shot.size(), QSize(256, 256));
    EXPECT_EQ(shot.pixel(128, 128), kPicture);
    // The outline covers the outermost pixels, so it is looked for at x = 0 and x = 255.
    EXPECT_EQ(shot.pixel(0, 128), 0xff808080u);
    EXPECT_EQ(shot.pixel(255, 40), 0xff808080u);
    // At half size the 12.8 pixel border is 6.4 wide, so x = 3 is inside the white frame and past
    // the outline.
    EXPECT_EQ(shot.pixel(3, 128), 0xffffffffu); // the frame
}

// Every slider step draws a new icon; the thumbnails stay those fetched for
// the file until another file is previewed.
TEST_F(WinCreateIconTest, ThumbnailsAreKeptForThePreviewedFile) {
    ASSERT_TRUE(win.Fill(Pictures(2), nullptr));
    Settled(win);
    const int first = asked;
    EXPECT_GE(first, 1);
    // Both sliders change the size of the picture area, up to 10 % of shadow and 20 % of corner,
    // and still no thumbnail may be fetched again.
    for (int v = 0; v <= 100; v += 5) {
        win.SlShadow()->setValue(v);
        win.SlCounerRound()->setValue(v * 2);
        Settled(win);
    }
    // The drawing method changes the area's shape too, and must make do with the same thumbnails.
    win.PMImgDrawMethod()->setCurrentIndex(0);
    Settled(win);
    EXPECT_EQ(asked, first);
    win.BBNext()->click();
    Settled(win);
    // Another file is previewed now, so its own thumbnails have to be fetched.
    EXPECT_GT(asked, first);
}

// No picture: the file's own icon 64 x 64 in the middle, and the message in
// grey centred with its baseline at 212.
TEST_F(WinCreateIconTest, FileWithoutPictureShowsItsIconAndTheMessage) {
    ASSERT_TRUE(win.Fill({File(QStringLiteral("notes.txt"))}, nullptr));
    const QImage shot = Settled(win);
    // Optional: with the variable set, the preview is saved to the path it holds, for looking at.
    if (qEnvironmentVariableIsSet("KAVIO_SHOT")) shot.save(qEnvironmentVariable("KAVIO_SHOT"));
    // True if a pixel of row y from x0 up to, but not including, x1 is not fully transparent.
    auto rowHasInk = [&](int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            if (qAlpha(shot.pixel(x, y)) > 0) return true;
        return false;
    };
    // Nothing outside the icon's square above the text, and no outline.
    for (int y = 0; y < 96; ++y) ASSERT_FALSE(rowHasInk(y, 0, 256)) << y;
    // A 64 pixel icon centred in 256 covers 96 to 159 in both directions, so beside it these rows
    // must be empty.
    for (int y = 96; y < 160; ++y) ASSERT_FALSE(rowHasInk(y, 0, 96) || rowHasInk(y, 160, 256)) << y;
    for (int y = 161; y < 190; ++y) ASSERT_FALSE(rowHasInk(y, 0, 256)) << y;
    // Text rows end at the baseline (no descenders in the message).
    EXPECT_TRUE(rowHasInk(211, 0, 256));
    // Row 212, on the baseline itself, is left unchecked between the last row that must have ink
    // and the first that must not.
    for (int y = 213; y < 256; ++y) ASSERT_FALSE(rowHasInk(y, 0, 256)) << y;
    // Grey and centred.
    int left = 256, right = -1;
    for (int y = 195; y <= 212; ++y)
        for (int x = 0; x < 256; ++x)
            if (qAlpha(shot.pixel(x, y)) > 0) {
                // The smoothed edges of the letters are partly transparent and have other values,
                // so only opaque pixels are held to the exact grey.
                if (qAlpha(shot.pixel(x, y)) == 255) {
                    EXPECT_EQ(shot.pixel(x, y), 0xff808080u);
                }
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The starting values 256 and -1 remain if no ink was found, and then this fails.
    ASSERT_LT(left, right);
    // With equal margins the first and last column add up to 255, for example 60 and 195. A sum
    // off by 4 means a shift of two pixels.
    EXPECT_LE(std::abs((left + right) - 255), 4);
}

// The dialog shows at once: the picture is decoded on a worker (its disk may
// not answer), the preview says "Loading..." meanwhile, then shows the icon.
TEST_F(WinCreateIconTest, ThePictureIsDecodedOffTheMainThread) {
    if (!FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const FolderItem png = root.Child(QStringLiteral("real.png"));
    ASSERT_TRUE(Solid(80, 60, kPicture).save(png.NativePath(), "PNG"));
    const KavioFileRef file = KavioFile::New(png);
    // This window gets no source from the test, so it has to read the PNG itself.
    WinCreateIcon real; // the file's own thumbnails
    ASSERT_TRUE(real.Fill({file}, nullptr));
    QImage shot;
    // Collects the file-system calls the main thread makes during the first rendering, the moment
    // at which the picture is asked for.
    const std::vector<FsCall> calls = MainThreadFsCalls([&] { shot = real.RenderPreview(); });
    if (qEnvironmentVariableIsSet("KAVIO_SHOT")) shot.save(qEnvironmentVariable("KAVIO_SHOT"));
    // rfind with position 0 answers 0 only for a path that begins with the test folder. Calls to
    // other places are allowed; touching the folder of the picture is not.
    for (const FsCall& call : calls)
        EXPECT_NE(call.path.rfind(root.NativePath().toStdString(), 0), 0u) << Describe({call});
    EXPECT_TRUE(real.Thumbnails().Loading());
    EXPECT_NE(shot.pixel(128, 128), kPicture);
    // Counts opaque grey pixels in a band of rows around the middle, where the loading text
    // stands; more than ten are taken as text.
    int grey = 0;
    for (int x = 0; x < 256; ++x)
        for (int y = 110; y < 135; ++y) grey += qAlpha(shot.pixel(x, y)) == 255 && shot.pixel(x, y) == 0xff808080u;
    EXPECT_GT(grey, 10) << "the loading text";
    // Once events have run, the worker's picture takes the place of the text.
    EXPECT_EQ(Settled(real).pixel(128, 128), kPicture);
}

TEST_F(WinCreateIconTest, WithoutMakerNothingIsDrawnOrWritten) {
    // Never filled, so it has neither a maker nor files; moving its controls must not fall back on
    // the shared maker.
    WinCreateIcon bare;
    bare.SlShadow()->setValue(30);
    bare.PMImgDrawMethod()->setCurrentIndex(0);
    EXPECT_EQ(IconMaker::DefaultMaker()->ShadowSizePercent.load(), 0);
    EXPECT_TRUE(IconMaker::DefaultMaker()->ShouldCover.load());
    const QImage shot = bare.RenderPreview();
    // Fully transparent: no icon, no message and no outline in the middle.
    EXPECT_EQ(shot.pixel(128, 128), 0u);
    EXPECT_EQ(bare.LbPreviewIndex()->text(), QStringLiteral("0/0"));
}

} // namespace
