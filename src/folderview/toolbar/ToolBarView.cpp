// ToolBarView: opening and closing, the store, drawing and choosing items.
// The mouse, drops and the drag reports are in ToolBarViewInput.cpp.
#include "folderview/toolbar/ToolBarView.h"

#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "folderview/toolbar/ToolBarScript.h"

#include <QtGui/QPainter>
#include <QtGui/QPalette>

namespace kavio {

ToolBarView::ToolBarView(QWidget* parent) : QWidget(parent), clock_(SystemClock()), mouse_(SystemMouseState()) {
    // Moves with the button up matter between a drag's release and the drag
    // window's next tick.
    setMouseTracking(true);
}

ToolBarView::~ToolBarView() { Event_Close(); }

void ToolBarView::SetClock(ClockFn clock) { clock_ = clock ? std::move(clock) : SystemClock(); }

void ToolBarView::SetMouseState(std::shared_ptr<const MouseState> mouse) {
    mouse_ = mouse ? std::move(mouse) : SystemMouseState();
}

void ToolBarView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!opened_) OpenBar();
}

void ToolBarView::OpenBar() {
    opened_ = true;
    EnableToAppend = true;
    EnableToArrange = true;
    EnableToremove = true;
    Event_Open();
    setAcceptDrops(EnableToAppend);
}

void ToolBarView::Event_Close() { SetTargetDB(nullptr); }

void ToolBarView::SetImg(const Picture& picture) {
    backImg_ = picture;
    update();
}

void ToolBarView::SetTargetDB(const ToolBarDBRef& store) {
    const ToolBarDBRef previous = db_;
    db_ = store;
    if (store) store->RegistView(this);
    if (!previous || previous == store) return;
    previous->ReleaseView(this);
    // A drag running when the bar lets go of its store: the item shows again
    // on the store's other bars.
    if (isDragging_ && focusedItem_) {
        focusedItem_->Visible = true;
        previous->UpdateAll();
    }
}

void ToolBarView::Redraw() {
    if (db_) db_->UpdateAll();
}

void ToolBarView::Arrange() {
    if (db_) db_->UpdateWithAnimation(this);
}

void ToolBarView::SelectItem(const ToolBarItemRef& item) {
    if (!item) return;
    const KavioFileRef target = item->GetKFItem();
    if (!target) return;
    ++choosing_;
    StartDetachedBackgroundThread("toolbar-choose", [bar = QPointer<ToolBarView>(this), target] {
        const FolderItem file = target->GetFolderItem();
        std::shared_ptr<ToolBarScript> script;
        FileStat facts;
        if (!file.IsNull()) {
            if (file.Name().endsWith(QStringLiteral(".ppref"), Qt::CaseInsensitive))
                script = std::make_shared<ToolBarScript>(file);
            else
                facts = file.Stat(StatLinks::Follow);
        }
        MainThreadCallbackExecutor::Post([bar, target, file, script, facts] {
            if (!bar) return;
            --bar->choosing_;
            if (file.IsNull()) return;
            if (script) script->Execute();
            else bar->Event_ItemSelected(target, file, facts);
        });
    });
}

void ToolBarView::paintEvent(QPaintEvent*) {
    QPainter g(this);
    if (PlotDirectMode) {
        if (db_) db_->UpdatePlot(g, MarginLeftPx, 0);
    } else if (backImg_) {
        g.drawImage(0, 0, backImg_->Image());
    }
    Event_Paint(g);
}

} // namespace kavio
