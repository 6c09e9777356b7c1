// MivoTabBar: the model (tab list, selection, operations), the registry of
// live bars, the life cycle and the collaborators.
#include "folderview/tabs/MivoTabBar.h"

#include "core/util/Helpers.h"
#include "folderview/tabs/MivoTabAddTabItem.h"
#include "folderview/tabs/MivoTabSepBar.h"
#include "core/threads/WeakCall.h"
#include "widgets/tween/MivoTweenContainer.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QShowEvent>
#include <algorithm>

namespace kavio {

namespace {

// Live bars in opening order. Destroyed bars read as null and are dropped
// at the next registration.
std::vector<QPointer<MivoTabBar>>& Instances() {
    // A function's static is made at the first call, so the list exists whenever the first bar
    // registers.
    static std::vector<QPointer<MivoTabBar>> instances;
    return instances;
}

MivoTabDragFactory& ProgramDragFactory() {
    static MivoTabDragFactory factory;
    return factory;
}

} // namespace

void RegisterTabDragFactory(MivoTabDragFactory factory) { ProgramDragFactory() = std::move(factory); }

MivoTabDragFactory RegisteredTabDragFactory() { return ProgramDragFactory(); }

MivoTabBar::MivoTabBar(QWidget* parent)
    : QWidget(parent), keys_(SystemKeyState()), clock_(std::make_shared<ClockFn>(SystemClock())) {
    setMouseTracking(true);
    // No focus ring, no focus: the bar is worked with the mouse only.
    setFocusPolicy(Qt::NoFocus);
}

// In a destructor the virtual call reaches this class's Event_Close, not a subclass's override.
// After an accepted close it finds registered_ false and does nothing.
MivoTabBar::~MivoTabBar() { Event_Close(); }

// ---- collaborators

void MivoTabBar::SetKeyState(std::shared_ptr<const KeyState> keys) {
    keys_ = keys ? std::move(keys) : SystemKeyState();
}

// Replaces the function inside the shared holder, not the holder, so a tween container made
// earlier reads the new clock as well.
void MivoTabBar::SetClock(ClockFn clock) { *clock_ = clock ? std::move(clock) : SystemClock(); }

void MivoTabBar::SetDragWindowFactory(MivoTabDragFactory factory) { dragFactory_ = std::move(factory); }

void MivoTabBar::SetTabRemovingHandler(std::function<bool(MivoTabItem*, int)> handler) {
    tabRemovingHandler_ = std::move(handler);
}

void MivoTabBar::SetPaintBackgroundHandler(std::function<bool(QPainter&)> handler) {
    paintBackgroundHandler_ = std::move(handler);
}

void MivoTabBar::AcceptDragFormat(const QString& mimeType) {
    if (!dragFormats_.contains(mimeType)) dragFormats_ << mimeType;
    setAcceptDrops(true);
}

const KeyState& MivoTabBar::Keys() const { return *keys_; }

double MivoTabBar::Now() const { return (*clock_)(); }

// ---- life cycle

void MivoTabBar::Event_Open() {
    if (opened_) return;
    // Set first, so a nested call, for instance a slot of Open that shows the bar, returns at
    // once. It also stays set when a factory throws, and the step is not run a second time.
    opened_ = true;
    _RegistInstance(this);
    registered_ = true;
    TabList.push_back(NewTabItem());
    SelectedIndex = 0;
    SysTabList.push_back(NewAddTabItem());
    sepBar_ = NewSepBar();
    Q_EMIT Open();
    Paint();
}

void MivoTabBar::Event_Close() {
    // Tests registered_ and not opened_, so closing a bar that was never opened does nothing, and
    // neither does a second close.
    if (!registered_) return;
    registered_ = false;
    _UnRegistInstance(this);
}

void MivoTabBar::showEvent(QShowEvent* event) {
    Event_Open();
    QWidget::showEvent(event);
}

void MivoTabBar::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // A close that a handler refused leaves the bar in the registry.
    if (event->isAccepted()) Event_Close();
}

// ---- queries

MivoTabItem* MivoTabBar::GetAt(int index) const { return RefAt(index).get(); }

MivoTabItemRef MivoTabBar::RefAt(int index) const {
    // Covers the time before the Open step too: SelectedIndex is 0 while the list is empty, so
    // CrTab gives nullptr.
    if (index < 0 || index >= int(TabList.size())) return nullptr;
    return TabList[size_t(index)];
}

int MivoTabBar::CrIndex() const { return SelectedIndex; }

MivoTabItem* MivoTabBar::CrTab() const { return GetAt(SelectedIndex); }

std::vector<MivoTabItemRef> MivoTabBar::GetTabArr() const { return TabList; }

int MivoTabBar::TabCount() const { return int(TabList.size()); }

int MivoTabBar::IndexOf(const MivoTabItem* item) const {
    for (size_t i = 0; i < TabList.size(); ++i) {
        if (TabList[i].get() == item) return int(i);
    }
    return -1;
}

// ---- changes

void MivoTabBar::InsertNewTab(bool doSelect, int index) {
    MivoTabItemRef item = NewTabItem();
    // With 3 tabs, -1 and 7 both become 3, the end; 2 puts the new tab before the last one.
    if (index < 0 || index > TabCount() - 1) index = TabCount();
    TabList.insert(TabList.begin() + index, item);
    if (doSelect) {
        // The selection moves without TabChanged; listeners hear only TabAdded.
        SelectedIndex = index;
    } else if (index <= SelectedIndex) {
        // With B selected in A B C (index 1), an insertion at 1 pushes B to 2, and the index
        // follows it.
        ++SelectedIndex;
    }
    Q_EMIT TabAdded(item.get());
}

void MivoTabBar::ChangeTab(int index) {
    // With no tabs the range below would be 0 to -1.
    if (TabList.empty()) return;
    const int previous = SelectedIndex;
    // With 3 tabs, 7 selects 2 and -1 selects 0.
    SelectedIndex = int(Math::BetweenInt(index, 0, TabCount() - 1));
    if (SelectedIndex != previous) Q_EMIT TabChanged(GetAt(previous), GetAt(SelectedIndex));
}

void MivoTabBar::RemoveTab(int index) {
    if (index < 0 || index > TabCount() - 1 || TabCount() == 1) return;
    // This reference keeps the tab alive after it leaves the list, until the TabRemoved slots
    // called directly have returned.
    const MivoTabItemRef item = RefAt(index);
    if (Event_TabRemoving(item.get(), SelectedIndex)) return;
    // A handler may have changed the list (a nested removal) and still let
    // this one go on: remove the tab it was asked about, where it now stands,
    // and never the last one.
    index = IndexOf(item.get());
    if (index < 0 || TabCount() == 1) return;
    TabList.erase(TabList.begin() + index);
    // SelectedIndex is read after the handler ran, so a nested change counts. Removing the
    // selected B from A B C leaves index 1, now C; removing the selected C gives min(2, 1) = 1,
    // which is B. No TabChanged is raised.
    if (index == SelectedIndex) {
        SelectedIndex = std::min(index, TabCount() - 1);
    } else if (index < SelectedIndex) {
        --SelectedIndex;
    }
    Q_EMIT TabRemoved(item.get());
}

void MivoTabBar::TabReorder(int fromIndex, int toIndex) {
    if (fromIndex == toIndex || !GetAt(fromIndex) || !GetAt(toIndex)) return;
    const MivoTabItemRef item = RefAt(fromIndex);
    TabList.erase(TabList.begin() + fromIndex);
    // toIndex is the place in the finished list, so it needs no correction for the erased entry:
    // moving A from 0 to 2 in A B C D gives B C A D.
    TabList.insert(TabList.begin() + toIndex, item);
    const int s = SelectedIndex;
    if (fromIndex == s) {
        // The moved tab was the selected one, so the index goes with it.
        SelectedIndex = toIndex;
    } else if (fromIndex < s && s <= toIndex) {
        // The tabs between close up to the left: in that move a selected C goes from 2 to 1.
        SelectedIndex = s - 1;
    } else if (toIndex <= s && s < fromIndex) {
        // The other direction pushes them right: moving D from 3 to 1 gives A D B C, and a
        // selected B goes from 1 to 2.
        SelectedIndex = s + 1;
    }
    Q_EMIT TabReordered(item.get(), fromIndex, toIndex);
}

void MivoTabBar::TabTearoff(int index, MivoTabBar* targetBar, int targetIndex) {
    if (targetBar == this || !GetAt(index)) return;
    // TabCount() itself is allowed and means the place after the target's last tab. Without a
    // target bar the index is not checked.
    if (targetBar && (targetIndex < 0 || targetIndex > targetBar->TabCount())) return;
    // Holds the tab while the signal runs, since a slot may take it out of this bar.
    const MivoTabItemRef item = RefAt(index);
    Q_EMIT TabTearoff(item.get(), index, targetBar, targetIndex);
}

// ---- hooks and factories

bool MivoTabBar::Event_TabRemoving(MivoTabItem* item, int selectedIndex) {
    // Without a handler nothing is refused.
    return tabRemovingHandler_ ? tabRemovingHandler_(item, selectedIndex) : false;
}

bool MivoTabBar::Event_PaintBackground(QPainter& g) {
    return paintBackgroundHandler_ ? paintBackgroundHandler_(g) : false;
}

MivoTabItemRef MivoTabBar::NewTabItem() { return std::make_shared<MivoTabItem>(this); }

MivoTabItemRef MivoTabBar::NewAddTabItem() { return std::make_shared<MivoTabAddTabItem>(this); }

std::unique_ptr<MivoTabSepBar> MivoTabBar::NewSepBar() { return std::make_unique<MivoTabSepBar>(); }

MivoTweenContainer* MivoTabBar::TweenContainer() {
    // The QPointer turns null if the container is destroyed, and the next call then makes a new
    // one.
    if (!twCont_) {
        // The closure shares the clock holder instead of capturing the bar, so it follows SetClock
        // and does not depend on the bar's lifetime.
        const std::shared_ptr<ClockFn> clock = clock_;
        auto* container = new MivoTweenContainer(25, this, [clock] { return (*clock)(); });
        container->DefaultTweenType = MivoTween::EaseOut;
        // After every step the bar is repainted, without a new layout.
        container->OnUpdate = WeakCall(this, [this] { update(); });
        container->RemovedFinished = true;
        twCont_ = container;
    }
    return twCont_.data();
}

// ---- registry

void MivoTabBar::_RegistInstance(MivoTabBar* bar) {
    auto& instances = Instances();
    // Entries of destroyed bars are dropped here, so the list does not grow with them.
    instances.erase(std::remove(instances.begin(), instances.end(), nullptr), instances.end());
    instances.emplace_back(bar);
}

void MivoTabBar::_UnRegistInstance(MivoTabBar* bar) {
    auto& instances = Instances();
    // Works from the destructor as well: a QPointer is cleared only later, when the QWidget part
    // is destroyed, so the entry still equals bar.
    const auto it = std::find(instances.begin(), instances.end(), bar);
    if (it != instances.end()) instances.erase(it);
}

std::vector<MivoTabBar*> MivoTabBar::GetInstances(const QString& group) {
    std::vector<MivoTabBar*> out;
    for (const QPointer<MivoTabBar>& bar : Instances()) {
        // Bars whose TabGroup was left empty match an empty group, and so form a group of their
        // own.
        if (bar && bar->TabGroup.compare(group, Qt::CaseInsensitive) == 0) out.push_back(bar.data());
    }
    return out;
}

} // namespace kavio
