// MenuBar: the runtime's menu bar: the menu titles in order, each a MenuItem
// whose submenu is the menu. One bar is shared by the application and all
// its windows (Menus::SetMenuBar); each window shows it in a QMenuBar of its
// own (ShowIn), so every window sees the same item objects.
//
// Shortcuts: every item of the bar is also attached to a hidden widget of the
// bar with the application-wide shortcut context, so an item's shortcut works
// in any window of the program that no modal dialog blocks, whether or not
// that window shows the bar; a disabled or hidden item's shortcut does not
// fire. Opening a menu of the bar runs Menus::RunEnablingPass first (when
// this is the application's bar).
//
// The keyboard reaches the menus: F10 opens the first menu of the active
// window's bar (the arrow keys then go from menu to menu, Escape leaves),
// and Alt with a title's mnemonic opens that menu (MenuItem::SetMnemonic).
//
// Main thread only; made after the QApplication. Only InstallClone raises
// (NilObjectException when the bar holds no template for the clone). The bar
// owns its titles (and through them every item); the QMenuBars belong to
// their windows.
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <cstdint>
#include <memory>

class QMenuBar;
class QWidget;

namespace kavio {

class MenuItem;

class MenuBar : public QObject {
    Q_OBJECT
public:
    explicit MenuBar(QObject* parent = nullptr);
    ~MenuBar() override;

    // Puts a menu title at the end of the bar (and of every QMenuBar showing
    // it) and gives it to the bar; the title gets its (empty) menu now.
    void Append(MenuItem* title);
    int64_t Count() const { return int64_t(titles_.size()); }
    // The title at a 0-based position; nullptr outside.
    MenuItem* Item(int64_t position) const;
    // The title with this name (letter case ignored); nullptr for none.
    MenuItem* FindChild(const QString& name) const;

    // Every item of the bar, depth first in display order, titles included
    // (MenuItems only: other actions put in a menu are left out).
    QList<MenuItem*> AllItems() const;
    // The first item of the bar with this name, letter case ignored; with an
    // index, the one of that name whose Index is `index`. nullptr for none.
    MenuItem* Find(const QString& name) const;
    MenuItem* Find(const QString& name, int64_t index) const;

    // Installs a new member of an item set: the clone takes the next free
    // Index above every same-named item (1 or more; the template keeps 0) and
    // goes directly after the set's last member, in the submenu of the set's
    // template (the item of the clone's name with Index 0). The bar then owns
    // it. Raises NilObjectException, and leaves the clone to the caller, when
    // the bar holds no such template.
    void InstallClone(MenuItem* clone);

    // A new QMenuBar in the window showing the bar's menus, set as the
    // window's menu bar (QMainWindow) or its layout's; later titles join it.
    QMenuBar* ShowIn(QWidget* window);
    // Opens the first visible menu of the bar shown in the window, as F10
    // does; false when the window shows none.
    bool EnterMenuBar(QWidget* window);

    // Called by MenuItem when an item joins the bar's tree.
    void Adopt(MenuItem* item);

private:
    QList<MenuItem*> titles_;
    QList<QPointer<QMenuBar>> shown_;
    std::unique_ptr<QWidget> shortcutAnchor_;
};

} // namespace kavio
