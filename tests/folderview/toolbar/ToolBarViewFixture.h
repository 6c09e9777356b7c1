// Fixture of the bar and drag-window tests: a window at (100, 200) with a bar
// 400 x 52 at (20, 10) of it, left margin 10, on a store of the items A, B
// and C (48 px wide: at 10..58, 62..110 and 114..162 of the bar), with a
// scripted mouse, one fake clock for the press, the ticks, the row's
// animation and the window fades, and the drag window's alphas recorded.
#pragma once

#include "ToolBarFixture.h"

#include "core/input/MouseState.h"
#include "folderview/tabs/WindowTransparentAnimater.h"
#include "folderview/tabs/ZbExWinMng.h"
#include "folderview/toolbar/ToolBarAnimater.h"
#include "folderview/toolbar/ToolBarItemWinDragging.h"
#include "folderview/toolbar/ToolBarView.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtTest/QTest>
#include <memory>
#include <vector>

namespace kavio::test {

// Keeps what the bar chose and, in a log that outlives it, the reports it
// was sent (passed on to the bar).
class RecordingBar : public ToolBarView {
public:
    explicit RecordingBar(QWidget* parent, std::shared_ptr<QStringList> reports)
        : ToolBarView(parent), reports_(std::move(reports)) {}

    QStringList chosen;

    void DraggingItemEnter(const ToolBarItemRef& item) override {
        Log(QStringLiteral("Enter ") + Name(item));
        ToolBarView::DraggingItemEnter(item);
    }
    void DraggingItemMove(const ToolBarItemRef& item, int64_t x, int64_t y) override {
        Log(QStringLiteral("Move %1 %2,%3").arg(Name(item)).arg(x).arg(y));
        ToolBarView::DraggingItemMove(item, x, y);
    }
    void DraggingItemExit(const ToolBarItemRef& item) override {
        Log(QStringLiteral("Exit ") + Name(item));
        ToolBarView::DraggingItemExit(item);
    }
    void DraggingItemDropIn(const ToolBarItemRef& item, int64_t x, int64_t y) override {
        Log(QStringLiteral("DropIn %1 %2,%3").arg(Name(item)).arg(x).arg(y));
        ToolBarView::DraggingItemDropIn(item, x, y);
    }
    void DraggingItemDropOut(const ToolBarItemRef& item) override {
        Log(QStringLiteral("DropOut ") + Name(item));
        ToolBarView::DraggingItemDropOut(item);
    }

protected:
    void Event_ItemSelected(const KavioFileRef& target, const FolderItem&, const FileStat&) override {
        chosen << target->DisplayName();
    }

private:
    static QString Name(const ToolBarItemRef& item) { return item ? item->GetKFItem()->DisplayName() : QString(); }
    void Log(const QString& line) { reports_->append(line); }

    std::shared_ptr<QStringList> reports_;
};

class ToolBarViewFixture : public ToolBarFixture {
protected:
    static constexpr int kBarX = 120, kBarY = 210; // the bar's top-left corner on the screen

    void SetUp() override {
        ToolBarFixture::SetUp();
        if (HasFatalFailure()) return;
        ZbExWinMng::SetClock([this] { return nowUs; });
        ZbExWinMng::SetAlphaSink([this](QWidget* w, double a) {
            if (qobject_cast<ToolBarItemWinDragging*>(w)) alphas.push_back(a);
        });
        NewStore();
        NewWindow();
    }
    void TearDown() override {
        if (ToolBarItemWinDragging* d = bar ? bar->DragWindow() : nullptr) delete d;
        window.reset();
        db.reset();
        ZbExWinMng::ResetForTesting();
        ZbExWinMng::SetAlphaSink(nullptr);
        ZbExWinMng::SetClock(nullptr);
        ToolBarFixture::TearDown();
    }

    // A fresh window with its bar on the store (the old one destroyed).
    void NewWindow() {
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 200, 600, 80);
        bar = new RecordingBar(window.get(), reports);
        bar->setGeometry(20, 10, 400, 52);
        bar->MarginLeftPx = 10;
        bar->SetClock([this] { return nowUs; });
        bar->SetMouseState(mouse);
        bar->SetTargetDB(db);
        window->show();
    }
    // A fresh store of A, B and C on fresh entry files (the bar moved over).
    void NewStore() {
        if (bar) bar->SetTargetDB(nullptr);
        db.reset();
        QDir(Data()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Data()));
        db = StoreOf({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        db->SetClock([this] { return nowUs; });
        if (bar) bar->SetTargetDB(db);
    }

    // ---- the mouse on the bar (x, y in bar coordinates)
    void Send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPoint global(kBarX + x, kBarY + y);
        mouse->SetPosition({global.x(), global.y()});
        QMouseEvent event(type, QPointF(x, y), QPointF(global), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    }
    void Press(int x, int y = 20) {
        mouse->SetButtonDown(true);
        Send(QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
    }
    void DragTo(int x, int y = 20) { Send(QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton); }
    // Releases, and waits for the choice a click makes.
    void Release(int x, int y = 20) {
        mouse->SetButtonDown(false);
        Send(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
        EXPECT_TRUE(WaitUntil([this] { return !bar->Choosing(); }));
    }
    // Presses on the item at x and pulls it 10 px right: a drag starts, the
    // window's own timer stopped (the tests tick by hand).
    ToolBarItemWinDragging* StartDrag(int x, int y = 20) {
        Press(x, y);
        DragTo(x + 10, y);
        ToolBarItemWinDragging* drag = bar->DragWindow();
        EXPECT_TRUE(drag && bar->IsDragging());
        if (drag) drag->TimerMCnt().stop();
        return drag;
    }
    // Moves the pointer (screen coordinates) and runs one tick.
    void Tick(ToolBarItemWinDragging* drag, int sx, int sy) {
        nowUs += 100'000;
        mouse->SetPosition({sx, sy});
        drag->TimerMCnt_Action();
    }
    // Lets the row's animation reach its end.
    void Settle() {
        nowUs += 250'000;
        if (ToolBarAnimater* a = db->Animater()) a->Event_Action();
    }
    static bool Gone(const QPointer<ToolBarItemWinDragging>& drag) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return drag.isNull();
    }
    QStringList Hidden() const {
        QStringList out;
        for (const ToolBarItemRef& item : db->Items)
            if (!item->Visible) out << item->GetKFItem()->DisplayName();
        return out;
    }

    double nowUs = 1'000'000'000.0;
    std::shared_ptr<ScriptedMouseState> mouse = std::make_shared<ScriptedMouseState>();
    std::shared_ptr<QStringList> reports = std::make_shared<QStringList>();
    std::vector<double> alphas;
    ToolBarDBRef db;
    std::unique_ptr<QWidget> window;
    RecordingBar* bar = nullptr;
};

} // namespace kavio::test
