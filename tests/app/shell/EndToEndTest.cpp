// The real program, started as a user starts it (offscreen, in a scratch
// home): a folder window on a folder of six solid-colour pictures (one named
// in bytes that are no UTF-8) and a text file, its picture taken once every
// visible cell is drawn as it stays, then the normal quit.
#include "core/prefs/PrefMng.h"
#include "support/FileTreeSupport.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <csignal>
#include <cstdio>
#include <sys/types.h>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// The program of this build tree (tests/app/shell -> src/app).
QString Program() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../../../src/app/kavio"));
}

const QList<QColor> kColours{QColor(230, 20, 20),  QColor(20, 200, 40),  QColor(30, 40, 220),
                             QColor(240, 220, 30), QColor(200, 30, 200), QColor(30, 210, 210)};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo(Program()).isExecutable()) GTEST_SKIP() << "no program at " << Program().toStdString();
        root = dir.path();
        photos = root + QStringLiteral("/photos");
        for (const char* sub : {"/photos/sub", "/config", "/data", "/cache", "/run"})
            QDir().mkpath(root + QLatin1String(sub));
        QFile::setPermissions(root + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (int i = 0; i < kColours.size(); ++i) {
            QImage image(320, 240, QImage::Format_RGB32);
            image.fill(kColours[i]);
            QImageWriter writer(photos + QStringLiteral("/colour%1.jpg").arg(i + 1), "jpeg");
            writer.setQuality(95);
            ASSERT_TRUE(writer.write(image));
        }
        // The last picture under a name that is no UTF-8 (Latin-1 bytes), and
        // a file that is no picture: its cell shows an icon, no thumbnail.
        const QByteArray last = QFile::encodeName(photos + QStringLiteral("/colour6.jpg"));
        ASSERT_EQ(::rename(last.constData(), (QFile::encodeName(photos) + "/caf\xe9.jpg").constData()), 0);
        ASSERT_TRUE(test::WriteAll(photos + QStringLiteral("/notes.txt"), "not a picture"));
    }

    QProcessEnvironment Environment(const QString& grab) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The English texts, whatever the machine's language.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        if (grab.isEmpty())
            env.remove(QStringLiteral("KAVIO_TEST_GRAB"));
        else
            env.insert(QStringLiteral("KAVIO_TEST_GRAB"), grab);
        return env;
    }
    // Starts the program; the process is the test's.
    void Start(QProcess& process, const QStringList& arguments, const QString& grab = QString()) const {
        process.setProcessEnvironment(Environment(grab));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(Program(), arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    // Runs it to its end; its exit code (-1 when it did not end in time).
    int Run(const QStringList& arguments, const QString& grab) const {
        QProcess process;
        Start(process, arguments, grab);
        if (!process.waitForFinished(180000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "still running: " << process.readAll().toStdString();
            return -1;
        }
        const QByteArray output = process.readAll();
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            ADD_FAILURE() << output.toStdString();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QString PrefFile() const { return root + QStringLiteral("/config/kavio/kavio5.pref"); }
    // The number of folder windows the settings file keeps; -1 for none.
    int64_t SavedWindows() const {
        PrefMng prefs;
        prefs.InitWithFolderItem(PrefFile());
        const DictionaryRef saved = prefs.GetPref(QStringLiteral("FolderViewerMng:SavedViewers")).DictionaryValue();
        return saved ? saved->Count() : -1;
    }
    static QStringList Report(const QString& grab) {
        return QString::fromUtf8(test::ReadAll(grab + QStringLiteral(".txt"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    // The Latin-1 name is removed by its bytes: the temporary folder cannot.
    const test::ScopedTreeRemoval removal{QFile::encodeName(dir.path())};
    QString root, photos;
};

// Pixels close to the colour (JPEG and scaling blur the edges).
int CountNear(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
                std::abs(c.blue() - colour.blue()) < 24)
                ++n;
        }
    return n;
}

TEST_F(EndToEnd, AFolderWindowShowsTheFolderQuitsSavingAndComesBackAtTheNextStart) {
    // A graphics plug-in in the library, for the Picture menu's list.
    const QString plugin = root + QStringLiteral("/data/kavio/KavioLibrary/GraphicsPlugin/Sepia Tone");
    ASSERT_TRUE(QDir().mkpath(plugin));
    ASSERT_TRUE(test::WriteAll(plugin + QStringLiteral("/pluginsetting.ppref"), QByteArray()));
    const QString grab = root + QStringLiteral("/grab.png");
    ASSERT_EQ(Run({photos}, grab), 0);
    ASSERT_TRUE(QFileInfo::exists(PrefFile()));
    const QImage picture(grab);
    ASSERT_FALSE(picture.isNull());
    if (const QString keep = qEnvironmentVariable("KAVIO_SHOT"); !keep.isEmpty()) picture.save(keep);
    // Six cells in their pictures' colours (a 128-pixel thumbnail of a 4:3
    // picture is at least 96 x 72 inside its cell).
    for (const QColor& colour : kColours) EXPECT_GT(CountNear(picture, colour), 3000) << colour.name().toStdString();
    const QStringList report = Report(grab);
    EXPECT_TRUE(report.contains(QStringLiteral("folder=") + photos)) << report.join(' ').toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("tab=photos"))) << report.join(' ').toStdString();
    // The window shows the menu bar, with the plug-in under Picture.
    EXPECT_GE(report.filter(QStringLiteral("menu=")).size(), 8) << report.join(' ').toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("plugin=Sepia Tone"))) << report.join(' ').toStdString();
    EXPECT_EQ(SavedWindows(), 1);

    // The next start, without a folder: the same window again.
    const QString again = root + QStringLiteral("/again.png");
    ASSERT_EQ(Run({}, again), 0);
    EXPECT_TRUE(Report(again).contains(QStringLiteral("folder=") + photos)) << Report(again).join(' ').toStdString();
    EXPECT_EQ(SavedWindows(), 1);
}

TEST_F(EndToEnd, ASecondStartHandsItsFolderToTheRunningProgramAndSigtermSaves) {
    QProcess first;
    Start(first, {photos});
    // Listening once its socket is there.
    ASSERT_TRUE(test::WaitUntil([&] { return QFileInfo::exists(root + QStringLiteral("/run/kavio.socket")); }, 60000))
        << first.readAll().toStdString();
    QProcess second;
    Start(second, {photos + QStringLiteral("/sub")});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    // Give the running program the time to open it, then end it as kill does.
    test::WaitUntil([] { return false; }, 500);
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit) << first.readAll().toStdString();
    EXPECT_EQ(first.exitCode(), 0);
    // One program had both windows open when it saved.
    EXPECT_EQ(SavedWindows(), 2);
}

TEST_F(EndToEnd, APictureHandedToTheProgramOpensInAPictureWindow) {
    const QString picture = photos + QStringLiteral("/colour3.jpg");
    const QString grab = root + QStringLiteral("/picture.png");
    ASSERT_EQ(Run({picture}, grab), 0);
    const QImage shot(grab);
    ASSERT_FALSE(shot.isNull());
    if (const QString keep = qEnvironmentVariable("KAVIO_PICTURE_SHOT"); !keep.isEmpty()) shot.save(keep);
    // The whole 320 x 240 picture at 100 % in the window.
    EXPECT_GT(CountNear(shot, kColours[2]), 300 * 220);
    const QStringList report = Report(grab);
    EXPECT_TRUE(report.contains(QStringLiteral("title=Kavio colour3.jpg"))) << report.join(' ').toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("tab=colour3.jpg"))) << report.join(' ').toStdString();
}

} // namespace
} // namespace kavio
