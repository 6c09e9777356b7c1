// Dark mode on the Linux desktop: the desktop portal's "color-scheme"
// setting (org.freedesktop.portal.Settings, namespace
// "org.freedesktop.appearance": 1 prefers dark, 0 and 2 do not) read over
// D-Bus, with its change signal; without a portal, the lightness of the
// application palette's window colour.
//
// The portal sits behind ColorSchemePortal so tests drive the switch with a
// fake one. Main thread only.
#pragma once

#include <QtCore/QObject>
#include <QtDBus/QDBusConnection>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kavio {

class ColorSchemePortal {
public:
    static constexpr uint32_t kNoPreference = 0;
    static constexpr uint32_t kPreferDark = 1;
    static constexpr uint32_t kPreferLight = 2;

    virtual ~ColorSchemePortal() = default;
    // The current "color-scheme"; nullopt when no portal answers.
    virtual std::optional<uint32_t> ReadColorScheme() = 0;
    // Calls back, on the main thread, with every new "color-scheme" the
    // portal announces. One watcher; a later call replaces it.
    virtual void WatchColorScheme(std::function<void(uint32_t)> onChange) = 0;
};

// The portal of the desktop on the session bus (or the bus given). A portal
// that does not answer once is taken as absent for the rest of the run, so a
// desktop without one costs a single failed call.
std::shared_ptr<ColorSchemePortal> DBusColorSchemePortal();
std::shared_ptr<ColorSchemePortal> DBusColorSchemePortal(const QDBusConnection& bus);

// The program's dark-mode query and appearance-changed event.
class DarkModeMonitor : public QObject {
public:
    // A null portal means none: the palette decides.
    explicit DarkModeMonitor(std::shared_ptr<ColorSchemePortal> portal);
    ~DarkModeMonitor() override;

    // The portal's answer when there is one, else the palette's lightness.
    bool IsDarkMode();
    // Called when the appearance may have changed: the portal announced a
    // colour scheme, or (without a portal) the application palette changed.
    void SetChangeHandler(std::function<void()> handler);

    // Whether the application palette's window colour is dark (lightness
    // below the middle).
    static bool PaletteIsDark();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Changed();

    std::shared_ptr<ColorSchemePortal> portal_;
    std::function<void()> handler_;
    bool portalSeen_ = false;
};

} // namespace kavio
