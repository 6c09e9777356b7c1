/*
 * Sets up private homes for tests, waits on detached workers, reads and writes files, builds small
 * picture files and reruns the test program in a child process. Waiting rests on WaitUntil, which
 * serves the main thread's events while it polls a condition; SettleWorkers repeats it until the
 * count of background threads is back at a baseline. ScopedXdgHome takes that baseline when made
 * and settles against it when it goes, before the environment and the folder change under a
 * worker. RunChildInPrivateXdg leaves this process's environment alone and changes only the copy
 * handed to the child.
 */
#include "support/TestSupport.h"

#include "support/FileTreeSupport.h"

#include "runtime/DetachedThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtCore/QBuffer>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <gtest/gtest.h>
#include <cstdio>
#include <time.h>
#include <zlib.h>

namespace kavio::test {

QString Hex(const QByteArray& bytes) {
    QStringList parts;
    // Two digits padded with zero, so byte 10 gives "0A" and the text keeps its columns.
    for (unsigned char c : bytes) parts << QStringLiteral("%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(' ');
}

QByteArray FromHex(const QString& hex) {
    return QByteArray::fromHex(QString(hex).remove(' ').toLatin1());
}

ScopedXdgHome::ScopedXdgHome()
    : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")), oldData_(qgetenv("XDG_DATA_HOME")),
      oldCache_(qgetenv("XDG_CACHE_HOME")) {
    // Only the home folder is made here; config, data and cache are just names until something
    // creates them.
    QDir root(dir_.path());
    root.mkpath(QStringLiteral("home"));
    qputenv("HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Config()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(Data()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(Cache()));
    // Workers already running now belong to someone else, so the destructor does not wait for
    // them.
    workersBefore_ = BackgroundThreadsRunning();
}

bool SettleWorkers(int before, int boundMs) {
    const auto ended = [before] { return BackgroundThreadsRunning() <= before; };
    // Without an application no events can be served, so the answer is the state as it is now.
    if (!QCoreApplication::instance()) return ended();
    QElapsedTimer t;
    t.start();
    do {
        // Each round gets only what is left of the bound: with 3000 ms and 1200 gone, 1800. A
        // remainder below zero still succeeds if the workers have ended, because WaitUntil tests
        // its condition first.
        if (!WaitUntil(ended, boundMs - int(t.elapsed()))) return false;
        // An answer served now may start another worker.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (!ended());
    return true;
}

ScopedXdgHome::~ScopedXdgHome() {
    // Runs while the variables still name the temporary home, so late workers keep finding it.
    // Running out of time is only reported on stderr and does not fail the test.
    if (!SettleWorkers(workersBefore_, 3000)) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        fprintf(stderr, "[home] %s: %d workers still running as the test's home goes\n",
                info ? (std::string(info->test_suite_name()) + "." + info->name()).c_str() : "(no test)",
                BackgroundThreadsRunning() - workersBefore_);
    }
    // A null value means the variable was not set before, which differs from set but empty, so it
    // is unset again.
    auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull()) qunsetenv(name); else qputenv(name, value);
    };
    restore("HOME", oldHome_);
    restore("XDG_CONFIG_HOME", oldConfig_);
    restore("XDG_DATA_HOME", oldData_);
    restore("XDG_CACHE_HOME", oldCache_);
    // By the bytes of its names: a test may leave a name that is not UTF-8
    // (or a read-only folder) in it, which the temporary folder itself cannot
    // remove.
    RemoveTree(QFile::encodeName(dir_.path()));
}

QString ScopedXdgHome::Config() const { return QDir(dir_.path()).filePath(QStringLiteral("config")); }
QString ScopedXdgHome::Data() const { return QDir(dir_.path()).filePath(QStringLiteral("data")); }
QString ScopedXdgHome::Cache() const { return QDir(dir_.path()).filePath(QStringLiteral("cache")); }

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // The flush is part of the check, since QFile buffers and a write error may show only then.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush()) return true;
    ADD_FAILURE() << "cannot write " << path.toStdString();
    return false;
}

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The short sleep leaves the processor to the workers being waited for instead of
        // spinning.
        QThread::msleep(1);
    }
    return true;
}

void NextFileTimeTick() {
    struct timespec start, now;
    clock_gettime(CLOCK_REALTIME_COARSE, &start);
    do {
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
    } while (now.tv_sec == start.tv_sec && now.tv_nsec == start.tv_nsec);
}

namespace {
uint32_t Crc32(const QByteArray& bytes) {
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// A PNG chunk: the length counts the data alone, while the checksum covers type and data. Thirteen
// bytes of data give a length of 00 00 00 0D and a chunk of 25 bytes.
QByteArray Chunk(const char* type, const QByteArray& data) {
    QByteArray out(4, '\0');
    qToBigEndian(uint32_t(data.size()), out.data());
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    QByteArray crc(4, '\0');
    qToBigEndian(Crc32(body), crc.data());
    return out + crc;
}
} // namespace

QByteArray SolidImageFile(int width, int height, uint32_t rgb, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(rgb));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

QByteArray CraftedPng(uint32_t width, uint32_t height) {
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // RGB
    // The byte arrays get explicit lengths because a zero byte would otherwise end the picture
    // data early.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) +
           Chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + Chunk("IEND", QByteArray());
}


QProcessEnvironment ChildTestEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    return env;
}

ChildRun RunChildInPrivateXdg(const QString& root, const char* variable, const QString& filter) {
    QProcessEnvironment env = ChildTestEnvironment();
    // Set before the fixed names, so a variable that is also one of those ends up with the value
    // below.
    env.insert(QString::fromLatin1(variable), root);
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data-home"));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), root + QStringLiteral("/data-dirs"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), root + QStringLiteral("/config-dirs"));
    env.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    // GIO announces launches on the session bus: point it at a bus that is
    // not there, so nothing is started or reached.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + root + QStringLiteral("/no-bus"));

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(root + QStringLiteral("/files"));
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    ChildRun run;
    // A child that crashes, does not start or outlasts the wait keeps the exit code -1; its output
    // so far is still collected.
    if (child.waitForStarted(60000) && child.waitForFinished(300000) && child.exitStatus() == QProcess::NormalExit)
        run.exitCode = child.exitCode();
    run.output = QString::fromLocal8Bit(child.readAll());
    return run;
}

} // namespace kavio::test
