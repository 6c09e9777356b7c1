// The memory monitor on made-up statistics: the size words, the list with
// its changes, the ring of samples, the drawn graph, the pointer's column,
// the auto-refresh field and a sort kept over updates.
#include "devtools/WinMemChecker.h"

#include "runtime/RuntimeStats.h"
#include "support/ScopedLanguage.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace kavio {
namespace {

using Classes = std::vector<RuntimeStats::ClassCount>;

// A test sets memory and classes and then calls Update(), and the window reads them through the
// scoped source. Member order matters: the source must be in place before the window initialiser
// at the end calls Shared(), and the two fields must exist before the source that reads them.
class MemCheckerTest : public ::testing::Test {
protected:
    // The texts compared are the Japanese ones.
    test::ScopedLanguage japanese;
    // Runs before the members are destroyed, so the window is gone before the source and the
    // fields it reads.
    void TearDown() override { delete WinMemChecker::Instance(); }

    // Joins name, count and change of each row in the order shown, so one comparison also checks
    // the sorting.
    QStringList Rows() const {
        QStringList rows;
        QTreeWidget* list = window->ListBox1();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            rows << item->text(0) + '|' + item->text(1) + '|' + item->text(2);
        }
        return rows;
    }
    // Drops the alpha byte, so a pixel can be compared with the plain RGB constants below.
    QRgb At(int x, int y) const { return window->Graph().pixel(x, y) & 0xFFFFFF; }

    uint64_t memory = 0;
    Classes classes;
    // Both lambdas capture this and read the fields when called, so a value assigned just before
    // Update() is the one sampled.
    RuntimeStats::ScopedSource source{{[this] { return memory; }, [this] { return classes; }}};
    WinMemChecker* window = WinMemChecker::Shared();
};

constexpr QRgb kGrey = 0x808080, kHighlight = 0xFF3010, kWhite = 0xFFFFFF;

// The unit is chosen before rounding: 1048575 bytes are still below 1 MB, and 1048575 / 1024 =
// 1023.999 rounds to "1024.0 KB".
TEST_F(MemCheckerTest, SizesInWords) {
    const struct {
        double bytes;
        const char* text;
    } cases[] = {
        {0, "0 Byte"},           {512, "512 Byte"},        {1023, "1023 Byte"},
        {1024, "1.0 KB"},        {1536, "1.5 KB"},         {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},     {1073741823, "1024.0 MB"}, {1073741824, "1.0 GB"},
    };
    for (const auto& c : cases) EXPECT_EQ(WinMemChecker::GetByte(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

// The change is the new count less the one listed before, and a class not listed before counts as
// 0: KavioFile gives 9 - 12 = -0003, New gives 1 - 0 = +0001. Four digits are a minimum width, so
// 12345 is not cut.
TEST_F(MemCheckerTest, RowsShowCountsAndTheirChangeAgainstTheListShownBefore) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("メモリ監視"));
    classes = {{"KavioFile", 12}, {"", 4}, {"Gone", 5}, {"Big", 12345}};
    window->PushButton1()->click();
    EXPECT_EQ(Rows(), QStringList({"KavioFile|0012|+0012", "Gone|0005|+0005", "Big|12345|+12345"}))
        << "an empty class name is never listed";

    classes = {{"KavioFile", 9}, {"Big", 12345}, {"New", 1}};
    window->Update();
    EXPECT_EQ(Rows(), QStringList({"KavioFile|0009|-0003", "Big|12345|+0000", "New|0001|+0001"}))
        << "a class with no object left has no row";
}

// Sample i lands in slot (i - 1) % 100, so the 101st goes to slot 0 while slots 1 to 99 keep
// samples 2 to 100. UpdateCount() itself does not wrap.
TEST_F(MemCheckerTest, TheRingKeepsTheLastHundredSamples) {
    for (int i = 1; i <= 101; ++i) {
        memory = uint64_t(i);
        window->Update();
    }
    EXPECT_EQ(window->UpdateCount(), 101);
    EXPECT_EQ(window->GraphValList()[0], 101) << "the 101st sample replaced the first";
    EXPECT_EQ(window->GraphValList()[1], 2);
    EXPECT_EQ(window->GraphValList()[99], 100);
}

TEST_F(MemCheckerTest, TheGraphScalesBarsAndHighlightsTheNewest) {
    window->show();
    ASSERT_EQ(window->Canvas1()->height(), 200);
    // Before any sample: no bars and the label 0 Byte.
    window->Canvas1_MouseMove(10, 10);
    // A hundred columns of two points each make the width of 200.
    EXPECT_EQ(window->Graph().size(), QSize(200, 200));
    EXPECT_EQ(At(10, 199), kWhite);

    for (uint64_t v : {90u, 180u, 45u}) {
        memory = v;
        window->Update();
    }
    // The tallest is 180: one byte a point, reaching 20 points below the top.
    struct Column {
        int column, top;
        QRgb colour;
    };
    // The newest sample takes the last column, 99, and older ones stand to its left. At one point
    // a byte a bar's top is 200 less its value: 200 - 90 = 110, 200 - 180 = 20, 200 - 45 = 155.
    for (const Column& c : {Column{97, 110, kGrey}, Column{98, 20, kGrey}, Column{99, 155, kHighlight}}) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(At(2 * c.column, 199), c.colour);
        EXPECT_EQ(At(2 * c.column + 1, c.top), c.colour);
        EXPECT_EQ(At(2 * c.column, c.top - 1), kWhite);
    }
    EXPECT_EQ(At(0, 199), kWhite) << "samples never taken have no height";
    // The label of the newest, grey, at the top left.
    bool labelled = false;
    // Looks for any darker point, since the exact glyphs depend on the font. The bars begin at x =
    // 194, far from this area.
    for (int y = 2; y < 18 && !labelled; ++y)
        for (int x = 5; x < 60 && !labelled; ++x) labelled = qGray(window->Graph().pixel(x, y)) < 200;
    EXPECT_TRUE(labelled);

    // A few bytes: a byte never takes more than 5 points.
    window->close();
    // A fresh window is needed because the old samples, up to 180, would still set the scale. With
    // 10 as the tallest, 180 / 10 = 18 points a byte is capped at 5, so the bar is 50 points high
    // and its top is at 150.
    window = WinMemChecker::Shared();
    window->show();
    memory = 10;
    window->Update();
    EXPECT_EQ(At(198, 150), kHighlight);
    EXPECT_EQ(At(198, 149), kWhite);
}

// A hundred equal samples fill every column, so each column has a bar to colour. The column is x /
// 2 rounded down: 198 and 199 both give 99.
TEST_F(MemCheckerTest, ThePointerHighlightsTheColumnUnderIt) {
    window->show();
    memory = 100;
    for (int i = 0; i < 100; ++i) window->Update();
    const struct {
        int x, column;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {198, 99}, {199, 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        QMouseEvent move(QEvent::MouseMove, QPointF(c.x, 30), window->Canvas1()->mapToGlobal(QPointF(c.x, 30)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // Goes through the canvas as a real event, unlike the direct handler call in the graph
        // test. sendEvent() returns after delivery, so the graph can be read at once.
        QApplication::sendEvent(window->Canvas1(), &move);
        EXPECT_EQ(At(2 * c.column, 199), kHighlight);
        // A neighbour must be grey, so the highlight does not spread; column 0 has none on its
        // left and uses column 1.
        const int other = c.column == 0 ? 1 : c.column - 1;
        EXPECT_EQ(At(2 * other, 199), kGrey);
    }
    EXPECT_EQ(window->UpdateCount(), 100) << "pointing takes no sample";
}

TEST_F(MemCheckerTest, TheSecondsFieldSetsThePeriodWhileAutoRefreshIsOn) {
    QLineEdit* field = window->EditField1();
    QTimer* timer = window->Timer1();
    EXPECT_EQ(field->text(), QStringLiteral("5"));
    // Off: edits change nothing.
    field->setText(QStringLiteral("0"));
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(field->text(), QStringLiteral("0"));
    // Checking with "0" makes it "1": every second.
    window->CheckBox1()->click();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(field->text(), QStringLiteral("1"));
    EXPECT_EQ(timer->interval(), 1000);

    const struct {
        const char* typed;
        const char* kept;
        int period;
    } cases[] = {
        {"2.5", "2.5", 2500}, {"0.5", "1", 1000},  {"", "1", 1000},  {"abc", "1", 1000},
        {"7", "7", 7000},     {"1e12", "1e12", std::numeric_limits<int>::max()},
    };
    // The period is the seconds times 1000. Text that is no number, or is below 1, is rewritten to
    // "1" during setText(). For "1e12" the 1e15 ms do not fit an int, so the period stops at the
    // largest int while the text stays.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        field->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.kept));
        EXPECT_EQ(timer->interval(), c.period);
    }
    window->CheckBox1()->click();
    EXPECT_FALSE(timer->isActive());
}

TEST_F(MemCheckerTest, AClickedHeadingSortsEveryLaterUpdate) {
    classes = {{"B", 3}, {"A", 20}, {"C", 1}};
    window->Update();
    EXPECT_EQ(Rows().first(), QStringLiteral("B|0003|+0003")) << "no sort column at first: the order met";
    window->HeadingClicked(1);
    // The first click on the count column sorts upwards. It takes no new sample, so the changes
    // are still those of the first update.
    EXPECT_EQ(Rows(), QStringList({"C|0001|+0001", "B|0003|+0003", "A|0020|+0020"}));
    classes = {{"A", 2}, {"B", 9}, {"C", 5}};
    window->Update();
    // The order is kept for new data, and each change is matched by name, not by row: A 2 - 20 =
    // -18, C 5 - 1 = +4, B 9 - 3 = +6.
    EXPECT_EQ(Rows(), QStringList({"A|0002|-0018", "C|0005|+0004", "B|0009|+0006"}));
    window->HeadingClicked(1);
    window->Update();
    EXPECT_EQ(Rows().first(), QStringLiteral("B|0009|+0000")) << "clicked again: the other direction";
}

} // namespace
} // namespace kavio
