// The file-cell bench: "Open" makes an item (also after a cancelled
// chooser), sizes its cell's picture from the canvas's smaller side, keeps
// it and draws the cell centred on the canvas.
#include "devtools/testbench/WinDebugSandBox_KFView.h"

#include "PictureBenchFixture.h"
#include "folderview/panels/KavioFileView.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// Pixels of the grab within a tolerance of the colour.
int CountNear(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += test::Near(image.pixelColor(x, y), colour, 24) ? 1 : 0;
    return n;
}

class KFViewBenchTest : public ::testing::Test {
protected:
    void SetUp() override {
        KavioFileView::RegisterFactory();
        delete WinDebugSandBox_KFView::Instance();
        bench = WinDebugSandBox_KFView::Shared();
        bench->show();
    }
    void TearDown() override {
        delete WinDebugSandBox_KFView::Instance();
        KavioFileViewBase::SetFactory(nullptr);
    }

    void Open(const QString& path) {
        auto chooser = test::ChooseFile(path);
        bench->PushButton1()->click();
    }

    test::ScopedXdgHome home; // the thumbnail cache
    test::PictureBenchFiles files;
    WinDebugSandBox_KFView* bench = nullptr;
};

TEST_F(KFViewBenchTest, TheCellTakesSeventyPercentOfTheCanvasSmallerSide) {
    EXPECT_EQ(bench->windowTitle(), QStringLiteral("KFView"));
    EXPECT_EQ(bench->EFRes()->text(), QStringLiteral("72"));
    ASSERT_EQ(bench->Canvas1()->size(), QSize(308, 266));
    const QString path = files.Picture(QStringLiteral("red.png"), 400, 300, Qt::red);

    struct Case {
        const char* label;
        QSize window;
        int imgSize;
    };
    const Case cases[] = {
        {"opening canvas 308 x 266: 266 x 0.7 = 186.2", {483, 311}, 186},
        {"wider, the height still decides", {583, 311}, 186},
        {"lower: 308 x 166 gives 116", {483, 211}, 116},
        {"narrower: 100 x 266 gives 70", {275, 311}, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        bench->resize(c.window);
        Open(path);
        ASSERT_TRUE(bench->Item());
        EXPECT_EQ(bench->Item()->FileView()->ImgSize(), c.imgSize);
    }
}

TEST_F(KFViewBenchTest, ACancelledChooserStillMakesAnItemWithoutAFile) {
    Open(QString());
    ASSERT_TRUE(bench->Item());
    EXPECT_TRUE(bench->Item()->GetFolderItem().IsNull());
    EXPECT_EQ(bench->Item()->FileView()->ImgSize(), 186);
    // Drawing a cell for no file is fine.
    EXPECT_FALSE(test::GrabOf(bench->Canvas1()).isNull());
}

TEST_F(KFViewBenchTest, TheCanvasShowsThePicturesCellKeptUntilTheNextPress) {
    Open(files.Picture(QStringLiteral("red.png"), 400, 300, Qt::red));
    const KavioFileRef item = bench->Item();
    ASSERT_TRUE(item);
    // The cell's picture area is 186 points square, the picture fitted into
    // it at 186 x 139: most of that shows red, and nothing red lies near the
    // canvas's corners.
    const QImage grab = test::GrabOf(bench->Canvas1());
    EXPECT_GT(CountNear(grab, Qt::red), 150 * 110);
    EXPECT_EQ(CountNear(grab.copy(0, 0, 40, 40), Qt::red), 0);
    EXPECT_EQ(CountNear(grab.copy(268, 226, 40, 40), Qt::red), 0);

    // Another resolution draws the same cell again, still showing it.
    bench->EFRes()->setText(QStringLiteral("144"));
    EXPECT_EQ(bench->Resolution(), 144);
    EXPECT_GT(CountNear(test::GrabOf(bench->Canvas1()), Qt::red), 150 * 110);
    EXPECT_EQ(bench->Item(), item);

    Open(files.Picture(QStringLiteral("blue.png"), 300, 400, Qt::blue));
    EXPECT_NE(bench->Item(), item);
    const QImage next = test::GrabOf(bench->Canvas1());
    EXPECT_EQ(CountNear(next, Qt::red), 0);
    EXPECT_GT(CountNear(next, Qt::blue), 110 * 150);
}

TEST_F(KFViewBenchTest, TheResolutionFieldIsReadAsANumberWithinBounds) {
    struct Case {
        const char* typed;
        int64_t dpi;
    };
    const Case cases[] = {{"72", 72}, {"144dpi", 144}, {"", 1}, {"abc", 1}, {"-5", 1}, {"1e300", 288}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        bench->EFRes()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(bench->Resolution(), c.dpi);
    }
}

} // namespace
} // namespace kavio
