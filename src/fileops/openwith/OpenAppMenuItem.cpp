/*
 * Builds a menu entry that either carries an application with its files or is an empty
 * placeholder, decided once at construction. The enabling pass and the action test only the stored
 * application and files; whether each file opens is asked on the worker after the user chooses.
 */
#include "fileops/openwith/OpenAppMenuItem.h"

#include "fileops/openwith/AppRegistry.h"
#include "fileops/openwith/AppIcon.h"
#include "fileops/openwith/OpenApp.h"
#include "messages/MC.h"

namespace kavio {

using CocoaLibMod::NSURL;

OpenAppMenuItem::OpenAppMenuItem(const std::optional<NSURL>& application, const QList<FolderItem>& files,
                                 bool isDefault, QObject* parent)
    : OpenAppMenuItem(application, application ? CurrentAppRegistry().Info(*application) : std::nullopt, files,
                      isDefault, parent) {}

OpenAppMenuItem::OpenAppMenuItem(const std::optional<NSURL>& application,
                                 const std::optional<OSLib::LaunchServices::ApplicationInfo>& info,
                                 const QList<FolderItem>& files, bool isDefault, QObject* parent)
    : MenuItem(parent) {
    // An application whose info is missing counts as none: app_ and files_ stay empty, which later
    // keeps the item disabled and its action without effect.
    if (!application || !info) {
        SetCaption(QStringLiteral("App Not Found."));
    } else {
        app_ = application;
        files_ = files;
        SetCaption(isDefault ? info->name + QStringLiteral(" (") + MC::Default() + QStringLiteral(")") : info->name);
        setIcon(AppIcon(*info));
    }
    // Starts disabled in both cases; Event_EnableMenu turns on those that can act.
    setEnabled(false);
}

std::optional<NSURL> OpenAppMenuItem::AppFolderItem() const { return app_; }

OpenAppMenuItem* OpenAppMenuItem::Clone(QObject* parent) const {
    // Built as a placeholder so that no registry is asked, then overwritten. The copied caption
    // already includes the default mark, hence false here.
    auto* copy = new OpenAppMenuItem(std::nullopt, {}, false, parent);
    copy->app_ = app_;
    copy->files_ = QList<FolderItem>(files_.cbegin(), files_.cend());
    copy->SetCaption(Caption());
    copy->setIcon(icon());
    copy->setEnabled(isEnabled());
    return copy;
}

void OpenAppMenuItem::Event_EnableMenu() {
    if (AppFolderItem() && !files_.isEmpty())
        setEnabled(true);
}

bool OpenAppMenuItem::Event_Action() {
    const auto app = AppFolderItem();
    if (!app)
        return false;
    OpenApp::LaunchOpenableLater(*app, files_);
    return true;
}

} // namespace kavio
