/*
 * Drives a horizontal slider with synthetic mouse and key input and checks when it reports that a
 * user's change of the value is finished. The subclass appends both signals to one vector, values
 * as they are and the end of a drag as -1, so a test can check their order as well as their
 * number. Presses are aimed at the handle, whose place is asked from the style and moves with the
 * value.
 */
#include "widgets/controls/SmoothSlider.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>
#include <gtest/gtest.h>
#include <vector>

using namespace kavio;

namespace {

class Slider : public SmoothSlider {
public:
    Slider() : SmoothSlider(Qt::Horizontal) {
        // With values from 0 to 100, the -1 used as the end marker cannot be mistaken for a value.
        setRange(0, 100);
        setPageStep(10);
        setGeometry(0, 0, 300, 30);
        // Every change, and the end of the drag, in the order they come.
        connect(this, &QSlider::valueChanged, [this](int v) { events.push_back(v); });
        connect(this, &SmoothSlider::ValueChangeFixed, [this] { events.push_back(-1); });
    }
    QPoint HandleCenter() {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this).center();
    }
    int Fixed() const { return int(std::count(events.begin(), events.end(), -1)); }
    std::vector<int> events;
};

} // namespace

TEST(SmoothSlider, ReportsTheEndOfADragOnceAfterItsValueChanges) {
    Slider s;
    s.show();
    const QPoint from = s.HandleCenter();
    QTest::mousePress(&s, Qt::LeftButton, {}, from);
    QTest::mouseMove(&s, from + QPoint(60, 0));
    QTest::mouseMove(&s, from + QPoint(120, 0));
    EXPECT_EQ(s.Fixed(), 0);
    EXPECT_GT(s.value(), 0);
    QTest::mouseRelease(&s, Qt::LeftButton, {}, from + QPoint(120, 0));
    // At least two value changes plus the end marker.
    ASSERT_GE(s.events.size(), 3u);
    EXPECT_EQ(s.events.back(), -1); // last, after the changes of the drag
    EXPECT_EQ(s.Fixed(), 1);
}

TEST(SmoothSlider, AClickWithoutMovingIsFixedOnceOnRelease) {
    Slider s;
    s.show();
    QTest::mouseClick(&s, Qt::LeftButton, {}, s.HandleCenter());
    EXPECT_EQ(s.Fixed(), 1);

    // A second press before the release: one report, after the release.
    const QPoint at = s.HandleCenter();
    QTest::mousePress(&s, Qt::LeftButton, {}, at);
    // A raw press event while the button is already down: the drag is still open, so the count has
    // to stay at 1.
    QMouseEvent again(QEvent::MouseButtonPress, at, s.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&s, &again);
    EXPECT_EQ(s.Fixed(), 1);
    QTest::mouseRelease(&s, Qt::LeftButton, {}, at);
    EXPECT_EQ(s.Fixed(), 2);
}

TEST(SmoothSlider, APressTakenByItsHandlerIsNotTracked) {
    Slider s;
    std::vector<QPoint> presses;
    s.SetMouseDownHandler([&](int x, int y) {
        presses.emplace_back(x, y);
        return true;
    });
    s.show();
    const QPoint at = s.HandleCenter();
    QTest::mousePress(&s, Qt::LeftButton, {}, at);
    QTest::mouseMove(&s, at + QPoint(100, 0));
    QTest::mouseRelease(&s, Qt::LeftButton, {}, at + QPoint(100, 0));
    ASSERT_EQ(presses.size(), 1u);
    // The handler gets the point in the slider's own coordinates.
    EXPECT_EQ(presses[0], at);
    EXPECT_EQ(s.value(), 0);
    EXPECT_TRUE(s.events.empty());

    // A handler that lets the press through: tracked as usual.
    s.SetMouseDownHandler([](int, int) { return false; });
    QTest::mouseClick(&s, Qt::LeftButton, {}, at);
    EXPECT_EQ(s.Fixed(), 1);
}

TEST(SmoothSlider, KeyboardAndCodeChangesAreNotFixed) {
    Slider s;
    s.show();
    s.setFocus();
    QTest::keyClick(&s, Qt::Key_Right);
    QTest::keyClick(&s, Qt::Key_PageUp);
    s.setValue(70);
    // Right adds the default single step of 1, Page Up the page step of 10, and no -1 comes
    // between or after them.
    EXPECT_EQ(s.events, (std::vector<int>{1, 11, 70}));
}
