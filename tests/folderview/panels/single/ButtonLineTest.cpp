// The overlay buttons: measuring, arranging along an edge, hit tests and
// drawing over a picture view.
#include "folderview/panels/imageview/MivoImgView.h"
#include "folderview/panels/single/MivoImgViewButton.h"
#include "support/CoordinatesPrint.h"

#include <QtCore/QObject>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

namespace kavio::test {
namespace {

using buttonLineTestSRect = Coordinates::sRect;

MivoImgViewButtonRef Button(const QString& caption) {
    return std::make_shared<MivoImgViewButton>(caption, nullptr, QString(), 12);
}

// A view that draws its line of buttons over its background.
class ButtonView : public MivoImgView {
public:
    ButtonView() {
        connect(this, &MivoImgView::Paint, this, [this](QPainter& g) { line.DrawButtons(this, &g); });
    }
    MivoImgViewButtonLine line;
};

TEST(ButtonLineTest, ButtonIsMeasuredFromItsFont) {
    const auto b = Button(QStringLiteral("Copy"));
    const QFontMetricsF fm(b->Font());
    EXPECT_EQ(b->Font().pixelSize(), 12);
    EXPECT_EQ(b->Width(), int64_t(fm.horizontalAdvance(QStringLiteral("Copy")) + 20));
    EXPECT_EQ(b->Height(), int64_t(fm.height() + 8));
    // An empty caption still has its margins.
    const auto empty = Button(QString());
    EXPECT_EQ(empty->Width(), 20);
    EXPECT_EQ(empty->Height(), b->Height());
}

TEST(ButtonLineTest, HitAreaCountsAllFourEdges) {
    const auto b = Button(QStringLiteral("Open"));
    b->Left = 10;
    b->Top = 20;
    const int64_t r = 10 + b->Width(), bottom = 20 + b->Height();
    EXPECT_TRUE(b->IsIn(10, 20));
    EXPECT_TRUE(b->IsIn(r, bottom));
    EXPECT_FALSE(b->IsIn(r + 1, bottom));
    EXPECT_FALSE(b->IsIn(r, bottom + 1));
    EXPECT_FALSE(b->IsIn(9, 20));
    EXPECT_EQ(b->GetArea(), (buttonLineTestSRect{10, 20, b->Width(), b->Height()}));
}

// Align 1: the row starts 8 points from the right edge and the last button
// is rightmost, 8 points between neighbours; Align 0 from the left. Top 16
// from the top edge, or 16 above the bottom edge with Position 1.
TEST(ButtonLineTest, ArrangesTheRowAlongTheChosenEdges) {
    for (const int64_t align : {0, 1})
        for (const int64_t position : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "align " << align << " position " << position);
            MivoImgViewButtonLine line;
            line.Align = align;
            line.Position = position;
            line.Buttons = {Button(QStringLiteral("A")), nullptr, Button(QStringLiteral("Bbbb")),
                            Button(QStringLiteral("Cc"))};
            line.Arrange(400, 300);
            const auto& a = line.Buttons[0];
            const auto& b = line.Buttons[2];
            const auto& c = line.Buttons[3];
            if (align == 1) EXPECT_EQ(c->Left + c->Width(), 400 - 8);
            else EXPECT_EQ(a->Left, 8);
            EXPECT_EQ(a->Left + a->Width() + 8, b->Left);
            EXPECT_EQ(b->Left + b->Width() + 8, c->Left);
            for (const auto& btn : {a, b, c})
                EXPECT_EQ(btn->Top, position == 1 ? 300 - 16 - btn->Height() : 16);
        }
}

// A hidden button takes no room, keeps its last place and is never hit,
// even where a visible button moved over its old area; where two visible
// buttons overlap the earlier one wins.
TEST(ButtonLineTest, HiddenButtonsAreNeverHitAndEarlierButtonsWin) {
    MivoImgViewButtonLine line;
    line.Buttons = {Button(QStringLiteral("A rather long first caption")), Button(QStringLiteral("B")),
                    Button(QStringLiteral("C"))};
    line.Arrange(400, 300);
    const auto a = line.Buttons[0], b = line.Buttons[1];
    const buttonLineTestSRect oldA = a->GetArea();
    EXPECT_EQ(line.ButtonAt(oldA.x + 1, oldA.y + 1), a);

    a->Visible = false;
    line.Arrange(400, 300);
    EXPECT_EQ(a->GetArea(), oldA);
    EXPECT_EQ(b->Left, 8);
    EXPECT_EQ(line.ButtonAt(oldA.x + 1, oldA.y + 1), b);
    ASSERT_LT(line.Buttons[2]->Left + line.Buttons[2]->Width(), oldA.x + oldA.w);
    EXPECT_EQ(line.ButtonAt(oldA.x + oldA.w, oldA.y + 1), nullptr) << "A's old area beyond B and C";

    // Overlapping visible buttons: array order decides.
    const auto c = line.Buttons[2];
    c->Left = b->Left;
    c->Top = b->Top;
    EXPECT_EQ(line.ButtonAt(b->Left + 2, b->Top + 2), b);

    for (const auto& btn : line.Buttons) btn->Visible = false;
    for (int64_t y = 0; y < 300; y += 3)
        for (int64_t x = 0; x < 400; x += 3) ASSERT_EQ(line.ButtonAt(x, y), nullptr) << x << "," << y;
}

TEST(ButtonLineTest, NarrowViewPlacesTheRowAtNegativeLeft) {
    MivoImgViewButtonLine line;
    line.Align = 1;
    line.Buttons = {Button(QStringLiteral("First button")), Button(QStringLiteral("Second button"))};
    const int64_t row = line.Buttons[0]->Width() + 8 + line.Buttons[1]->Width();
    line.Arrange(row / 2, 100);
    EXPECT_LT(line.Buttons[0]->Left, 0);
    EXPECT_EQ(line.Buttons[0]->Left, row / 2 - 8 - row);
}

class Receiver : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void Hit() { ++hits; }
    int hits = 0;
};

TEST(ButtonLineTest, ActionRunsOnlyWhenThereIsOne) {
    Receiver r;
    MivoImgViewButton with(QStringLiteral("Go"), MivoCallback::New(&r, QStringLiteral("Hit")), QString(), 12);
    with.DoAction(true);
    EXPECT_EQ(r.hits, 1);
    MivoImgViewButton without(QStringLiteral("Go"), nullptr, QString(), 12);
    without.DoAction(true); // nothing to run
    EXPECT_EQ(r.hits, 1);
}

// Drawn: a white caption over a backing that darkens the view by 35 % from
// (Left - 8, Top - 7); hidden buttons and empty captions draw nothing.
TEST(ButtonLineTest, DrawsVisibleCaptionsOverADarkBacking) {
    ButtonView view;
    view.resize(300, 120);
    view.line.Buttons = {Button(QStringLiteral("Shown")), Button(QStringLiteral("Hidden")), Button(QString())};
    view.line.Buttons[1]->Visible = false;
    const QImage plain = [&] {
        MivoImgView bare;
        bare.resize(300, 120);
        return bare.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }();
    const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto& shown = view.line.Buttons[0];
    EXPECT_EQ(shown->Left, 8);
    // Inside the backing, left of the caption: darkened grey.
    const QRgb dark = shot.pixel(int(shown->Left - 4), int(shown->Top + 4));
    EXPECT_NEAR(qRed(dark), 0x80 * 65 / 100, 3);
    // Some white caption pixels.
    int white = 0;
    for (int y = int(shown->Top); y < int(shown->Top + shown->Height()); ++y)
        for (int x = int(shown->Left); x < int(shown->Left + shown->Width()); ++x)
            if (qRed(shot.pixel(x, y)) > 240) ++white;
    EXPECT_GT(white, 10);
    // Nothing at all beyond the shown button's backing.
    const int right = int(shown->Left + shown->Width());
    EXPECT_EQ(shot.copy(right, 0, 300 - right, 120), plain.copy(right, 0, 300 - right, 120));
}

} // namespace
} // namespace kavio::test

#include "ButtonLineTest.moc"
