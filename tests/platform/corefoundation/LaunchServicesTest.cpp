// Applications for a file from desktop entries and mimeapps.list in private
// XDG folders, and launching through GIO with an argument list.
//
// GIO reads the XDG folders once per process, so the queries run in a child
// process of this test program that starts with the fixture's folders in its
// environment (LaunchServicesChild, skipped when run on its own).
#include "platform/corefoundation/LaunchServices.h"
#include "runtime/RuntimeException.h"
#include "support/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <gtest/gtest.h>

using namespace kavio;
using namespace kavio::OSLib::LaunchServices;

namespace {

// The test program plays two roles, and this variable tells them apart. Unset, the parent test
// builds a fixture folder and starts the program again with the folder's path in the variable;
// set, the three LaunchServicesChild tests run their queries against that folder. The parent
// judges them by exit code and printed summary. The children share the one fixture and only read
// it, except for the launch, which leaves its record in the fixture's root.
constexpr const char* kFixtureVariable = "KAVIO_LAUNCH_FIXTURE";
// The name holds a space, a semicolon, a command substitution and single quotes. A shell given it
// unquoted would split it and run touch, while a plain argument list carries it through unchanged.
const QString kOddName = QStringLiteral("odd name;$(touch PWNED) 'x'.png");

// The fixture creates no folders before calling this, so it relies on test::WriteAll to make
// missing parents.
bool WriteFile(const QString& path, const QByteArray& content, bool executable = false) {
    if (!test::WriteAll(path, content)) return false;
    if (executable) QFile(path).setPermissions(QFile(path).permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

// The values go in unescaped, so callers pass text that is already valid in a desktop entry, with
// each MIME type ended by a semicolon. An empty icon leaves the Icon key out altogether.
QByteArray DesktopEntry(const QString& name, const QString& exec, const QString& mimeTypes,
                        const QString& icon = QString()) {
    QByteArray text = "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + exec.toUtf8() +
                      "\nMimeType=" + mimeTypes.toUtf8() + "\n";
    if (!icon.isEmpty()) text += "Icon=" + icon.toUtf8() + "\n";
    return text;
}

// Builds the fixture: user and system application folders, the shared MIME
// database borrowed from the system, a mimeapps.list naming a default, the
// recording program and the files to open.
::testing::AssertionResult BuildFixture(const QString& root) {
    const QString userApps = root + QStringLiteral("/data-home/applications");
    // Viewer B lives in the system folder, which ranks below the user's. When it comes first for
    // PNG, that is due to mimeapps.list and not to the order of the folders.
    const QString systemApps = root + QStringLiteral("/data-dirs/applications");
    const QString recorder = root + QStringLiteral("/bin/record-args");
    // %F stands for the whole list of files, each as its own argument, so a single launch can
    // receive several items.
    const QString exec = recorder + QStringLiteral(" %F");
    // The chain stops at the first failed write. The recorder prints one argument per line into a
    // .part file and then renames it, so whoever sees launched.txt sees it complete. Viewer A does
    // not declare image/jpeg itself and gets it only from Added Associations. The blob's length is
    // given because its first byte is zero, which would otherwise end the string at once.
    const bool written =
        WriteFile(recorder,
                  "#!/bin/sh\nout='" + root.toUtf8() +
                      "/launched.txt'\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\" && "
                      "mv \"$out.part\" \"$out\"\n",
                  true) &&
        WriteFile(userApps + QStringLiteral("/viewer-a.desktop"),
                  DesktopEntry(QStringLiteral("Viewer A"), exec, QStringLiteral("image/png;"))) &&
        WriteFile(userApps + QStringLiteral("/editor-c.desktop"),
                  DesktopEntry(QStringLiteral("Editor C"), exec, QStringLiteral("image/png;image/jpeg;"))) &&
        WriteFile(systemApps + QStringLiteral("/viewer-b.desktop"),
                  DesktopEntry(QStringLiteral("Viewer B"), exec, QStringLiteral("image/png;"),
                               QStringLiteral("image-viewer"))) &&
        WriteFile(systemApps + QStringLiteral("/texter.desktop"),
                  DesktopEntry(QStringLiteral("Texter"), exec, QStringLiteral("text/plain;"))) &&
        WriteFile(root + QStringLiteral("/config/mimeapps.list"),
                  "[Default Applications]\nimage/png=viewer-b.desktop\n"
                  "[Added Associations]\nimage/jpeg=viewer-a.desktop;\n") &&
        WriteFile(root + QStringLiteral("/files/notes.txt"), "plain words\n") &&
        WriteFile(root + QStringLiteral("/files/blob.bin"), QByteArray("\x00\x01\x02\xff\xfe", 5));
    if (!written) return ::testing::AssertionFailure() << "cannot write the fixture under " << root.toStdString();
    // Stays empty, so the fixture adds no associations at this level.
    QDir().mkpath(root + QStringLiteral("/config-dirs"));
    // Only the MIME database is borrowed, not the system's applications, so the results hold the
    // fixture's entries alone. The link needs data-dirs to exist, which writing the system entries
    // above has seen to.
    if (!QFile::link(QStringLiteral("/usr/share/mime"), root + QStringLiteral("/data-dirs/mime")))
        return ::testing::AssertionFailure() << "cannot link the MIME database";
    QImage pixel(2, 2, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    if (!pixel.save(root + QStringLiteral("/files/photo.png")) ||
        !pixel.save(root + QStringLiteral("/files/") + kOddName, "PNG") ||
        !pixel.save(root + QStringLiteral("/files/photo.jpg")))
        return ::testing::AssertionFailure() << "cannot write the pictures";

    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty())
        return ::testing::AssertionFailure() << "update-desktop-database is missing (package desktop-file-utils)";
    // GIO finds the applications for a type through mimeinfo.cache, which this tool builds from
    // the entries, so it must run after they are written. The cache file is checked as well as the
    // exit code.
    for (const QString& dir : {userApps, systemApps}) {
        if (QProcess::execute(tool, {dir}) != 0 || !QFile::exists(dir + QStringLiteral("/mimeinfo.cache")))
            return ::testing::AssertionFailure() << "update-desktop-database failed for " << dir.toStdString();
    }
    return ::testing::AssertionSuccess();
}

// Empty when the variable is unset, which the tests take to mean that they run in the parent.
QString FixtureRoot() {
    return qEnvironmentVariable(kFixtureVariable);
}

NSURL FileURL(const QString& relative) {
    return NSURL::fileURLWithPath(FixtureRoot() + QLatin1Char('/') + relative);
}

// No result and an empty list both come out as an empty list here, so tests that must tell them
// apart look at the optional itself.
QStringList LaunchServicesTestPaths(const std::optional<QList<NSURL>>& urls) {
    QStringList paths;
    if (urls) for (const NSURL& u : *urls) paths << u.CopyFileSystemPath(0);
    return paths;
}

} // namespace

TEST(LaunchServicesTest, QueriesAndLaunchInPrivateXdgFolders) {
    if (!FixtureRoot().isEmpty()) GTEST_SKIP() << "this is the child process";
    // Removes the folder at the end of the test, so it must outlive the child's run.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    ASSERT_TRUE(BuildFixture(root));

    const test::ChildRun child =
        test::RunChildInPrivateXdg(root, kFixtureVariable, QStringLiteral("LaunchServicesChild.*"));
    const QString& output = child.output;
    EXPECT_EQ(child.exitCode, 0) << output.toStdString();
    // Skipped tests do not fail a run, so exit code 0 alone could mean that nothing was tested.
    // The number must follow the count of LaunchServicesChild tests.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 3 tests"))) << output.toStdString();
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/files/PWNED")));
}

TEST(LaunchServicesChild, DefaultFirstThenEveryApplicationOfTheType) {
    if (FixtureRoot().isEmpty()) GTEST_SKIP() << "runs in a child process of LaunchServicesTest";
    const QString root = FixtureRoot();
    const QString viewerA = root + QStringLiteral("/data-home/applications/viewer-a.desktop");
    const QString editorC = root + QStringLiteral("/data-home/applications/editor-c.desktop");
    const QString viewerB = root + QStringLiteral("/data-dirs/applications/viewer-b.desktop");
    const QString texter = root + QStringLiteral("/data-dirs/applications/texter.desktop");

    const NSURL png = FileURL(QStringLiteral("files/photo.png"));
    EXPECT_EQ(ContentTypeForURL(png), QStringLiteral("image/png"));
    const auto pngDefault = LSGetApplicationForURL(png, kLSRolesViewer | kLSRolesEditor);
    ASSERT_TRUE(pngDefault);
    EXPECT_EQ(pngDefault->CopyFileSystemPath(0).toStdString(), viewerB.toStdString()); // named by mimeapps.list
    const QStringList pngApps = LaunchServicesTestPaths(LSCopyApplicationURLsForURL(png, kLSRolesViewer | kLSRolesEditor));
    // Viewer A, Editor C and Viewer B claim image/png and Texter does not, hence 3. Only the
    // default's place is checked; the other two may come in either order.
    ASSERT_EQ(pngApps.size(), 3) << pngApps.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(pngApps.first().toStdString(), viewerB.toStdString());
    EXPECT_TRUE(pngApps.contains(viewerA));
    EXPECT_TRUE(pngApps.contains(editorC));
    EXPECT_EQ(LaunchServicesTestPaths(LSCopyApplicationURLsForURL(png, kLSRolesAll)), pngApps);

    // An association added in mimeapps.list counts, and without a named
    // default the user's added association comes before the entries' own.
    const NSURL jpeg = FileURL(QStringLiteral("files/photo.jpg"));
    const auto jpegDefault = LSGetApplicationForURL(jpeg, kLSRolesEditor);
    ASSERT_TRUE(jpegDefault);
    EXPECT_EQ(jpegDefault->CopyFileSystemPath(0).toStdString(), viewerA.toStdString());
    // Viewer A comes from the added association, Editor C from its own MimeType line.
    EXPECT_EQ(LaunchServicesTestPaths(LSCopyApplicationURLsForURL(jpeg, kLSRolesViewer)), (QStringList{viewerA, editorC}));

    // A text file found by its content type.
    const NSURL notes = FileURL(QStringLiteral("files/notes.txt"));
    EXPECT_EQ(LaunchServicesTestPaths(LSCopyApplicationURLsForURL(notes, kLSRolesViewer)), QStringList{texter});
}

TEST(LaunchServicesChild, NoApplicationIsNoError) {
    if (FixtureRoot().isEmpty()) GTEST_SKIP() << "runs in a child process of LaunchServicesTest";
    const NSURL blob = FileURL(QStringLiteral("files/blob.bin"));
    EXPECT_FALSE(LSGetApplicationForURL(blob, kLSRolesAll));
    // Expects no value at all: an optional holding an empty list would count as true and fail
    // here.
    EXPECT_FALSE(LSCopyApplicationURLsForURL(blob, kLSRolesAll));
    // Masks that ask for neither viewers nor editors get nothing.
    const NSURL png = FileURL(QStringLiteral("files/photo.png"));
    // The picture has three applications under other masks, so an empty answer here comes from the
    // mask.
    for (uint32_t roles : {uint32_t(kLSRolesNone), uint32_t(kLSRolesShell), 0u}) {
        EXPECT_FALSE(LSGetApplicationForURL(png, roles)) << roles;
        EXPECT_FALSE(LSCopyApplicationURLsForURL(png, roles)) << roles;
    }
    EXPECT_THROW(LSGetApplicationForURL(NSURL(), kLSRolesAll), NilObjectException);
    EXPECT_THROW(LSCopyApplicationURLsForURL(NSURL(), kLSRolesAll), NilObjectException);
}

TEST(LaunchServicesChild, LaunchPassesEachItemAsOneArgument) {
    if (FixtureRoot().isEmpty()) GTEST_SKIP() << "runs in a child process of LaunchServicesTest";
    const QString root = FixtureRoot();
    const NSURL viewerB = NSURL::fileURLWithPath(root + QStringLiteral("/data-dirs/applications/viewer-b.desktop"));

    const auto info = LSCopyApplicationInfo(viewerB);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, QStringLiteral("Viewer B"));
    // The id is the entry's file name, not its path.
    EXPECT_EQ(info->id, QStringLiteral("viewer-b.desktop"));
    EXPECT_EQ(info->iconName, QStringLiteral("image-viewer"));
    EXPECT_FALSE(LSCopyApplicationInfo(FileURL(QStringLiteral("files/photo.png"))));

    const QString photo = root + QStringLiteral("/files/photo.png");
    const QString odd = root + QStringLiteral("/files/") + kOddName;
    QString error;
    ASSERT_TRUE(LSOpenItemsWithApplication(viewerB, {NSURL::fileURLWithPath(photo), NSURL::fileURLWithPath(odd)},
                                           &error))
        << error.toStdString();
    const QString record = root + QStringLiteral("/launched.txt");
    // The launched program runs on its own, so its record may appear after the call has returned.
    // The rename makes the file's existence enough to wait for.
    ASSERT_TRUE(test::WaitUntil([&] { return QFile::exists(record); }, 60000));
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Both paths in one record prove a single launch, since a second run would replace the file. A
    // name split at its space would show up as extra lines.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), photo + QLatin1Char('\n') + odd + QLatin1Char('\n'));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/files/PWNED")));

    // A file that is no application is refused with a reason.
    EXPECT_FALSE(LSOpenItemsWithApplication(FileURL(QStringLiteral("files/notes.txt")), {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Not an application"))) << error.toStdString();
    EXPECT_THROW(LSOpenItemsWithApplication(NSURL(), {}), NilObjectException);
}
