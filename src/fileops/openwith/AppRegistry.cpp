#include "fileops/openwith/AppRegistry.h"

namespace kavio {

namespace LS = OSLib::LaunchServices;
using CocoaLibMod::NSURL;

namespace {

class SystemAppRegistry final : public AppRegistry {
public:
    std::optional<NSURL> DefaultApplication(const NSURL& item, uint32_t roles) override {
        return LS::LSGetApplicationForURL(item, roles);
    }
    std::optional<QList<NSURL>> Applications(const NSURL& item, uint32_t roles) override {
        return LS::LSCopyApplicationURLsForURL(item, roles);
    }
    std::optional<LS::ApplicationInfo> Info(const NSURL& application) override {
        return LS::LSCopyApplicationInfo(application);
    }
    bool Launch(const NSURL& application, const QList<NSURL>& items) override {
        return LS::LSOpenItemsWithApplication(application, items);
    }
};

SystemAppRegistry gSystem;
AppRegistry* gInstalled = nullptr;

} // namespace

AppRegistry& CurrentAppRegistry() {
    return gInstalled ? *gInstalled : gSystem;
}

AppRegistry* InstallAppRegistry(AppRegistry* registry) {
    AppRegistry* previous = gInstalled;
    gInstalled = registry;
    return previous;
}

} // namespace kavio
