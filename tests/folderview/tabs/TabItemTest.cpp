// The tab item: its areas and hit codes, the paint steps (pixels), the
// close box's hover colours and its click, and an item whose bar is gone.
#include "TabBarFixture.h"

#include "support/CoordinatesPrint.h"
#include "support/Pixels.h"
#include "support/SyslogCapture.h"

#include <QtGui/QPainter>

namespace kavio::test {
namespace {

using sRect = Coordinates::sRect;

const QColor kOutside(0x12, 0x34, 0x56);

// The item painted at (0, 0) of a picture of its size over kOutside.
QImage TabItemTestPainted(MivoTabItem& item, int w = 0, int h = 0) {
    QImage image(w ? w : std::max(1, item.Width), h ? h : std::max(1, item.Height), QImage::Format_ARGB32);
    image.fill(kOutside);
    QPainter g(&image);
    item.PaintAt(g, 0, 0);
    return image;
}

QColor Pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// The smallest rectangle holding every pixel of the colour.
QRect Extent(const QImage& image, const QColor& colour) {
    QRect out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) out |= QRect(x, y, 1, 1);
    return out;
}

// The smallest rectangle holding every dark pixel (drawn text).
QRect DarkExtent(const QImage& image) {
    QRect out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 128) out |= QRect(x, y, 1, 1);
    return out;
}

class TabItemTest : public TabBarFixture {};

TEST_F(TabItemTest, DefaultAreas) {
    OpenItem item(bar.get());
    EXPECT_EQ(item.AreaItem(), (sRect{0, 0, 120, 20}));
    EXPECT_EQ(item.AreaCloseBox(), (sRect{2, 4, 12, 12}));
    EXPECT_EQ(item.AreaIcon(), (sRect{16, 2, 16, 16}));
    EXPECT_EQ(item.AreaTitle(), (sRect{34, 2, 72, 18}));
    EXPECT_EQ(item.AreaInfo(), (sRect{34, 14, 72, 18}));
    item.IsShowInfo = false;
    EXPECT_EQ(item.AreaTitle(), (sRect{34, 4, 72, 18}));
    EXPECT_EQ(item.AreaInfo(), sRect{});
    item.HasCloseBox = false;
    EXPECT_EQ(item.AreaCloseBox(), sRect{});
    EXPECT_EQ(item.AreaIcon(), (sRect{2, 2, 16, 16}));
    EXPECT_EQ(item.AreaTitle().x, 20);
}

TEST_F(TabItemTest, AreaAtThePointsThatMatter) {
    OpenItem item(bar.get());
    const struct {
        int x, y, area;
    } rows[] = {
        {2, 4, 2},   {14, 16, 2}, // the close box's edges both count
        {15, 10, 1},              // between close box and icon
        {16, 2, 3},  {40, 10, 4}, {119, 19, 1}, {120, 20, 1}, {121, 10, 0}, {-1, 10, 0},
    };
    for (const auto& r : rows) EXPECT_EQ(item.AreaAt(r.x, r.y), r.area) << r.x << "," << r.y;
    item.HasCloseBox = false;
    EXPECT_EQ(item.AreaAt(0, 0), 1);
    EXPECT_EQ(item.AreaAt(2, 4), 3);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 20; ++y) EXPECT_NE(item.AreaAt(x, y), 2);
}

TEST_F(TabItemTest, BackgroundHasNoBottomLine) {
    OpenItem item(bar.get());
    const QColor border = item.BorderColor, fill = item.FillColor;
    QImage image = TabItemTestPainted(item);
    EXPECT_EQ(Pixel(image, 60, 0), border);   // top
    EXPECT_EQ(Pixel(image, 0, 10), border);   // left
    EXPECT_EQ(Pixel(image, 119, 10), border); // right
    EXPECT_EQ(Pixel(image, 0, 19), border);   // the side lines run to the last row
    EXPECT_EQ(Pixel(image, 60, 19), fill);    // but no bottom line
    EXPECT_EQ(Pixel(image, 118, 18), fill);
    item.IsSelected = true;
    image = TabItemTestPainted(item);
    EXPECT_EQ(Pixel(image, 60, 19), item.SelectedFillColor);
    EXPECT_EQ(Pixel(image, 60, 0), border);
}

TEST_F(TabItemTest, CloseBoxTurnsToTheTextColourWhileHovered) {
    OpenItem item(bar.get());
    // The X of 6 pixels at (3, 3)-(9, 9) of the box at (2, 4).
    const QPoint corners[] = {{5, 7}, {11, 13}, {11, 7}, {5, 13}, {8, 10}};
    auto expectX = [&](const QColor& colour) {
        const QImage image = TabItemTestPainted(item);
        for (const QPoint& p : corners) EXPECT_EQ(Pixel(image, p.x(), p.y()), colour) << p.x() << "," << p.y();
        EXPECT_EQ(Pixel(image, 8, 7), item.FillColor);
    };
    expectX(item.BorderColor);
    item.MouseEnter(30, 10);
    EXPECT_FALSE(item.IsCloseBoxFocused());
    item.MouseMove(6, 8);
    EXPECT_TRUE(item.IsCloseBoxFocused());
    expectX(item.TextColor);
    item.MouseExit(6, 8);
    EXPECT_FALSE(item.IsCloseBoxFocused());
    expectX(item.BorderColor);

    // Without a close box nothing is drawn where it would be.
    item.HasCloseBox = false;
    const QImage image = TabItemTestPainted(item);
    for (const QPoint& p : corners) EXPECT_NE(Pixel(image, p.x(), p.y()), item.BorderColor);
}

TEST_F(TabItemTest, IconFitsItsAreaKeepingItsShape) {
    const QColor red(255, 0, 0);
    const struct {
        const char* label;
        int w, h;
        QRect drawn;
    } rows[] = {
        {"128 x 128 shrinks to 16 x 16", 128, 128, QRect(16, 2, 16, 16)},
        {"8 x 4 grows to 16 x 8, 4 pixels down", 8, 4, QRect(16, 6, 16, 8)},
        {"4 x 16 stands 6 pixels in", 4, 16, QRect(22, 2, 4, 16)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        OpenItem item(bar.get());
        item.Icon = SolidPicture(r.w, r.h, red);
        EXPECT_EQ(Extent(TabItemTestPainted(item), red), r.drawn);
    }
    // The icon is not held to the tab's clip: a narrow tab still shows it whole.
    OpenItem narrow(bar.get());
    narrow.Icon = SolidPicture(16, 16, red);
    narrow.Width = 20;
    EXPECT_EQ(Extent(TabItemTestPainted(narrow, 40, 20), red), QRect(16, 2, 16, 16));
}

TEST_F(TabItemTest, TitleIsShortenedInsideItsArea) {
    OpenItem item(bar.get());
    item.TextColor = QColor(0, 0, 0);
    item.FillColor = Qt::white;
    item.Title = QStringLiteral("NewTab");
    const QRect shortTitle = DarkExtent(TabItemTestPainted(item));
    ASSERT_FALSE(shortTitle.isEmpty());
    EXPECT_GE(shortTitle.left(), 34);
    item.Title = QString(60, QLatin1Char('W'));
    const QRect longTitle = DarkExtent(TabItemTestPainted(item));
    EXPECT_GE(longTitle.left(), 34);
    EXPECT_LT(longTitle.right(), 34 + 72);
    EXPECT_GT(longTitle.right(), 34 + 40); // shortened, not dropped

    // A folder named "new<LF>folder" does not read as "newfolder": the
    // break shows as its mark.
    item.Title = QStringLiteral("newfolder");
    const QImage joined = TabItemTestPainted(item);
    item.Title = QStringLiteral("new\nfolder");
    const QImage broken = TabItemTestPainted(item);
    EXPECT_NE(broken, joined);
    EXPECT_GT(DarkExtent(broken).width(), DarkExtent(joined).width());
}

TEST_F(TabItemTest, ZeroWidthPaintsNothingAndLogs) {
    SyslogCapture log;
    OpenItem item(bar.get());
    item.Width = 0;
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(kOutside);
    {
        QPainter g(&image);
        item.PaintAt(g, 0, 0);
        item.PaintAt(g, 0, 0);
    }
    EXPECT_EQ(Extent(image, kOutside), image.rect());
    EXPECT_EQ(log.CountOf(QStringLiteral("sender=MivoTabItem.PaintAt,msg=Invalid picture size w=0,H=20")), 2);
}

TEST_F(TabItemTest, HiddenItemPaintsOnlyThroughPaintAt) {
    OpenItem item(bar.get());
    item.Visible = false;
    QImage image(120, 20, QImage::Format_ARGB32);
    image.fill(kOutside);
    {
        QPainter g(&image);
        item.Paint(g);
    }
    EXPECT_EQ(Extent(image, kOutside), image.rect());
    EXPECT_EQ(Pixel(TabItemTestPainted(item), 60, 0), item.BorderColor);
}

TEST_F(TabItemTest, ItemWithoutItsBarIgnoresTheMouse) {
    auto item = std::make_shared<OpenItem>(bar.get());
    item->MouseDown(40, 10);
    bar.reset();
    EXPECT_EQ(item->Parent(), nullptr);
    EXPECT_FALSE(item->MouseDown(6, 8));
    EXPECT_EQ(item->ClickPoint(), (Coordinates::sPoint{40, 10}));
    item->MouseUp(40, 10); // nothing to reach
}

} // namespace
} // namespace kavio::test
