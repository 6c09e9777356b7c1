/*
 * Answers whether the desktop is in dark mode and reports when that may have changed. DBusPortal
 * reads the setting with a blocking call and listens for its change signal; DarkModeMonitor asks
 * it first and falls back on the application palette. A change notice carries no value onward: the
 * handler is expected to query IsDarkMode again. Two flags steer the fallback: absent_ stops
 * repeated calls to a portal that failed, and portalSeen_ decides whether palette changes are
 * reported.
 */
#include "style/DarkMode.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

namespace kavio {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
// The call blocks the main thread, so this bounds how long a silent portal can hold up the
// program.
constexpr int kCallTimeoutMs = 1000;

// A D-Bus variant's value with every variant wrapped around it removed (the
// older "Read" call answers a variant inside a variant).
QVariant Unwrapped(QVariant value) {
    // A value 1 inside two variants takes two rounds to become a plain number; the limit stops
    // this loop after four layers.
    for (int depth = 0; depth < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    // Qt hands over types it has not unpacked as a QDBusArgument; a variant inside one is
    // extracted and unwrapped in turn.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument arg = qvariant_cast<QDBusArgument>(value);
        if (arg.currentType() == QDBusArgument::VariantType) {
            QDBusVariant inner;
            arg >> inner;
            return Unwrapped(inner.variant());
        }
    }
    return value;
}

std::optional<uint32_t> SchemeOf(const QVariant& raw) {
    const QVariant value = Unwrapped(raw);
    bool ok = false;
    const uint32_t scheme = value.toUInt(&ok);
    // A value that is no number gives nullopt rather than 0, which would read as a real answer of
    // no preference.
    if (!ok) return std::nullopt;
    return scheme;
}

class DBusPortal : public QObject, public ColorSchemePortal {
    Q_OBJECT
public:
    explicit DBusPortal(const QDBusConnection& bus) : bus_(bus) {}

    std::optional<uint32_t> ReadColorScheme() override {
        // A missing bus connection is not recorded in absent_, unlike a failed call.
        if (absent_ || !bus_.isConnected()) return std::nullopt;
        for (const char* method : {"ReadOne", "Read"}) {
            QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QString::fromLatin1(method));
            call << kNamespace << kKey;
            const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                // Even when the value is unusable, the portal has answered, so absent_ stays false
                // and the next query asks again.
                return SchemeOf(reply.arguments().constFirst());
            }
            // An older portal lacks ReadOne: try Read. Any other failure
            // means there is no usable portal.
            if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) break;
        }
        absent_ = true;
        return std::nullopt;
    }

    void WatchColorScheme(std::function<void(uint32_t)> onChange) override {
        // The callback is replaced on every call, but the signal is connected only once. An empty
        // function ends the watching while the connection stays.
        onChange_ = std::move(onChange);
        if (connected_ || !bus_.isConnected()) return;
        // The slot is looked up by its text at run time: a changed name or parameter list still
        // compiles, but connect then returns false.
        connected_ = bus_.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                                  SLOT(OnSettingChanged(QString, QString, QDBusVariant)));
    }

private Q_SLOTS:
    void OnSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value) {
        // The signal is sent for other settings as well, so both names have to match.
        if (nameSpace != kNamespace || key != kKey) return;
        const std::optional<uint32_t> scheme = SchemeOf(QVariant::fromValue(value));
        if (!scheme) return;
        absent_ = false; // a portal that signals is there
        // Called after absent_ is cleared, because the handler may query at once and
        // ReadColorScheme must then reach the portal.
        if (onChange_) onChange_(*scheme);
    }

private:
    QDBusConnection bus_;
    std::function<void(uint32_t)> onChange_;
    bool absent_ = false;
    bool connected_ = false;
};

} // namespace

std::shared_ptr<ColorSchemePortal> DBusColorSchemePortal() {
    return DBusColorSchemePortal(QDBusConnection::sessionBus());
}

std::shared_ptr<ColorSchemePortal> DBusColorSchemePortal(const QDBusConnection& bus) {
    return std::make_shared<DBusPortal>(bus);
}

DarkModeMonitor::DarkModeMonitor(std::shared_ptr<ColorSchemePortal> portal) : portal_(std::move(portal)) {
    if (portal_) {
        portal_->WatchColorScheme([this](uint32_t) { Changed(); });
    }
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

DarkModeMonitor::~DarkModeMonitor() {
    // The portal is shared and may outlive the monitor; its callback holds a bare this and has to
    // be removed here.
    if (portal_) portal_->WatchColorScheme({});
}

bool DarkModeMonitor::IsDarkMode() {
    if (portal_) {
        if (const std::optional<uint32_t> scheme = portal_->ReadColorScheme()) {
            portalSeen_ = true;
            // A portal that answers overrules the palette: with no preference the result is false
            // even if the window colour is dark.
            return *scheme == ColorSchemePortal::kPreferDark;
        }
        portalSeen_ = false;
    }
    return PaletteIsDark();
}

void DarkModeMonitor::SetChangeHandler(std::function<void()> handler) { handler_ = std::move(handler); }

bool DarkModeMonitor::PaletteIsDark() {
    // The palette belongs to the GUI application; with a plain QCoreApplication, or none, the
    // answer is not dark.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    // Lightness runs from 0 to 255: a grey of 32 is dark, one of 240 is not.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool DarkModeMonitor::eventFilter(QObject* watched, QEvent* event) {
    // Without a portal the palette is the appearance: follow its changes.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange &&
        !portalSeen_) {
        Changed();
    }
    // The event is only observed, never consumed, so the application still handles its palette
    // change.
    return QObject::eventFilter(watched, event);
}

void DarkModeMonitor::Changed() {
    if (handler_) handler_();
}

} // namespace kavio

#include "DarkMode.moc"
