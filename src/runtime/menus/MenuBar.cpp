/*
 * Keeps the menu titles as one tree of actions and hands the same objects to each window's
 * QMenuBar, so a change to an item shows wherever the bar is shown. Append and Adopt bring items
 * in. The name lookups walk the tree afresh through Collect, so there is no index to keep current,
 * and InstallClone builds on them to place a new set member. Windows may delete their QMenuBars at
 * any time, so shown_ holds guarded pointers that are tested before use.
 */
#include "runtime/menus/MenuBar.h"

#include "runtime/RuntimeException.h"
#include "runtime/menus/MenuItem.h"
#include "runtime/menus/Menus.h"

#include <QtGui/QAction>
#include <QtWidgets/QLayout>
#include <algorithm>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QWidget>

namespace kavio {

namespace {

void Collect(MenuItem* item, QList<MenuItem*>& out) {
    out.append(item);
    for (int64_t i = 0; i < item->Count(); ++i) {
        // Child answers nullptr for a plain QAction in the submenu; the walk passes over it and
        // goes on.
        if (MenuItem* child = item->Child(i)) Collect(child, out);
    }
}

} // namespace

MenuBar::MenuBar(QObject* parent) : QObject(parent), shortcutAnchor_(std::make_unique<QWidget>()) {}

MenuBar::~MenuBar() {
    // The titles go first: their actions leave the anchor as they are deleted.
    const QList<MenuItem*> titles = titles_;
    // Emptied before the deletion, so that a lookup made while the items go down meets no deleted
    // title.
    titles_.clear();
    qDeleteAll(titles);
    if (Menus::CurrentBar() == this) Menus::SetMenuBar(nullptr);
}

void MenuBar::Append(MenuItem* title) {
    if (!title) return;
    title->setParent(this);
    titles_.append(title);
    QMenu* menu = title->EnsureSubmenu();
    connect(menu, &QMenu::aboutToShow, this, [this] {
        if (Menus::CurrentBar() == this) Menus::RunEnablingPass();
    });
    for (const QPointer<QMenuBar>& bar : shown_) {
        if (bar) bar->addAction(title);
    }
    Adopt(title);
}

MenuItem* MenuBar::Item(int64_t position) const {
    return position >= 0 && position < Count() ? titles_.at(int(position)) : nullptr;
}

MenuItem* MenuBar::FindChild(const QString& name) const {
    for (MenuItem* title : titles_) {
        if (SameItemName(title->Name(), name)) return title;
    }
    return nullptr;
}

QList<MenuItem*> MenuBar::AllItems() const {
    QList<MenuItem*> out;
    for (MenuItem* title : titles_) Collect(title, out);
    return out;
}

MenuItem* MenuBar::Find(const QString& name) const {
    for (MenuItem* item : AllItems()) {
        if (SameItemName(item->Name(), name)) return item;
    }
    return nullptr;
}

MenuItem* MenuBar::Find(const QString& name, int64_t index) const {
    for (MenuItem* item : AllItems()) {
        if (item->Index == index && SameItemName(item->Name(), name)) return item;
    }
    return nullptr;
}

void MenuBar::InstallClone(MenuItem* clone) {
    if (!clone) throw NilObjectException(QStringLiteral("MenuBar: no item to install"));
    MenuItem* first = Find(clone->Name(), 0);
    MenuItem* parent = first ? first->ParentItem() : nullptr;
    // A menu title has no ParentItem, so a title of the clone's name ends here just as a missing
    // template does. Nothing has been changed yet.
    if (!parent) throw NilObjectException(QStringLiteral("MenuBar: no template for ") + clone->Name());
    int64_t highest = 0;
    for (MenuItem* item : AllItems()) {
        if (SameItemName(item->Name(), clone->Name())) highest = std::max(highest, item->Index);
    }
    int64_t after = 0;
    // Positions count every action of the submenu, as Insert does. With the template at 2 and
    // members of Index 1 and 2 at 3 and 4, highest is 2 and after is 4: the clone gets Index 3 and
    // goes to position 5.
    for (int64_t position = 0; position < parent->Count(); ++position) {
        MenuItem* child = parent->Child(position);
        if (child && SameItemName(child->Name(), clone->Name())) after = position;
    }
    // Set before Insert, which announces the item through Menus::ItemAdded.
    clone->Index = highest + 1;
    parent->Insert(after + 1, clone);
}

QMenuBar* MenuBar::ShowIn(QWidget* window) {
    auto* bar = new QMenuBar(window);
    for (MenuItem* title : titles_) bar->addAction(title);
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        main->setMenuBar(bar);
    } else if (window && window->layout()) {
        window->layout()->setMenuBar(bar);
    }
    shown_.removeIf([](const QPointer<QMenuBar>& b) { return b.isNull(); });
    shown_.append(bar);
    // F10, the desktops' key to the menu bar, in this window (a key of the
    // window's own: the bar's item keys reach it through the bar).
    if (window) {
        // The QMenuBar is the parent, so the F10 action goes when that bar does.
        auto* enter = new QAction(bar);
        enter->setObjectName(QStringLiteral("EnterMenuBar"));
        enter->setShortcut(QKeySequence(Qt::Key_F10));
        enter->setShortcutContext(Qt::WindowShortcut);
        window->addAction(enter);
        connect(enter, &QAction::triggered, this, [this, window] { EnterMenuBar(window); });
    }
    return bar;
}

bool MenuBar::EnterMenuBar(QWidget* window) {
    if (!window) return false;
    for (const QPointer<QMenuBar>& bar : shown_) {
        // QWidget::window answers the top-level widget, so a widget nested inside a window matches
        // no bar here.
        if (!bar || bar->window() != window || !bar->isVisible()) continue;
        for (QAction* title : bar->actions()) {
            if (!title->isVisible() || !title->isEnabled()) continue;
            bar->setActiveAction(title);
            return true;
        }
    }
    return false;
}

void MenuBar::Adopt(MenuItem* item) {
    QList<MenuItem*> items;
    // The whole subtree, since an item may arrive with its submenu already filled. A QWidget holds
    // an action once, so adopting one again adds no second entry.
    Collect(item, items);
    for (MenuItem* each : items) {
        each->setShortcutContext(Qt::ApplicationShortcut);
        shortcutAnchor_->addAction(each);
    }
}

} // namespace kavio
