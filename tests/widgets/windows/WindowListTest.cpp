// The program's windows from front to back, as shows and activations move
// them.
#include "widgets/windows/WindowList.h"

#include "support/TestSupport.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace kavio {
namespace {

class WindowListTest : public ::testing::Test {
protected:
    // The list is program-wide and reached through static calls, so this runs again before each
    // test in the same process.
    void SetUp() override { WindowList::Install(); }

    // A shown top-level window of the given name.
    std::unique_ptr<QWidget> Window(const char* name, Qt::WindowFlags flags = Qt::Window) {
        // The window has no parent, so the returned pointer is its only owner and resetting it
        // destroys the window.
        auto w = std::make_unique<QWidget>(nullptr, flags);
        w->setObjectName(QString::fromLatin1(name));
        w->resize(120, 80);
        w->show();
        return w;
    }
    static void Activate(QWidget* w) {
        w->activateWindow();
        // Activation may arrive later through the event loop, hence the wait of up to 2 seconds.
        // The result is dropped: a timeout shows up as a wrong order in the caller's next
        // expectation.
        test::WaitUntil([w] { return QApplication::activeWindow() == w; }, 2000);
    }
    // The names of the listed windows that this test made.
    static QStringList Names() {
        QStringList out;
        // Unnamed windows are skipped, so others still open in the process do not disturb the
        // expected names; the front-to-back order is kept.
        for (QWidget* w : WindowList::FrontToBack())
            if (!w->objectName().isEmpty()) out << w->objectName();
        return out;
    }
};

TEST_F(WindowListTest, ShowingAndActivatingBringToTheFront) {
    auto a = Window("A");
    auto b = Window("B");
    auto c = Window("C");
    EXPECT_EQ(Names(), QStringList({"C", "B", "A"})) << "each new window opens in front";

    // From C, B, A only the activated window moves: A goes to the front and C and B keep their
    // order behind it.
    Activate(a.get());
    EXPECT_EQ(Names(), QStringList({"A", "C", "B"}));
    EXPECT_EQ(WindowList::FrontWindow(), a.get());

    WindowList::BringToFront(b.get());
    EXPECT_EQ(Names(), QStringList({"B", "A", "C"}));

    a->hide();
    EXPECT_EQ(Names(), QStringList({"B", "C"}));
    a->show();
    EXPECT_EQ(Names(), QStringList({"A", "B", "C"})) << "shown again: in front";

    b.reset();
    EXPECT_EQ(Names(), QStringList({"A", "C"})) << "a destroyed window leaves the list";
    // Closing only hides the window here, as nothing asks Qt to delete it on close; the pointer
    // still owns it.
    a->close();
    EXPECT_EQ(Names(), QStringList({"C"}));
}

TEST_F(WindowListTest, PopupsChildrenAndIgnoredWindowsNeverCount) {
    auto a = Window("A");
    QMenu menu;
    // The menu, the tooltip and the child are all named, because Names() would otherwise drop them
    // and the check could not fail.
    menu.setObjectName(QStringLiteral("menu"));
    menu.addAction(QStringLiteral("x"));
    menu.popup(QPoint(10, 10));
    auto tip = Window("tip", Qt::ToolTip);
    QWidget child(a.get());
    child.setObjectName(QStringLiteral("child"));
    child.show();

    auto drag = std::make_unique<QWidget>();
    drag->setObjectName(QStringLiteral("drag"));
    // Set before the first show, since showing is what puts a window in the list.
    WindowList::SetIgnored(drag.get(), true);
    drag->show();
    EXPECT_TRUE(WindowList::IsIgnored(drag.get()));
    EXPECT_EQ(Names(), QStringList({"A"}));

    WindowList::SetIgnored(drag.get(), false);
    // The window is already visible, so no show event will list it again; it is brought in by an
    // explicit call.
    WindowList::BringToFront(drag.get());
    EXPECT_EQ(Names(), QStringList({"drag", "A"}));
    WindowList::SetIgnored(drag.get(), true);
    EXPECT_EQ(Names(), QStringList({"A"})) << "ignored wherever it stands";
    menu.close();
}

TEST_F(WindowListTest, NoWindowsNoFront) {
    // This test reads the whole list instead of Names(), so windows left visible by anything else,
    // named or not, must go first.
    for (QWidget* w : WindowList::FrontToBack()) w->hide();
    EXPECT_TRUE(WindowList::FrontToBack().isEmpty());
    EXPECT_EQ(WindowList::FrontWindow(), nullptr);
    WindowList::BringToFront(nullptr);
    auto hidden = std::make_unique<QWidget>();
    WindowList::BringToFront(hidden.get());
    EXPECT_TRUE(WindowList::FrontToBack().isEmpty()) << "a hidden window is not brought in";
}

} // namespace
} // namespace kavio
