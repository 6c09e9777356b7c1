#include "widgets/balloon/BallonViewer.h"

#include "model/KavioFile.h"
#include "support/CallGate.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"
#include "widgets/balloon/ProgressWheel.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <vector>

using namespace kavio;
using Coordinates::sRect;

namespace {

const sRect kScreen{0, 0, 1600, 1000};

using test::Near;

// A w x h image of one colour, as the preview makers give them.
QImage Filled(int w, int h, QColor c) { return test::Filled(w, h, c, QImage::Format_ARGB32_Premultiplied); }

QImage Shot(QWidget& w) {
    return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// How far a shown pixel may stray from its picture's colour (scaling).
constexpr int kShownTolerance = 24;

// A preview maker that holds each load until the test lets it go (the
// gate's ReleaseOne and Open), and answers a picture in the colour the test
// set for the file.
class GatedMaker : public test::CallGate {
public:
    BallonViewer::PreviewMaker Fn() {
        return [this](const KavioFileRef& file, int size) {
            {
                std::lock_guard lock(mutex_);
                calls_.push_back(file->DisplayName());
                sizes_.push_back(size);
            }
            Enter();
            std::lock_guard lock(mutex_);
            return Filled(size, size, colours_.value(file->DisplayName(), Qt::gray));
        };
    }
    void SetColour(const QString& name, QColor c) {
        std::lock_guard lock(mutex_);
        colours_[name] = c;
    }
    // Waits (spinning the event loop) until n loads have entered the maker.
    bool WaitEntered(int n) {
        return test::WaitUntil([&] { return Entered() >= n; }, 5000);
    }
    std::vector<QString> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<int> Sizes() {
        std::lock_guard lock(mutex_);
        return sizes_;
    }

private:
    std::mutex mutex_;
    std::vector<QString> calls_;
    std::vector<int> sizes_;
    QHash<QString, QColor> colours_;
};

class BallonViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override {
        // Let the shared worker finish what the test queued.
        test::WaitUntil([] { return PreviewService::Shared().IsIdle(); }, 5000);
    }
    KavioFileRef MakeFile(const QString& name, QColor colour = Qt::red, QSize size = QSize(600, 400)) {
        const QString path = dir_.filePath(name);
        Filled(size.width(), size.height(), colour).save(path);
        return KavioFile::New(FolderItem(path));
    }
    KavioFileRef MakeFolder(const QString& name) {
        QDir(dir_.path()).mkpath(name);
        return KavioFile::New(FolderItem(dir_.filePath(name)));
    }
    test::ScopedXdgHome home_;
    QTemporaryDir dir_;
};

} // namespace

TEST_F(BallonViewerTest, WindowAndPreviewSize) {
    BallonViewer b(nullptr, SystemClock(), [](const sRect&) { return kScreen; });
    EXPECT_EQ(b.size(), QSize(284, 224));
    EXPECT_EQ(b.BackColor(), QColor(0xFA, 0xFA, 0xFA));
    EXPECT_EQ(b.PWWait()->geometry(), QRect(118, 88, 48, 48));
    EXPECT_FALSE(b.isVisible());
    // 0.95 of the body's shorter side: 272 x 224 beside, 284 x 212 above or below.
    EXPECT_EQ(b.PreviewSize(), 212);
    b.SetDirection(0);
    EXPECT_EQ(b.PreviewSize(), 201);
}

TEST_F(BallonViewerTest, PictureReplacesTheWheelCentredInTheBody) {
    GatedMaker maker;
    maker.SetColour(QStringLiteral("a.png"), Qt::red);
    BallonViewer b(nullptr, SystemClock(), [](const sRect&) { return kScreen; }, maker.Fn());
    const KavioFileRef file = MakeFile(QStringLiteral("a.png"));
    b.SetPoint(sRect{300, 300, 100, 20}, true);
    b.ShowPreview(file);

    // Shown at once, with the wheel turning while the load waits.
    EXPECT_TRUE(b.isVisible());
    EXPECT_TRUE(b.PWWait()->isVisible());
    EXPECT_TRUE(b.PWWait()->IsSpinning());
    EXPECT_TRUE(b.PreviewImg().isNull());
    EXPECT_EQ(b.PreviewTarget(), file);
    ASSERT_TRUE(maker.WaitEntered(1));
    EXPECT_EQ(maker.Sizes(), std::vector<int>{212});

    maker.Open();
    ASSERT_TRUE(test::WaitUntil([&] { return !b.PreviewImg().isNull(); }));
    ASSERT_TRUE(test::WaitUntil([&] { return !b.PWWait()->isVisible(); }));
    // 212 x 212 drawn at its own size in the middle of the 272 x 224 body
    // that starts 12 from the left: from (42, 6) to (254, 218).
    const QImage shot = Shot(b);
    EXPECT_EQ(shot.pixel(42, 6), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(253, 217), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(40, 112), qRgb(0xFA, 0xFA, 0xFA));
    EXPECT_EQ(shot.pixel(256, 112), qRgb(0xFA, 0xFA, 0xFA));
}

TEST_F(BallonViewerTest, PicturesShrinkToFitAndAreNeverEnlarged) {
    struct Case {
        QSize picture;
        QPoint inside, outside;
    };
    // Body (12, 0, 272, 224). A 600 x 100 picture is drawn 272 x 45 across
    // the whole body; a 20 x 20 one stays 20 x 20 in its middle.
    const Case cases[] = {
        {{600, 100}, {13, 112}, {148, 80}},
        {{20, 20}, {148, 112}, {148, 124}},
    };
    for (const Case& c : cases) {
        BallonViewer b(nullptr, SystemClock(), [](const sRect&) { return kScreen; },
                       [size = c.picture](const KavioFileRef&, int) { return Filled(size.width(), size.height(), Qt::blue); });
        b.SetPoint(sRect{300, 300, 100, 20}, true);
        b.ShowPreview(MakeFile(QStringLiteral("p.png")));
        ASSERT_TRUE(test::WaitUntil([&] { return !b.PreviewImg().isNull() && !b.PWWait()->isVisible(); }));
        const QImage shot = Shot(b);
        EXPECT_EQ(shot.pixel(c.inside), qRgb(0, 0, 255)) << c.picture.width();
        EXPECT_EQ(shot.pixel(c.outside), qRgb(0xFA, 0xFA, 0xFA)) << c.picture.width();
    }
}

// A load that finishes after the balloon moved on to another item is
// dropped: the balloon shows only the last item's picture.
TEST_F(BallonViewerTest, FastChangeOfItemShowsOnlyTheLastItemsPicture) {
    GatedMaker maker;
    maker.SetColour(QStringLiteral("a.png"), Qt::red);
    maker.SetColour(QStringLiteral("b.png"), Qt::green);
    maker.SetColour(QStringLiteral("c.png"), Qt::blue);
    BallonViewer b(nullptr, SystemClock(), [](const sRect&) { return kScreen; }, maker.Fn());
    const KavioFileRef a = MakeFile(QStringLiteral("a.png"));
    const KavioFileRef bFile = MakeFile(QStringLiteral("b.png"));
    const KavioFileRef c = MakeFile(QStringLiteral("c.png"));

    b.ShowPreview(a);
    ASSERT_TRUE(maker.WaitEntered(1)); // a is being made
    b.ShowPreview(bFile);               // queued, then overtaken by c
    b.ShowPreview(c);
    maker.ReleaseOne();                 // a finishes late
    ASSERT_TRUE(maker.WaitEntered(2));  // c is being made
    QTest::qWait(50);
    EXPECT_TRUE(b.PreviewImg().isNull()) << "a's picture must not be shown for c";
    EXPECT_TRUE(b.PWWait()->isVisible());

    maker.Open();
    ASSERT_TRUE(test::WaitUntil([&] { return !b.PreviewImg().isNull(); }));
    EXPECT_EQ(b.PreviewImg().pixel(5, 5), QColor(Qt::blue).rgb());
    EXPECT_EQ(b.PreviewTarget(), c);
    // b's load saw it was stale and made nothing.
    EXPECT_EQ(maker.Calls(), (std::vector<QString>{QStringLiteral("a.png"), QStringLiteral("c.png")}));
}

TEST_F(BallonViewerTest, MissingItemKeepsTheWheel) {
    BallonViewer b(nullptr, SystemClock(), [](const sRect&) { return kScreen; });
    const KavioFileRef file = MakeFile(QStringLiteral("gone.png"));
    ASSERT_TRUE(QFile::remove(dir_.filePath(QStringLiteral("gone.png"))));
    b.ShowPreview(file);
    ASSERT_TRUE(test::WaitUntil([] { return PreviewService::Shared().IsIdle(); }));
    QTest::qWait(50);
    EXPECT_TRUE(b.PreviewImg().isNull());
    EXPECT_TRUE(b.PWWait()->isVisible());

    // None at all: the same.
    b.ShowPreview(nullptr);
    ASSERT_TRUE(test::WaitUntil([] { return PreviewService::Shared().IsIdle(); }));
    EXPECT_TRUE(b.PreviewImg().isNull());
    EXPECT_EQ(b.PreviewTarget(), nullptr);
}

TEST_F(BallonViewerTest, RealPreviewsOfAPictureAFolderAndAnEmptyFolder) {
    BallonViewer b(nullptr, SystemClock(), [](const sRect&) { return kScreen; });
    b.SetPoint(sRect{300, 300, 100, 20}, true);
    const int size = b.PreviewSize();

    // A picture: its thumbnail fitted into size x size.
    const KavioFileRef picture = MakeFile(QStringLiteral("red.png"), Qt::red, QSize(600, 400));
    const int iconSizeBefore = picture->IconSize.load();
    b.ShowPreview(picture);
    ASSERT_TRUE(test::WaitUntil([&] { return !b.PreviewImg().isNull(); }, 10000));
    QImage image = b.PreviewImg();
    EXPECT_EQ(image.size(), QSize(size, size));
    EXPECT_TRUE(Near(image.pixel(size / 2, size / 2), Qt::red, kShownTolerance));

    // A folder with pictures: the folder preview.
    const KavioFileRef folder = MakeFolder(QStringLiteral("pics"));
    Filled(300, 200, Qt::green).save(dir_.filePath(QStringLiteral("pics/g.png")));
    b.ShowPreview(folder);
    EXPECT_TRUE(b.PreviewImg().isNull());
    ASSERT_TRUE(test::WaitUntil([&] { return !b.PreviewImg().isNull(); }, 10000));
    image = b.PreviewImg();
    EXPECT_LE(std::max(image.width(), image.height()), size);

    // An empty folder: its icon at the preview size, and the file object's
    // own icon size is left as the views set it.
    const KavioFileRef empty = MakeFolder(QStringLiteral("empty"));
    b.ShowPreview(empty);
    ASSERT_TRUE(test::WaitUntil([&] { return !b.PreviewImg().isNull(); }, 10000));
    EXPECT_EQ(b.PreviewImg().size(), QSize(size, size));
    EXPECT_EQ(empty->IconSize.load(), 64);
    EXPECT_EQ(picture->IconSize.load(), iconSizeBefore);
    EXPECT_TRUE(test::WaitUntil([&] { return !b.PWWait()->isVisible(); }));
}

TEST_F(BallonViewerTest, ReleasedBalloonIgnoresItsLateLoad) {
    GatedMaker maker;
    auto* b = new BallonViewer(nullptr, SystemClock(), [](const sRect&) { return kScreen; }, maker.Fn());
    b->ShowPreview(MakeFile(QStringLiteral("a.png")));
    ASSERT_TRUE(maker.WaitEntered(1));
    b->close();
    delete b;
    maker.Open();
    EXPECT_TRUE(test::WaitUntil([] { return PreviewService::Shared().IsIdle(); }));
    QTest::qWait(50); // the hand-off to the main thread finds nobody
}
