// The separator strip and the add-tab button: their pixels, the gap under the
// current tab, and the button's shape and press.
#include "TabBarFixture.h"

#include "support/CoordinatesPrint.h"

#include <QtGui/QPainter>

namespace kavio::test {
namespace {

const QColor kTabSepBarTestOutside(0x12, 0x34, 0x56);

// Row y of the strip painted into a 300 × 3 picture, as text: '-' top colour,
// '_' bottom colour, '.' background, '?' anything else.
QString Row(const QImage& image, int y, const MivoTabSepBar& sep) {
    QString out;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        out += c == sep.BarTopColor ? '-' : c == sep.BarBottomColor ? '_' : c == sep.BackgroundColor ? '.' : '?';
    }
    return out;
}

QImage Strip(MivoTabSepBar& sep, const MivoTabItem* item, QRect r = QRect(0, 0, 300, 3), QSize size = {300, 3}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(kTabSepBarTestOutside);
    QPainter g(&image);
    sep.Paint(g, r, item);
    return image;
}

QString Repeat(char c, int n) { return QString(n, QLatin1Char(c)); }

class TabSepBarTest : public TabBarFixture {};

TEST_F(TabSepBarTest, TopLineIsBrokenBetweenTheCurrentTabsBorderColumns) {
    MivoTabSepBar sep;
    MivoTabItem tab(bar.get());
    tab.Left = 0;
    tab.Width = 120;
    QImage image = Strip(sep, &tab);
    EXPECT_EQ(Row(image, 0, sep), "-" + Repeat('.', 118) + Repeat('-', 181));
    EXPECT_EQ(Row(image, 1, sep), Repeat('.', 300));
    EXPECT_EQ(Row(image, 2, sep), Repeat('.', 300)); // no bottom line by default

    // The gap stands under Left, not where the tab is drawn while it glides.
    tab.Left = 50;
    tab.PhysicalLeft = 0;
    image = Strip(sep, &tab);
    EXPECT_EQ(Row(image, 0, sep), Repeat('-', 51) + Repeat('.', 118) + Repeat('-', 131));

    // No tab: one unbroken line.
    EXPECT_EQ(Row(Strip(sep, nullptr), 0, sep), Repeat('-', 300));
}

TEST_F(TabSepBarTest, LineWidths) {
    MivoTabSepBar sep;
    sep.TopLineWidth = 0;
    sep.BottomLineWidth = 2;
    QImage image = Strip(sep, nullptr);
    EXPECT_EQ(Row(image, 0, sep), Repeat('.', 300));
    EXPECT_EQ(Row(image, 1, sep), Repeat('.', 300));
    EXPECT_EQ(Row(image, 2, sep), Repeat('_', 300)); // the pen hangs below the last row

    sep.TopLineWidth = 2;
    MivoTabItem tab(bar.get());
    tab.Left = 10;
    image = Strip(sep, &tab);
    // A 2-pixel pen covers one more column right of each line's end.
    EXPECT_EQ(Row(image, 0, sep), Repeat('-', 12) + Repeat('.', 117) + Repeat('-', 171));
    EXPECT_EQ(Row(image, 1, sep), Row(image, 0, sep));
}

TEST_F(TabSepBarTest, StripIsDrawnAtItsRectangleOnly) {
    MivoTabSepBar sep;
    const QImage image = Strip(sep, nullptr, QRect(10, 5, 50, 3), QSize(80, 10));
    EXPECT_EQ(image.pixelColor(9, 5), kTabSepBarTestOutside);
    EXPECT_EQ(image.pixelColor(10, 5), sep.BarTopColor);
    EXPECT_EQ(image.pixelColor(59, 5), sep.BarTopColor);
    EXPECT_EQ(image.pixelColor(60, 5), kTabSepBarTestOutside);
    EXPECT_EQ(image.pixelColor(30, 7), sep.BackgroundColor);
    EXPECT_EQ(image.pixelColor(30, 8), kTabSepBarTestOutside);
    ASSERT_TRUE(sep.LastImg());
    EXPECT_EQ(sep.LastImg()->Image().size(), QSize(50, 3));
}

TEST_F(TabSepBarTest, BarPaintsTheGapUnderItsCurrentTab) {
    Tabs(3, 1); // tab B at 122
    const QImage shot = bar->grab().toImage();
    MivoTabSepBar& sep = *bar->SepBar();
    const int y = bar->height() - 3;
    EXPECT_EQ(shot.pixelColor(122, y), sep.BarTopColor);
    EXPECT_EQ(shot.pixelColor(123, y), sep.BackgroundColor);
    EXPECT_EQ(shot.pixelColor(240, y), sep.BackgroundColor);
    EXPECT_EQ(shot.pixelColor(241, y), sep.BarTopColor);
    EXPECT_EQ(shot.pixelColor(5, y), sep.BarTopColor);
}

TEST_F(TabSepBarTest, PlusSignPixels) {
    const QColor grey(0xAA, 0xAA, 0xAA);
    const QImage plus = MivoTabAddTabItem::PlusPicture(grey)->Image();
    ASSERT_EQ(plus.size(), QSize(16, 16));
    QString drawn;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QColor c = plus.pixelColor(x, y);
            drawn += c == grey ? '#' : c.alpha() == 0 ? '.' : '?';
        }
        drawn += '\n';
    }
    const QString expected = QStringLiteral(
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "........##......\n"
        "........##......\n"
        "........##......\n"
        ".....########...\n"
        ".....########...\n"
        "........##......\n"
        "........##......\n"
        "........##......\n"
        "................\n"
        "................\n"
        "................\n");
    EXPECT_EQ(drawn, expected);
}

TEST_F(TabSepBarTest, AddTabButtonShape) {
    MivoTabAddTabItem add(bar.get());
    EXPECT_TRUE(add.Title.isEmpty());
    EXPECT_FALSE(add.HasCloseBox);
    EXPECT_EQ(add.Width, 20);
    EXPECT_EQ(add.IconSize, 16);
    // Nowhere a close box or a title; the icon area is centred.
    for (int x = 0; x <= 20; ++x)
        for (int y = 0; y <= 20; ++y) {
            EXPECT_NE(add.AreaAt(x, y), MivoTabItem::kAreaCloseBox);
            EXPECT_NE(add.AreaAt(x, y), MivoTabItem::kAreaTitle);
        }
    EXPECT_EQ(add.AreaAt(1, 1), MivoTabItem::kAreaIcon);
    EXPECT_EQ(add.AreaAt(0, 0), MivoTabItem::kAreaItem);

    // Painted: its background, and the plus centred at (1, 1).
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(kTabSepBarTestOutside);
    {
        QPainter g(&image);
        add.PaintAt(g, 0, 0);
    }
    EXPECT_EQ(image.pixelColor(9, 9), add.BorderColor);  // the plus at (8, 8) of its picture
    EXPECT_EQ(image.pixelColor(2, 9), add.FillColor);    // its transparent part shows the fill
    EXPECT_EQ(image.pixelColor(10, 0), add.BorderColor); // top border

    // A press anywhere on it appends a selected tab and is never a close-box press.
    EXPECT_FALSE(add.MouseDown(0, 0));
    EXPECT_FALSE(add.MouseDown(19, 19));
    EXPECT_FALSE(add.MouseDown(40, 10)); // off the button
    EXPECT_EQ(bar->TabCount(), 3);
    EXPECT_EQ(bar->CrIndex(), 2);
}

} // namespace
} // namespace kavio::test
