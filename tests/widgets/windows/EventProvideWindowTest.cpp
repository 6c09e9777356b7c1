#include "widgets/windows/EventProvideWindow.h"

#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>
#include <vector>

using namespace kavio;

namespace {

class Window : public EventProvideWindow {
public:
    Window() { setGeometry(100, 100, 400, 300); }
    QScrollBar* ScrollX() const { return DefAcc_ScrollX; }
    QScrollBar* ScrollY() const { return DefAcc_ScrollY; }
    QWidget* Key() const { return DefAcc_Key; }

    int opens = 0;
    bool wheelResult = false;
    std::vector<QPoint> wheels;    // (deltaX, deltaY) as the subclass sees them
    std::vector<int> yAtWheel;     // the vertical bar's value when the subclass is called
    int mouseDowns = 0;

protected:
    void Open() override { ++opens; }
    bool MouseWheel(int, int, int dx, int dy) override {
        wheels.emplace_back(dx, dy);
        yAtWheel.push_back(DefAcc_ScrollY ? DefAcc_ScrollY->value() : -1);
        return wheelResult;
    }
    bool MouseDown(int, int) override {
        ++mouseDowns;
        return false;
    }
};

class KeyTarget : public QWidget, public DefaultKeyAccepter {
public:
    using QWidget::QWidget;
    QString typed;

protected:
    void keyPressEvent(QKeyEvent* e) override { typed += e->text(); }
};

DefaultScrollBar* Bar(QWidget* parent, Qt::Orientation o, QRect geometry) {
    auto* bar = new DefaultScrollBar(o, parent);
    bar->setRange(0, 100);
    bar->setSingleStep(7);
    bar->setGeometry(geometry);
    return bar;
}

// One wheel event at a window position, delivered as the platform does: to
// the native window.
void Wheel(QWidget* window, QPoint angleDelta, QPoint at = QPoint(200, 150)) {
    QWheelEvent e(at, window->mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window->windowHandle(), &e);
}

} // namespace

TEST(EventProvideWindow, WheelScrollsTheMarkedBarsWhereverThePointerIs) {
    Window w;
    auto* plain = new QScrollBar(Qt::Vertical, &w); // unmarked: never scrolled by the window
    plain->setRange(0, 100);
    plain->setGeometry(200, 100, 16, 100);          // right under the pointer
    auto* firstTall = Bar(&w, Qt::Vertical, QRect(0, 0, 16, 200));
    auto* wide = Bar(&w, Qt::Horizontal, QRect(20, 280, 300, 16));
    auto* tall = Bar(&w, Qt::Vertical, QRect(380, 0, 16, 280)); // later in order: wins
    w.show();
    ASSERT_EQ(w.opens, 1);
    EXPECT_EQ(w.ScrollY(), tall);
    EXPECT_EQ(w.ScrollX(), wide);

    std::vector<char> order;
    QObject::connect(tall, &QScrollBar::valueChanged, [&] { order.push_back('y'); });
    QObject::connect(wide, &QScrollBar::valueChanged, [&] { order.push_back('x'); });

    Wheel(&w, QPoint(0, -120)); // one notch towards the user: down
    EXPECT_EQ(tall->value(), 7);
    EXPECT_EQ(wide->value(), 0);
    Wheel(&w, QPoint(-240, 0)); // two notches to the right
    EXPECT_EQ(wide->value(), 14);
    order.clear();
    Wheel(&w, QPoint(-120, -120)); // both: the vertical bar first
    EXPECT_EQ(order, (std::vector<char>{'y', 'x'}));
    EXPECT_EQ(tall->value(), 14);
    EXPECT_EQ(wide->value(), 21);
    // Smooth wheels: partial notches add up.
    Wheel(&w, QPoint(0, -60));
    EXPECT_EQ(tall->value(), 14);
    Wheel(&w, QPoint(0, -60));
    EXPECT_EQ(tall->value(), 21);
    // Up, and at the ends the bar stays within its range.
    Wheel(&w, QPoint(0, 120 * 10));
    EXPECT_EQ(tall->value(), 0);
    tall->setValue(100);
    Wheel(&w, QPoint(0, -120));
    EXPECT_EQ(tall->value(), 100);

    EXPECT_EQ(firstTall->value(), 0);
    EXPECT_EQ(plain->value(), 0);
    // The subclass hears every step after the bars have moved.
    ASSERT_EQ(w.wheels.size(), 6u);
    EXPECT_EQ(w.wheels[0], QPoint(0, 1));
    EXPECT_EQ(w.yAtWheel[0], 7);
    EXPECT_EQ(w.wheels[1], QPoint(2, 0));
    EXPECT_EQ(w.wheels[2], QPoint(1, 1));
    EXPECT_EQ(w.wheels[4], QPoint(0, -10));
}

TEST(EventProvideWindow, WithoutMarkedBarsTheWheelGoesToTheControlUnderThePointer) {
    Window w;
    auto* plain = new QScrollBar(Qt::Vertical, &w);
    plain->setRange(0, 100);
    plain->setGeometry(190, 100, 20, 100);
    w.show();
    EXPECT_EQ(w.ScrollY(), nullptr);
    Wheel(&w, QPoint(0, -120), QPoint(200, 150));
    EXPECT_GT(plain->value(), 0);
    EXPECT_EQ(w.wheels.size(), 1u);

    // A subclass that takes the wheel keeps it from the control.
    const int before = plain->value();
    w.wheelResult = true;
    Wheel(&w, QPoint(0, -120), QPoint(200, 150));
    EXPECT_EQ(plain->value(), before);
}

TEST(EventProvideWindow, MarkedBarsAreFoundOnceAtOpenAndBySquareOrientation) {
    Window w;
    auto* square = Bar(&w, Qt::Vertical, QRect(0, 0, 20, 20));
    w.show();
    EXPECT_EQ(w.ScrollY(), square);
    // Added after opening: not considered.
    auto* late = Bar(&w, Qt::Vertical, QRect(50, 0, 16, 200));
    w.hide();
    w.show();
    EXPECT_EQ(w.opens, 1);
    EXPECT_EQ(w.ScrollY(), square);
    Wheel(&w, QPoint(0, -120));
    EXPECT_EQ(late->value(), 0);
    EXPECT_EQ(square->value(), 7);
}

TEST(EventProvideWindow, BackgroundClickRoutesKeysToTheMarkedControl) {
    Window w;
    auto* edit = new QLineEdit(&w);
    edit->setGeometry(10, 10, 150, 24);
    auto* keys = new KeyTarget(&w);
    keys->setFocusPolicy(Qt::StrongFocus);
    keys->setGeometry(10, 50, 150, 150);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.Key(), keys);

    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(300, 250)); // background
    EXPECT_EQ(w.mouseDowns, 1); // the subclass returned false: focus moved anyway
    EXPECT_TRUE(keys->hasFocus());
    QTest::keyClick(w.windowHandle(), Qt::Key_A);
    QTest::keyClick(w.windowHandle(), Qt::Key_B);
    EXPECT_EQ(keys->typed, "ab");
    EXPECT_TRUE(edit->text().isEmpty());

    // A press on a control is the control's, not the background's.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w.mouseDowns, 1);
    EXPECT_TRUE(edit->hasFocus());
}
