// Fixture of the tab bar tests: a bar with a fake clock, scripted keys and a
// drag-window factory that records its calls; every event of the bar written
// down in order as text; mouse and drag events sent as the window system
// would.
#pragma once

#include "core/input/KeyState.h"
#include "folderview/tabs/MivoTabAddTabItem.h"
#include "folderview/tabs/MivoTabBar.h"
#include "folderview/tabs/MivoTabSepBar.h"
#include "support/QtPrinters.h"
#include "widgets/tween/MivoTweenContainer.h"

#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kavio::test {

// The bar with its protected parts open to the tests.
class TestBar : public MivoTabBar {
public:
    using MivoTabBar::Arrange;
    using MivoTabBar::SysTabIndexAtPoint;
    using MivoTabBar::TweenContainer;

    MivoTabItem* At(int i) const { return GetTabArr().at(size_t(i)).get(); }
    MivoTabItem* AddTab() const { return GetSysTabArr().at(0).get(); }
};

// The item with its areas and paint steps open to the tests.
class OpenItem : public MivoTabItem {
public:
    using MivoTabItem::MivoTabItem;
    using MivoTabItem::AreaCloseBox;
    using MivoTabItem::AreaIcon;
    using MivoTabItem::AreaInfo;
    using MivoTabItem::AreaItem;
    using MivoTabItem::AreaTitle;
};

// Stands in for the tab drag window: writes down each drag it is asked to carry.
class FakeDragWindow : public MivoTabDragWindow {
public:
    explicit FakeDragWindow(std::vector<MivoTabItem*>& started) : started_(started) {}
    void StartDrag(MivoTabItem* item) override { started_.push_back(item); }

private:
    std::vector<MivoTabItem*>& started_;
};

class TabBarFixture : public ::testing::Test {
public:
    void SetUp() override { bar = MakeBar(); }

    // An open bar of the size, with the fixture's clock, keys and drag
    // windows, its events written to `events`.
    template <class Bar = TestBar>
    std::unique_ptr<Bar> MakeBar(int w = 600, int h = 23) {
        auto made = std::make_unique<Bar>();
        made->resize(w, h);
        made->SetClock([this] { return nowUs; });
        made->SetKeyState(keys);
        made->SetDragWindowFactory([this](MivoTabBar&) -> MivoTabDragWindow* {
            windows.push_back(std::make_unique<FakeDragWindow>(dragsStarted));
            return windows.back().get();
        });
        Record(*made);
        made->Event_Open();
        return made;
    }

    // Tab titles "A", "B", ... for a bar of n tabs, tab `selected` current,
    // laid out; events cleared.
    void Tabs(int n, int selected = 0) {
        while (bar->TabCount() < n) bar->InsertNewTab(false, -1);
        for (int i = 0; i < n; ++i) bar->At(i)->Title = QString(QChar('A' + i));
        bar->ChangeTab(selected);
        bar->Paint();
        events.clear();
    }

    QStringList Titles() const {
        QStringList out;
        for (const MivoTabItemRef& t : bar->GetTabArr()) out << t->Title;
        return out;
    }

    // Lets every glide run to its end on the fake clock.
    void FinishGlides() {
        nowUs += 10'000'000;
        bar->TweenContainer()->Event_Action();
    }

    void Press(int x, int y = 10) { Send(QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton); }
    void Drag(int x, int y = 10) { Send(QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton); }
    void Release(int x, int y = 10) { Send(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton); }
    void Click(int x, int y = 10) {
        Press(x, y);
        Release(x, y);
    }
    void Hover(int x, int y = 10) { Send(QEvent::MouseMove, x, y, Qt::NoButton, Qt::NoButton); }

    // An outside drag of a file over the bar.
    void DragEnter(int x) {
        QDragEnterEvent e(QPoint(x, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar.get(), &e);
    }
    void DragOver(int x) {
        QDragMoveEvent e(QPoint(x, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar.get(), &e);
    }
    void DragLeave() {
        QDragLeaveEvent e;
        QApplication::sendEvent(bar.get(), &e);
    }
    // A whole drop at x: the drag enters there first, as every real drop's does.
    bool Drop(int x) {
        DragEnter(x);
        QDropEvent e(QPointF(x, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar.get(), &e);
        return e.isAccepted();
    }

    double nowUs = 1'000'000;
    std::shared_ptr<ScriptedKeyState> keys = std::make_shared<ScriptedKeyState>();
    std::vector<MivoTabItem*> dragsStarted;
    std::vector<std::unique_ptr<FakeDragWindow>> windows;
    QStringList events;
    QMimeData mime;
    std::unique_ptr<TestBar> bar;

private:
    void Record(MivoTabBar& b) {
        const auto title = [](MivoTabItem* item) { return item ? item->Title : QStringLiteral("nil"); };
        QObject::connect(&b, &MivoTabBar::TabAdded, [this, title](MivoTabItem* i) { events << "Added " + title(i); });
        QObject::connect(&b, &MivoTabBar::TabChanged, [this, title](MivoTabItem* p, MivoTabItem* n) {
            events << "Changed " + title(p) + ">" + title(n);
        });
        QObject::connect(&b, &MivoTabBar::TabRemoved, [this, title](MivoTabItem* i) { events << "Removed " + title(i); });
        QObject::connect(&b, &MivoTabBar::Open, [this] { events << "Open"; });
        QObject::connect(&b, &MivoTabBar::TabReordered, [this, title](MivoTabItem* i, int from, int to) {
            events << QStringLiteral("Reordered %1 %2>%3").arg(title(i)).arg(from).arg(to);
        });
        QObject::connect(&b, qOverload<MivoTabItem*, int, MivoTabBar*, int>(&MivoTabBar::TabTearoff),
                         [this, title](MivoTabItem* i, int index, MivoTabBar* target, int at) {
                             events << QStringLiteral("Tearoff %1 %2>%3 %4")
                                           .arg(title(i))
                                           .arg(index)
                                           .arg(target ? QStringLiteral("bar") : QStringLiteral("nil"))
                                           .arg(at);
                         });
        QObject::connect(&b, &MivoTabBar::TabDragStarted, [this, title](MivoTabItem* i) {
            events << "DragStarted " + title(i);
        });
        QObject::connect(&b, &MivoTabBar::DropObject, [this](const QMimeData* obj, int index, Qt::DropAction) {
            events << QStringLiteral("Drop %1%2").arg(index).arg(obj == &mime ? "" : " (other data)");
        });
    }

    void Send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF local(x, y);
        QMouseEvent event(type, local, bar->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar.get(), &event);
    }
};

} // namespace kavio::test
