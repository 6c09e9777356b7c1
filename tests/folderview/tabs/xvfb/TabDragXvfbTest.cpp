// A tab dragged from one real window's bar into another's, on a real X
// server (run inside xvfb-run): real window places, the program's window
// list, the source bar's own mouse events.
#include "folderview/tabs/MivoTabBar.h"
#include "folderview/tabs/MivoTabDragging.h"
#include "widgets/windows/WindowList.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
#include <memory>

using namespace kavio;

namespace {

class TabDragXvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "no X server (platform " << QGuiApplication::platformName().toStdString() << ")";
        }
        WindowList::Install();
    }

    // A 500 x 200 window at (x, y) with a tab bar of the group along its top.
    MivoTabBar* Window(QWidget& w, int x, int y) {
        w.setGeometry(x, y, 500, 200);
        auto* bar = new MivoTabBar(&w);
        bar->TabGroup = QStringLiteral("Folders");
        bar->setGeometry(0, 0, 500, 23);
        bar->Event_Open();
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return bar;
    }
};

} // namespace

TEST_F(TabDragXvfbTest, ATabDraggedIntoAnotherWindowsBarMovesThere) {
    QWidget w1, w2;
    MivoTabBar* source = Window(w1, 100, 100);
    MivoTabBar* target = Window(w2, 300, 500);
    source->InsertNewTab(false, -1);
    source->GetTabArr()[1]->Title = QStringLiteral("Moving");
    source->Paint();
    ASSERT_EQ(w1.geometry().topLeft(), QPoint(100, 100));

    // The pointer as the drag window reads it at the start; everything after
    // comes from the bar's own events.
    auto mouse = std::make_shared<ScriptedMouseState>();
    mouse->SetButtonDown(true);
    QPointer<MivoTabDragging> drag;
    source->SetDragWindowFactory([&](MivoTabBar&) -> MivoTabDragWindow* {
        drag = new MivoTabDragging();
        drag->SetMouseState(mouse);
        return drag;
    });
    // The owner answers the hand-over by moving the tab.
    QStringList handed;
    QObject::connect(source, qOverload<MivoTabItem*, int, MivoTabBar*, int>(&MivoTabBar::TabTearoff),
                     [&](MivoTabItem* item, int index, MivoTabBar* to, int at) {
                         handed << QStringLiteral("%1 %2 %3 %4").arg(item->Title).arg(index).arg(to == target).arg(at);
                         if (!to) return;
                         to->InsertNewTab(true, at);
                         to->GetTabArr()[size_t(at)]->Title = item->Title;
                         source->RemoveTab(index);
                         to->Paint();
                         source->Paint();
                     });

    const QPoint grab(180, 10); // on the second tab
    QTest::mousePress(source, Qt::LeftButton, {}, grab);
    const QPoint pulled = grab + QPoint(12, 0);
    mouse->SetPosition({source->mapToGlobal(pulled).x(), source->mapToGlobal(pulled).y()});
    QTest::mouseMove(source, pulled);
    ASSERT_TRUE(drag);
    EXPECT_TRUE(drag->isVisible());
    EXPECT_EQ(drag->TargetItem()->Title, "Moving");

    // Across the desktop (no window: the content shows), then over the
    // other window's bar, right of its only tab.
    QTest::mouseMove(source, source->mapFromGlobal(QPoint(900, 420)));
    EXPECT_EQ(drag->LastViewMode(), 2);
    const QPoint over = source->mapFromGlobal(target->mapToGlobal(QPoint(300, 10)));
    QTest::mouseMove(source, over);
    EXPECT_EQ(drag->LastViewMode(), 1);
    EXPECT_EQ(drag->pos(), target->mapToGlobal(QPoint(300, 10)) - QPoint(drag->PLocal().x, drag->PLocal().y));
    mouse->SetButtonDown(false);
    QTest::mouseRelease(source, Qt::LeftButton, {}, over);

    EXPECT_EQ(handed, QStringList{"Moving 1 1 1"});
    ASSERT_EQ(target->TabCount(), 2);
    EXPECT_EQ(target->GetTabArr()[1]->Title, "Moving");
    EXPECT_EQ(target->CrIndex(), 1);
    EXPECT_EQ(source->TabCount(), 1);
    EXPECT_EQ(source->DragMode(), MivoTabBar::kDragNone);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(drag.isNull());
}
