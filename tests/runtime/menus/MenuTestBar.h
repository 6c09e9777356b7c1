// A small menu bar for the framework's tests: the application's bar while it
// lives, with a File menu (a group, a submenu) and a View menu.
#pragma once

#include "runtime/menus/MenuBar.h"
#include "runtime/menus/MenuItem.h"
#include "runtime/menus/MenuWindow.h"
#include "runtime/menus/Menus.h"

#include <QtWidgets/QWidget>
#include <memory>

namespace kavio::test {

// The name serves as the caption too, until a caller sets another. The item is appended before it
// is returned, so callers may ignore the result.
inline MenuItem* AddItem(MenuItem* parent, const char* name, const char* shortcut = "", bool autoEnable = false,
                         int64_t index = 0) {
    auto* item = new MenuItem(QString::fromLatin1(name), QString::fromLatin1(name));
    item->AutoEnable = autoEnable;
    item->Index = index;
    item->SetShortcutText(QString::fromLatin1(shortcut));
    parent->Append(item);
    return item;
}

// Menus holds state shared by the whole process, so only one such bar should live at a time.
struct MenuTestBar {
    MenuTestBar() {
        // Clears what an earlier test may have left, before this bar is registered.
        Menus::ResetForTesting();
        file = new MenuItem(QStringLiteral("UntitledMenu23"), QStringLiteral("File"));
        bar.Append(file);
        AddItem(file, "FileNew", "Cmd+N");
        AddItem(file, "FileAddTab", "Cmd+T", true);
        // The caption "-" is what marks a separator.
        AddItem(file, "UntitledMenu32")->SetCaption(QStringLiteral("-"));
        exportMenu = AddItem(file, "FileExport");
        // Three items share one name and differ only in their index, 0 to 2; Get needs that index
        // to tell them apart.
        for (int i = 0; i < 3; ++i) AddItem(exportMenu, "FileExchangeTo", "", false, i);
        view = new MenuItem(QStringLiteral("View"), QStringLiteral("View"));
        bar.Append(view);
        AddItem(view, "ViewSidebar", "Cmd+Option+S");
        AddItem(view, "ViewOrgsize", "Cmd+=");
        AddItem(view, "ViewLarge", "Cmd++");
        Menus::SetMenuBar(&bar);
        // Asked anew at each call, so a test can change the front window simply by setting front.
        Menus::SetFrontWindowSource([this] { return front; });
    }
    // Runs before the members are destroyed, so Menus lets go of the bar and of the source that
    // uses this object while both still exist.
    ~MenuTestBar() { Menus::ResetForTesting(); }

    MenuItem* Get(const char* name, int64_t index = 0) const { return bar.Find(QString::fromLatin1(name), index); }
    // A window in front that takes part in the menus.
    MenuWindow* FrontWindow() {
        // Made on first use and then kept, so repeated calls give the same window; tests that
        // never call this need no widget.
        if (!window) window = std::make_unique<QWidget>();
        front = window.get();
        return MenuWindow::For(window.get());
    }

    MenuBar bar;
    MenuItem* file = nullptr;
    MenuItem* exportMenu = nullptr;
    MenuItem* view = nullptr;
    std::unique_ptr<QWidget> window;
    // Not owned; null means that no window is in front, as at the start.
    QWidget* front = nullptr;
};

} // namespace kavio::test
