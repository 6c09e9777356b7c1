/*
 * Builds the tabbed folder window from a table of member designs and answers later lookups of
 * those members by name. The constructor sizes the window, then turns each table row into a
 * registered, placed and bound object, and registers the menu handlers last. The name table filled
 * on the way is the shared state: parents, tab order and the typed accessors are all resolved
 * through it, so a row must come after the row of its parent. Positions are converted between the
 * contents' coordinates and those of a member's parent, in one direction while building and in the
 * other when asked.
 */
#include "folderview/window/WinTabFolderView.h"

#include "folderview/commands/ViewerInterface.h"
#include "folderview/panels/SideFilePreview.h"
#include "folderview/panels/grid/KavioFileViewPanel.h"
#include "folderview/panels/single/KavioSingleViewPanel.h"
#include "folderview/tabs/FolderViewerDirTree.h"
#include "folderview/tabs/FolderViewerTabBar.h"
#include "folderview/toolbar/FolderViewerToolBar.h"
#include "folderview/window/BevelButton.h"
#include "folderview/window/FolderViewerSep.h"
#include "messages/MC.h"
#include "runtime/RuntimeException.h"
#include "search/IncrementalFileSearch.h"
#include "style/FittingFont.h"
#include "widgets/controls/SmoothSlider.h"
#include "widgets/lists/KavioFolderListbox.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <algorithm>

namespace kavio {

// Layout and CreateControls are virtual, but called from a constructor they run this class's
// versions, not the overrides of a derived class.
WinTabFolderView::WinTabFolderView(QWidget* parent) : ViewerBaseWindow(parent) {
    Layout();
    CreateControls();
    AddMenuHandlers(this);
}

WinTabFolderView::~WinTabFolderView() = default;

// The maker hands out a window without a parent, and nothing here keeps or deletes it.
void WinTabFolderView::RegisterMaker() {
    ViewerWindowFactory::SetMaker([]() -> ViewerBaseWindowIF* { return new WinTabFolderView(); });
}

// ---------------------------------------------------------------- construction

void WinTabFolderView::Layout() {
    setWindowTitle(MC::Kavio());
    // setWindowFlags replaces the whole set, so each title bar button the window shall have must
    // be named here.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint | Qt::WindowFullscreenButtonHint);
    resize(kWidth, kHeight);
    PlaceContents(); // the members are made on contents of this size
    setMinimumSize(kMinWidth, kMinHeight);
    setMaximumSize(kMaxEdge, kMaxEdge);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

void WinTabFolderView::CreateControls() { _CreateControls0(); }

void WinTabFolderView::_CreateControls0() {
    for (const MemberSpec& spec : MemberTable()) {
        QObject* member = MakeMember(spec);
        // Registered before setup, design and binding, so that those steps can already reach the
        // member by its name.
        RegisterMember(spec.name, member);
        if (spec.setup) (this->*spec.setup)(member);
        ApplyDesign(spec, member);
        // Bound last: what setup and design change on the member does not reach the window's
        // handlers through these bindings.
        if (spec.bind) (this->*spec.bind)(member);
    }
    ApplyTabOrder();
    // Started once all members exist. A QTimer fires from the event loop, so its handler cannot
    // run in the middle of the construction.
    TimerContInitChecker()->start();
}

QObject* WinTabFolderView::MakeMember(const MemberSpec& spec) {
    // A parent that is not registered yet raises NilObjectException here and ends the
    // construction.
    QWidget* parent = spec.parent ? MemberAs<QWidget>(spec.parent) : Contents();
    QObject* member = spec.make(parent);
    member->setObjectName(QString::fromLatin1(spec.name));
    return member;
}

void WinTabFolderView::RegisterMember(const char* name, QObject* member) {
    const QString key = QString::fromLatin1(name);
    // Names must be unique: a second insert would replace the first member in the hash, while the
    // name list would carry the name twice.
    members_.insert(key, member);
    memberNames_.append(key);
}

void WinTabFolderView::ApplyDesign(const MemberSpec& spec, QObject* member) {
    auto* widget = qobject_cast<QWidget*>(member);
    if (!widget) return; // the timer
    const QWidget* parent = widget->parentWidget();
    // The parent must have its own geometry by now, since its corner is subtracted. A member
    // designed at (200, 40) in a parent whose corner lies at (150, 30) is placed at (50, 10).
    const QPoint origin = parent == Contents() ? QPoint() : WindowRect(parent).topLeft();
    widget->setGeometry(QRect(QPoint(spec.left, spec.top) - origin, QSize(spec.width, spec.height)));
    // Needs the caption, which setup has set before, because the font is fitted to that text and
    // the designed width.
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setFont(FittingFont(label->font(), label->text(), spec.width));
    if (spec.locks) EdgeLocks::For(widget->parentWidget())->Lock(widget, spec.locks);
    // NoFocus refuses focus by click as well as by Tab.
    if (!spec.tabStop) widget->setFocusPolicy(Qt::NoFocus);
    widget->setEnabled(spec.enabled);
    widget->setVisible(spec.visible);
    widget->raise();
}

// The tab order: the window's members by their tab places, each followed by
// its own children by theirs.
void WinTabFolderView::ApplyTabOrder() {
    std::function<void(const char*, std::vector<QWidget*>&)> collect = [&](const char* parent,
                                                                           std::vector<QWidget*>& out) {
        std::vector<const MemberSpec*> children;
        for (const MemberSpec& spec : MemberTable()) {
            // Leaving a member out here also leaves out its children, since the recursion starts
            // only from collected members.
            if (spec.tab < 0) continue;
            // Compares the text, because equal literals need not share one address.
            const bool same = parent ? (spec.parent && qstrcmp(spec.parent, parent) == 0) : spec.parent == nullptr;
            if (same) children.push_back(&spec);
        }
        // Stable, so members with the same tab place keep their table order.
        std::stable_sort(children.begin(), children.end(),
                         [](const MemberSpec* a, const MemberSpec* b) { return a->tab < b->tab; });
        for (const MemberSpec* spec : children) {
            out.push_back(MemberAs<QWidget>(spec->name));
            // Goes down before the next sibling: with A at 0, B at 1 and C inside A, the order
            // becomes window, A, C, B.
            collect(spec->name, out);
        }
    };
    std::vector<QWidget*> order{this};
    collect(nullptr, order);
    // Qt orders only widgets that take focus: the window takes it for this
    // moment, so that the order starts right after it.
    const Qt::FocusPolicy policy = focusPolicy();
    setFocusPolicy(Qt::TabFocus);
    for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    setFocusPolicy(policy);
}

// The way back from ApplyDesign: a member at (50, 10) in a parent whose corner lies at (150, 30)
// answers (200, 40). The window and its contents both answer the contents' full size at (0, 0);
// null answers an empty rectangle. mapTo needs the contents to be an ancestor of the parent.
QRect WinTabFolderView::WindowRect(const QWidget* member) const {
    if (!member) return QRect();
    if (member == this || member == Contents()) return QRect(QPoint(), Contents()->size());
    const QWidget* parent = member->parentWidget();
    const QPoint origin = parent && parent != Contents() ? parent->mapTo(Contents(), QPoint()) : QPoint();
    return member->geometry().translated(origin);
}

// ---------------------------------------------------------------- members by name

QObject* WinTabFolderView::FindMember(const QString& name) const {
    const auto it = members_.constFind(name);
    // The hash holds QPointers, so a member deleted meanwhile reads as nullptr, just like a name
    // never registered.
    return it == members_.constEnd() ? nullptr : it.value().data();
}

QObject* WinTabFolderView::MemberOrRaise(const char* name) const {
    QObject* member = FindMember(QString::fromLatin1(name));
    if (!member) throw NilObjectException(QStringLiteral("No member named ") + QString::fromLatin1(name));
    return member;
}

// Must not return: MemberAs has no return statement after calling it.
void WinTabFolderView::RaiseWrongClass(const char* name) {
    throw IllegalCastException(QStringLiteral("Member of another class: ") + QString::fromLatin1(name));
}

// Each accessor looks its name up anew on every call, so the literal must match the table's name
// exactly, case included. Before the member is registered the call raises.
KavioFileViewPanel* WinTabFolderView::MPanelM() const { return MemberAs<KavioFileViewPanel>("MPanelM"); }
FolderViewerTabBar* WinTabFolderView::MTabbar() const { return MemberAs<FolderViewerTabBar>("MTabbar"); }
FolderViewerToolBar* WinTabFolderView::MToolbar() const { return MemberAs<FolderViewerToolBar>("MToolbar"); }
QLabel* WinTabFolderView::StaticText3() const { return MemberAs<QLabel>("StaticText3"); }
BevelButton* WinTabFolderView::MBack() const { return MemberAs<BevelButton>("MBack"); }
BevelButton* WinTabFolderView::MPrev() const { return MemberAs<BevelButton>("MPrev"); }
SmoothSlider* WinTabFolderView::MIconSize() const { return MemberAs<SmoothSlider>("MIconSize"); }
QLabel* WinTabFolderView::STSize() const { return MemberAs<QLabel>("STSize"); }
BevelButton* WinTabFolderView::BBViewModeM() const { return MemberAs<BevelButton>("BBViewModeM"); }
BevelButton* WinTabFolderView::BBViewModeS() const { return MemberAs<BevelButton>("BBViewModeS"); }
QLabel* WinTabFolderView::STSize1() const { return MemberAs<QLabel>("STSize1"); }
IncrementalFileSearch* WinTabFolderView::TFSearch() const { return MemberAs<IncrementalFileSearch>("TFSearch"); }
QLabel* WinTabFolderView::StaticText21() const { return MemberAs<QLabel>("StaticText21"); }
QLabel* WinTabFolderView::StaticText1() const { return MemberAs<QLabel>("StaticText1"); }
QTimer* WinTabFolderView::TimerContInitChecker() const { return MemberAs<QTimer>("TimerContInitChecker"); }
QWidget* WinTabFolderView::MSidebar() const { return MemberAs<QWidget>("MSidebar"); }
SideFilePreview* WinTabFolderView::MPreviewM() const { return MemberAs<SideFilePreview>("MPreviewM"); }
FolderViewerSep* WinTabFolderView::MSidebarSepV() const { return MemberAs<FolderViewerSep>("MSidebarSepV"); }
FolderViewerDirTree* WinTabFolderView::MDirList() const { return MemberAs<FolderViewerDirTree>("MDirList"); }
KavioFolderListbox* WinTabFolderView::MPreviewS() const { return MemberAs<KavioFolderListbox>("MPreviewS"); }
FolderViewerSep* WinTabFolderView::MSideSep() const { return MemberAs<FolderViewerSep>("MSideSep"); }
KavioSingleViewPanel* WinTabFolderView::MPanelS() const { return MemberAs<KavioSingleViewPanel>("MPanelS"); }
QLabel* WinTabFolderView::StaticText11() const { return MemberAs<QLabel>("StaticText11"); }
BevelButton* WinTabFolderView::MUp() const { return MemberAs<BevelButton>("MUp"); }
QScrollBar* WinTabFolderView::MScrollY() const { return MemberAs<QScrollBar>("MScrollY"); }
QLineEdit* WinTabFolderView::TF_Focus_Dummy() const { return MemberAs<QLineEdit>("TF_Focus_Dummy"); }

// ---------------------------------------------------------------- status

ViewerWindowStatusRef WinTabFolderView::WindowStatus() const { return VIF() ? VIF()->Status() : nullptr; }

// Null can come from either level, a window without controller or status, or a status without a
// current entry, so callers have to test the result.
ViewerStatusRef WinTabFolderView::CurrentStatus() const {
    const ViewerWindowStatusRef status = WindowStatus();
    return status ? status->GetStatus() : nullptr;
}

} // namespace kavio
