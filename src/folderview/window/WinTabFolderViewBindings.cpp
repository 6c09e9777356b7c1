// The binding of the members' events to the window's handlers, one function
// per member, in the order of the window's handler table.
#include "folderview/panels/grid/KavioFileViewPanel.h"
#include "folderview/tabs/FolderViewerDirTree.h"
#include "folderview/tabs/FolderViewerTabBar.h"
#include "folderview/toolbar/FolderViewerToolBar.h"
#include "folderview/window/BevelButton.h"
#include "folderview/window/FolderViewerSep.h"
#include "folderview/window/WinTabFolderView.h"
#include "search/IncrementalFileSearch.h"
#include "widgets/controls/SmoothSlider.h"
#include "widgets/lists/KavioFolderListbox.h"

#include <QtCore/QEvent>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

namespace kavio {

namespace {

// Runs a function when its watched object receives an event of one type.
class EventHook : public QObject {
public:
    // The hook becomes a child of the object it watches, so Qt deletes it with that object and the
    // caller keeps no pointer. Both must live in the same thread, because Qt ignores an event
    // filter from another one.
    EventHook(QObject* watched, QEvent::Type type, std::function<void()> fn)
        : QObject(watched), type_(type), fn_(std::move(fn)) {
        watched->installEventFilter(this);
    }

protected:
    // QObject::eventFilter returns false, so the event still reaches the watched object. A filter
    // sees the event first, which means fn_ runs before the object has handled it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type_) fn_();
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    // Holds its captures as plain pointers. The watched object outlives its child hook, but no
    // connection ties the window to it, so the window must still be alive whenever the event can
    // arrive.
    std::function<void()> fn_;
};

} // namespace

// The cast is unchecked, here and in the other binders: the caller must pass the member of exactly
// this type. Each member is to be bound once, since a second call would connect new lambdas and
// run every handler twice.
void WinTabFolderView::BindPanelM(QObject* member) {
    auto* panel = static_cast<KavioFileViewPanel*>(member);
    // The signal doesn't carry its sender, so the lambda captures the panel and hands it to the
    // handler. With the window as context, the connection ends when either the panel or the window
    // is destroyed.
    connect(panel, &KavioFileViewPanel::Open, this, [this, panel] { MPanelM_Open(panel); });
    connect(panel, &KavioFileViewPanel::ContextualMenuAction, this,
            [this, panel](QAction* item) { MPanelM_ContextualMenuAction(panel, item); });
    // The handler adds its entries to the emitter's own menu through the pointer. The bool it
    // returns is dropped here, as it is for the menu action above.
    connect(panel, &KavioFileViewPanel::ConstructContextualMenu, this,
            [this, panel](QMenu* base) { MPanelM_ConstructContextualMenu(panel, base); });
}

void WinTabFolderView::BindTabbar(QObject* member) { BindMTabbar(static_cast<FolderViewerTabBar*>(member)); }

// Bind before the bar emits Open: a signal sent earlier is lost, and MToolbar_Open is what sets
// the bar's left and right margins.
void WinTabFolderView::BindToolbar(QObject* member) {
    auto* bar = static_cast<FolderViewerToolBar*>(member);
    connect(bar, &FolderViewerToolBar::Open, this, [this, bar] { MToolbar_Open(bar); });
}

void WinTabFolderView::BindBack(QObject* member) {
    auto* button = static_cast<BevelButton*>(member);
    connect(button, &BevelButton::Action, this, [this, button] { MBack_Action(button); });
}

void WinTabFolderView::BindPrev(QObject* member) {
    auto* button = static_cast<BevelButton*>(member);
    connect(button, &BevelButton::Action, this, [this, button] { MPrev_Action(button); });
}

void WinTabFolderView::BindIconSize(QObject* member) {
    auto* slider = static_cast<SmoothSlider*>(member);
    // Leaving the slider is an event with no signal of its own, hence the filter. The hook isn't
    // leaked, as the slider owns it.
    new EventHook(slider, QEvent::Leave, [this, slider] { MIconSize_MouseExit(slider); });
    // The signal also fires when code sets the value, and its int is dropped because the handler
    // reads the slider itself. If the status already holds 96 and the slider moves to 96, only the
    // size label is rewritten and nothing is redrawn.
    connect(slider, &QSlider::valueChanged, this, [this, slider] { MIconSize_ValueChanged(slider); });
}

void WinTabFolderView::BindViewModeM(QObject* member) {
    auto* button = static_cast<BevelButton*>(member);
    connect(button, &BevelButton::Action, this, [this, button] { BBViewModeM_Action(button); });
    // The icon is chosen from the button's value at the moment of Open, so a value set beforehand
    // decides which picture shows.
    connect(button, &BevelButton::Open, this, [this, button] { BBViewModeM_Open(button); });
}

// Mirrors BindViewModeM. Each Action handler acts only if its button is on and the window is in
// the other mode, so pressing the current mode's button changes nothing.
void WinTabFolderView::BindViewModeS(QObject* member) {
    auto* button = static_cast<BevelButton*>(member);
    connect(button, &BevelButton::Action, this, [this, button] { BBViewModeS_Action(button); });
    connect(button, &BevelButton::Open, this, [this, button] { BBViewModeS_Open(button); });
}

void WinTabFolderView::BindSearch(QObject* member) {
    auto* field = static_cast<IncrementalFileSearch*>(member);
    // Focusing a result only selects it and scrolls the grid to it, and only for the
    // current-folder kind. Choosing one, bound below, opens it whatever its kind.
    connect(field, &IncrementalFileSearch::SearchFocused, this,
            [this, field](const KavioFileRef& file, const QString& kind) { TFSearch_SearchFocused(field, file, kind); });
    connect(field, &IncrementalFileSearch::SearchSelected, this,
            [this, field](const KavioFileRef& file, const QString& kind) {
                TFSearch_SearchSelected(field, file, kind);
            });
}

void WinTabFolderView::BindTimer(QObject* member) {
    auto* timer = static_cast<QTimer*>(member);
    // Every timeout starts another folder check on its own thread. Starting the timer is left to
    // other code.
    connect(timer, &QTimer::timeout, this, [this, timer] { TimerContInitChecker_Action(timer); });
}

void WinTabFolderView::BindSidebarSepV(QObject* member) {
    auto* sep = static_cast<FolderViewerSep*>(member);
    connect(sep, &FolderViewerSep::Open, this, [this, sep] { MSidebarSepV_Open(sep); });
    // Mouse down is a settable handler and not a signal because its result goes back to the
    // separator. It has no context object, so it must not be called once the window is gone.
    sep->SetMouseDownHandler([this, sep](int x, int y) { return MSidebarSepV_MouseDown(sep, x, y); });
    connect(sep, &FolderViewerSep::MouseDrag, this, [this, sep](int x, int y) { MSidebarSepV_MouseDrag(sep, x, y); });
}

void WinTabFolderView::BindDirList(QObject* member) {
    auto* tree = static_cast<FolderViewerDirTree*>(member);
    // Change, Open and DropObject are named through the tree's base classes, while the captured
    // pointer keeps the derived type that the handlers take.
    connect(tree, &MivoDirTree::Change, this, [this, tree](MivoFolderTreeListItem* item) { MDirList_Change(tree, item); });
    connect(tree, &MivoTreeList::Open, this, [this, tree] { MDirList_Open(tree); });
    // The drag data is passed on as a pointer and not copied, so the handler should finish with it
    // before returning.
    connect(tree, &SpringListBox::DropObject, this, [this, tree](const QMimeData* drag, int row, Qt::DropAction action) {
        MDirList_DropObject(tree, drag, row, action);
    });
}

void WinTabFolderView::BindPreviewS(QObject* member) {
    auto* list = static_cast<KavioFolderListbox*>(member);
    connect(list, &KavioFolderListbox::FileChanged, this, [this, list] { MPreviewS_FileChanged(list); });
    connect(list, &KavioFolderListbox::Change, this, [this, list] { MPreviewS_Change(list); });
}

void WinTabFolderView::BindSideSep(QObject* member) {
    auto* sep = static_cast<FolderViewerSep*>(member);
    connect(sep, &FolderViewerSep::Open, this, [this, sep] { MSideSep_Open(sep); });
    sep->SetMouseDownHandler([this, sep](int x, int y) { return MSideSep_MouseDown(sep, x, y); });
    connect(sep, &FolderViewerSep::MouseDrag, this, [this, sep](int x, int y) { MSideSep_MouseDrag(sep, x, y); });
    // This separator also reports the release, which the sidebar's binding doesn't listen for.
    connect(sep, &FolderViewerSep::MouseUp, this, [this, sep](int x, int y) { MSideSep_MouseUp(sep, x, y); });
}

void WinTabFolderView::BindUp(QObject* member) {
    auto* button = static_cast<BevelButton*>(member);
    connect(button, &BevelButton::Action, this, [this, button] { MUp_Action(button); });
}

void WinTabFolderView::BindScrollY(QObject* member) {
    auto* bar = static_cast<QScrollBar*>(member);
    // Fires for moves made by code as well as by the user, so a handler that sets the bar's value
    // to a new one would be entered again.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar] { MScrollY_ValueChanged(bar); });
}

} // namespace kavio
