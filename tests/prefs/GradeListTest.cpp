// The page list on its own: rows by height, the selection rules, what the
// selected row looks like; and the tab-size menu redrawing the open picture
// viewers once per real change.
#include "AppPrefFixture.h"

#include "model/bundle/BundlePictures.h"
#include "prefs/GradeList.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/status/PictureWindowStatus.h"

#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>

namespace kavio::test {
namespace {

// An opened list with the given number of rows and a count of its Change signals. The signal is
// connected before opening and filling, so a Change raised by either would show up in a test's
// totals.
struct GradeListFixture {
    GradeList list;
    int changes = 0;
    explicit GradeListFixture(int rows) {
        // The size and text size are set before RunOpen; the tests then expect rows 36 high, and
        // pick their click and pixel positions from that.
        list.resize(158, 476);
        list.TextSize = 16;
        QObject::connect(&list, &GradeList::Change, [this] { ++changes; });
        list.RunOpen();
        for (int i = 0; i < rows; ++i) list.AddRow(QStringLiteral("Row %1").arg(i));
    }
    // Only y chooses the row; x is fixed at 20, inside the list's width of 158.
    void ClickAt(int y) { QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(20, y)); }
};

// With rows of 36, y 35 is the last line of row 0 and y 36 the first of row 1. Four rows end at 4
// × 36 = 144, so a click there hits none and gives -1.
TEST(GradeListTest, RowHeightAndClicksBelowTheRows) {
    GradeListFixture f(4);
    EXPECT_EQ(f.list.DefaultRowHeight, 36);
    f.ClickAt(36);
    EXPECT_EQ(f.list.ListIndex, 1);
    f.ClickAt(35);
    EXPECT_EQ(f.list.ListIndex, 0);
    EXPECT_EQ(f.changes, 2);
    f.ClickAt(35); // the selected row again
    EXPECT_EQ(f.changes, 2);
    f.ClickAt(144);
    EXPECT_EQ(f.list.ListIndex, -1);
    EXPECT_EQ(f.changes, 3);
    // Out of range with none selected: still a Change, still none.
    f.list.SelectAtIndex(f.list.Count());
    EXPECT_EQ(f.list.ListIndex, -1);
    EXPECT_EQ(f.changes, 4);
}

TEST(GradeListTest, OpenKeepsAPositiveRowHeightAndAnEmptyListIgnoresTheTopRow) {
    GradeList list;
    // Set before opening, to show that RunOpen leaves a height above zero alone.
    list.DefaultRowHeight = 20;
    list.RunOpen();
    EXPECT_EQ(list.DefaultRowHeight, 20);
    int changes = 0;
    QObject::connect(&list, &GradeList::Change, [&] { ++changes; });
    list.resize(100, 100);
    // With a height of 20, y 5 falls in row 0, which ListIndex already names although there are no
    // rows. The click therefore raises no Change.
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(list.ListIndex, 0);
}

// The selected row: the row picture's left column stretched, white text;
// another row: no background.
TEST(GradeListTest, SelectedRowIsWhiteTextOnTheStretchedPicture) {
    GradeListFixture f(4);
    // RGB32 gives opaque pixels, so the comparison with qRgb(255, 255, 255) below is exact
    // whatever format the grab had.
    const QImage shot = f.list.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const Picture background = PicLBRowImg();
    ASSERT_TRUE(background && !background->Image().isNull());
    const QImage& row = background->Image();
    // Past the text, the row shows the picture's first column, stretched.
    const QColor expected = row.pixelColor(0, row.height() / 2);
    // x 150 is near the right edge, clear of the short text; y 18 is the middle of row 0, selected
    // from the start.
    const QColor seen = shot.pixelColor(150, 18);
    // A difference of up to 8 per channel is allowed, since stretching the picture may shift its
    // colours slightly.
    EXPECT_LE(std::abs(seen.red() - expected.red()), 8);
    EXPECT_LE(std::abs(seen.green() - expected.green()), 8);
    EXPECT_LE(std::abs(seen.blue() - expected.blue()), 8);
    bool white = false;
    // One pure white pixel is enough, because smoothed letter edges blend with the background. The
    // search stays within row 0 and stops at the first hit.
    for (int x = 10; x < 80 && !white; ++x)
        for (int y = 4; y < 32 && !white; ++y) white = shot.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_TRUE(white);
    // The same spot one row lower, y 54, in a row that is not selected.
    const QColor plain = shot.pixelColor(150, 36 + 18);
    EXPECT_NE(plain, seen);
}

// A viewer without a window or file that counts its redraws and reports itself as not closed; the
// other overrides do nothing or give empty answers.
class CountingViewer : public PictureViewerIF {
public:
    bool Close(bool) override { return true; }
    void Redraw(bool) override { ++redraws; }
    bool OpenTab(const KavioFileRef&) override { return false; }
    bool Show() override { return false; }
    void Reflesh() override {}
    PictureWindowStatusRef Status() const override { return status; }
    QWidget* ViewerWindow() const override { return nullptr; }
    bool IsClosed() const override { return false; }
    KavioFileRef File() const override { return nullptr; }
    std::vector<KavioFileRef> Files() const override { return {}; }

    PictureWindowStatusRef status = std::make_shared<PictureWindowStatus>();
    int redraws = 0;
};

TEST_F(AppPrefTest, NewTabSizeRedrawsEachViewerOnce) {
    auto first = std::make_shared<CountingViewer>();
    auto second = std::make_shared<CountingViewer>();
    // Registered before the window opens, so that a redraw caused by opening would be counted and
    // fail the first check.
    PictureViewerMng::RegistViewer(first);
    PictureViewerMng::RegistViewer(second);
    WinAppPref* w = Open();
    EXPECT_EQ(first->redraws, 0);
    // Row 0 is already current, and a combo box signals only a real change of index.
    w->PagePict_Tab_PopSize()->setCurrentIndex(0); // the row shown
    EXPECT_EQ(first->redraws, 0);
    w->PagePict_Tab_PopSize()->setCurrentIndex(1);
    EXPECT_EQ(PictureViewerSettings::TabSize(), 1);
    EXPECT_EQ(first->redraws, 1);
    EXPECT_EQ(second->redraws, 1);
    // Taken out before the test ends, so later tests do not find these viewers still registered.
    PictureViewerMng::UnRegistViewer(first.get());
    PictureViewerMng::UnRegistViewer(second.get());
}

} // namespace
} // namespace kavio::test
