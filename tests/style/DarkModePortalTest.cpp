// The desktop portal over a private D-Bus: the colour scheme read with
// ReadOne (or Read on an older portal), its change signal, and the palette
// when no portal answers.
#include "style/DarkMode.h"
#include "support/TestSupport.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusVariant>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <atomic>
#include <gtest/gtest.h>

namespace kavio {
namespace {

const QString kNamespace = QStringLiteral("org.freedesktop.appearance");

// The settings portal as a current desktop offers it.
class CurrentPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Starts at 1, the value the monitor is expected to report as dark; 2 and 0 both count as not
    // dark.
    std::atomic<uint> scheme{1};

public Q_SLOTS:
    QDBusVariant ReadOne(const QString& nameSpace, const QString& key) {
        // A question for another setting gets 0, so a client asking with the wrong namespace or
        // key misses the 1 the test expects.
        if (nameSpace != kNamespace || key != QLatin1String("color-scheme")) return QDBusVariant(QVariant(0u));
        return QDBusVariant(QVariant(scheme.load()));
    }
    void Announce(uint value) {
        // Stored before the signal goes out, so a client that reads again on the signal finds the
        // new value.
        scheme = value;
        Q_EMIT SettingChanged(kNamespace, QStringLiteral("color-scheme"), QDBusVariant(QVariant(value)));
        // The same key under a foreign namespace: the key alone does not identify the setting.
        Q_EMIT SettingChanged(QStringLiteral("org.other"), QStringLiteral("color-scheme"), QDBusVariant(QVariant(0u)));
    }

Q_SIGNALS:
    void SettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);
};

// An older portal: only Read, answering a variant inside a variant.
class OlderPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Atomic because the test writes it from the main thread while Read runs on the service
    // thread.
    std::atomic<uint> scheme{1};

public Q_SLOTS:
    QDBusVariant Read(const QString&, const QString&) {
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(scheme.load()))));
    }
};

// A session bus of its own, the portal object served on a thread of its own
// (the program's blocking calls wait on the main thread).
class PrivateBus : public ::testing::Test {
protected:
    // A skip here passes over the test body but TearDown still runs, so that has to cope with a
    // daemon and a thread that never started.
    void SetUp() override {
        const QString program = QStandardPaths::findExecutable("dbus-daemon");
        if (program.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
        // Without forking, the daemon stays the child process that TearDown can terminate. It
        // prints its address on standard output, which is read below.
        daemon.start(program, {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000)) GTEST_SKIP() << "dbus-daemon did not start";
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        serviceThread.start();
    }
    // Connections go first, then the thread, then the portal object, which may be deleted from
    // here only once its thread has finished. The daemon ends last. With nothing served, the
    // delete meets a null pointer and does nothing.
    void TearDown() override {
        QDBusConnection::disconnectFromBus("kavio-portal-client");
        QDBusConnection::disconnectFromBus("kavio-portal-service");
        serviceThread.quit();
        serviceThread.wait();
        delete served; // its thread has ended
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            daemon.waitForFinished(3000);
        }
    }

    // Takes ownership of the portal, which must have no parent or it could not change threads.
    void Serve(QObject* portal) {
        served = portal;
        portal->moveToThread(&serviceThread);
        // Registered on the portal's own thread, where QtDBus makes its helpers.
        bool ok = false;
        const QString bus = address;
        // The call blocks until the lambda has run, which keeps the reference to ok valid. It
        // would deadlock if the portal still lived on the calling thread, so the move comes first.
        QMetaObject::invokeMethod(
            portal,
            [portal, bus, &ok] {
                QDBusConnection service = QDBusConnection::connectToBus(bus, "kavio-portal-service");
                // The service name is claimed last, so whoever sees the name on the bus also finds
                // the object behind it.
                ok = service.isConnected() &&
                         service.registerObject("/org/freedesktop/portal/desktop", portal,
                                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                         service.registerService("org.freedesktop.portal.Desktop");
            },
            Qt::BlockingQueuedConnection);
        ASSERT_TRUE(ok);
    }
    // A connection name different from the service's gives the client its own link to the daemon,
    // so calls really cross the bus.
    QDBusConnection Client() { return QDBusConnection::connectToBus(address, "kavio-portal-client"); }

    QProcess daemon;
    QString address;
    QThread serviceThread;
    QObject* served = nullptr;
};

TEST_F(PrivateBus, TheColourSchemeAndItsChanges) {
    auto* service = new CurrentPortal;
    Serve(service);
    auto portal = DBusColorSchemePortal(Client());
    EXPECT_EQ(portal->ReadColorScheme(), std::optional<uint32_t>(1));

    DarkModeMonitor monitor(portal);
    int changes = 0;
    monitor.SetChangeHandler([&] { ++changes; });
    EXPECT_TRUE(monitor.IsDarkMode());
    // Queued, so Announce runs on the service thread, where the portal and its connection live.
    QMetaObject::invokeMethod(service, "Announce", Qt::QueuedConnection, Q_ARG(uint, 2u));
    ASSERT_TRUE(test::WaitUntil([&] { return changes == 1; }, 5000));
    EXPECT_FALSE(monitor.IsDarkMode());
    QMetaObject::invokeMethod(service, "Announce", Qt::QueuedConnection, Q_ARG(uint, 0u));
    // Going from 2 to 0 leaves the mode not dark, yet the handler is expected again: it reports
    // announcements, not only flips between dark and light.
    ASSERT_TRUE(test::WaitUntil([&] { return changes == 2; }, 5000));
    EXPECT_FALSE(monitor.IsDarkMode());
}

TEST_F(PrivateBus, AnOlderPortalAnswersThroughRead) {
    auto* service = new OlderPortal;
    Serve(service);
    auto portal = DBusColorSchemePortal(Client());
    EXPECT_EQ(portal->ReadColorScheme(), std::optional<uint32_t>(1));
    // No signal goes with this change, so the next read has to ask the portal again instead of
    // repeating an earlier answer.
    service->scheme = 2;
    EXPECT_EQ(portal->ReadColorScheme(), std::optional<uint32_t>(2));
}

TEST_F(PrivateBus, WithoutAPortalThePaletteAnswers) {
    auto portal = DBusColorSchemePortal(Client());
    // The bus itself works here but nobody owns the portal's name, and that gives no value rather
    // than 0.
    EXPECT_EQ(portal->ReadColorScheme(), std::nullopt);
    DarkModeMonitor monitor(portal);
    const QPalette light = QGuiApplication::palette();
    QPalette dark = light;
    // The lightness of this colour is (20 + 24) / 2 = 22, well under the 128 used as the limit
    // below.
    dark.setColor(QPalette::Window, QColor(20, 20, 24));
    QGuiApplication::setPalette(dark);
    EXPECT_TRUE(monitor.IsDarkMode());
    // The palette belongs to the whole application, so the original is put back for later tests.
    // It may itself be dark, which is why the last expectation is worked out from it.
    QGuiApplication::setPalette(light);
    EXPECT_EQ(monitor.IsDarkMode(), light.color(QPalette::Window).lightness() < 128);
}

} // namespace
} // namespace kavio

#include "DarkModePortalTest.moc"
