/*
 * Routes registry access through one process-wide pointer: while it is null, a built-in registry
 * forwards each call unchanged to LaunchServices. An installed registry takes over completely,
 * with no fallback from here to the built-in one.
 */
#include "fileops/openwith/AppRegistry.h"

#include <atomic>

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
std::atomic<AppRegistry*> gInstalled{nullptr};

} // namespace

AppRegistry& CurrentAppRegistry() {
    AppRegistry* installed = gInstalled.load();
    return installed ? *installed : gSystem;
}

AppRegistry* InstallAppRegistry(AppRegistry* registry) {
    // The swap is a single atomic step, so passing the returned pointer back in later restores the
    // earlier state, null included.
    return gInstalled.exchange(registry);
}

} // namespace kavio
