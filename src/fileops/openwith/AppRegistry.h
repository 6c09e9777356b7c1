// AppRegistry: where the open-with code asks which applications open an item
// and has one started. The installed registry answers from the system's
// desktop entries through OSLib::LaunchServices; tests install their own.
//
// An application is the URL of its desktop entry; two applications are the
// same when their URL texts are equal. The look-ups run on any thread (the
// chooser's are learnt on a worker, so that a slow disk holds no window);
// Launch on the main thread. The registry in use is swapped only by tests
// and start-up code, while no look-up runs.
#pragma once

#include "platform/corefoundation/LaunchServices.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <optional>

namespace kavio {

class AppRegistry {
public:
    virtual ~AppRegistry() = default;
    // The item's default application, nullopt when there is none.
    virtual std::optional<CocoaLibMod::NSURL> DefaultApplication(const CocoaLibMod::NSURL& item, uint32_t roles) = 0;
    // Every application for the item, nullopt when there is none.
    virtual std::optional<QList<CocoaLibMod::NSURL>> Applications(const CocoaLibMod::NSURL& item, uint32_t roles) = 0;
    // Name and icon of an application; nullopt when it no longer exists.
    virtual std::optional<OSLib::LaunchServices::ApplicationInfo> Info(const CocoaLibMod::NSURL& application) = 0;
    // Starts the application with the items as its arguments, without waiting
    // for it. False when it could not be started (logged by the registry).
    virtual bool Launch(const CocoaLibMod::NSURL& application, const QList<CocoaLibMod::NSURL>& items) = 0;
};

// The registry in use: the system's unless one was installed.
AppRegistry& CurrentAppRegistry();
// Installs a registry (not owned; nullptr restores the system's). Returns the
// one it replaces (nullptr for the system's).
AppRegistry* InstallAppRegistry(AppRegistry* registry);

} // namespace kavio
