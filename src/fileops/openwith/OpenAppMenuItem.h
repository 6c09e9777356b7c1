// OpenAppMenuItem: one entry of an open-with submenu. Holds one application
// and the files to open with it, shows the application's name and 16-px icon,
// and when chosen starts the application with those of its files the
// application opens (each file one argument).
//
// An item made without an existing application reads "App Not Found.", has
// no icon and does nothing. Main thread only. The item's parent (its menu)
// owns it; Clone's copy belongs to the caller.
#pragma once

#include "platform/cocoa/Foundation.h"
#include "platform/corefoundation/LaunchServices.h"
#include "runtime/FolderItem.h"
#include "runtime/menus/MenuItem.h"

#include <QtCore/QList>
#include <optional>

namespace kavio {

class OpenAppMenuItem : public MenuItem {
    Q_OBJECT
public:
    OpenAppMenuItem(const std::optional<CocoaLibMod::NSURL>& application, const QList<FolderItem>& files,
                    bool isDefault, QObject* parent = nullptr);
    // The same with the application's facts learnt already (on a worker):
    // nothing is asked here.
    OpenAppMenuItem(const std::optional<CocoaLibMod::NSURL>& application,
                    const std::optional<OSLib::LaunchServices::ApplicationInfo>& info, const QList<FolderItem>& files,
                    bool isDefault, QObject* parent = nullptr);

    // The application, when its entry was found as the item was made;
    // nullopt for an item without one (one gone since fails to start, and
    // the registry logs it).
    std::optional<CocoaLibMod::NSURL> AppFolderItem() const;
    const QList<FolderItem>& Files() const { return files_; }

    // A copy with the same caption, icon and mark and its own file list. The
    // copy of an item without an application is another such item.
    OpenAppMenuItem* Clone(QObject* parent = nullptr) const;

    // Enables the item when the application exists and there are files; never
    // disables it (the menu's enabling pass does).
    void Event_EnableMenu();
    // Starts the application with the files it opens, on a worker. False
    // when the item has no application; True otherwise, also when no file
    // is opened.
    bool Event_Action();

    void EnableMenu() override { Event_EnableMenu(); }
    bool Action() override { return Event_Action(); }

private:
    std::optional<CocoaLibMod::NSURL> app_;
    QList<FolderItem> files_;
};

} // namespace kavio
