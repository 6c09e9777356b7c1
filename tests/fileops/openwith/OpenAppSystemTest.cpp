// The open-with submenu and launching against real desktop entries in private
// XDG folders. GIO reads those folders once per process, so the checks run in
// a child process of this test program started with the fixture's folders in
// its environment (OpenAppSystemChild, skipped when run on its own).
#include "fileops/openwith/OpenApp.h"
#include "fileops/openwith/OpenAppMenuItem.h"
#include "messages/MC.h"
#include "support/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QMenu>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// Set only for the child process, so an empty value means this is the parent; the two tests make
// opposite checks of it to decide which one skips.
constexpr const char* kFixtureVariable = "KAVIO_OPENWITH_FIXTURE";
// One legal file name holding both kinds of quote, a command substitution and a line break. A
// shell that evaluated it would run touch, which is why the parent looks for a PWNED file
// afterwards.
const QString kOddName = QStringLiteral("it's \"odd\" $(touch PWNED)\nname.txt");

// Nothing is escaped or quoted here: a line break in any value would end its key early, and a
// space in the path put into `exec` would split the command. The types are a list that ends in a
// semicolon.
QByteArray Entry(const QString& name, const QString& exec, const QString& types) {
    return "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + exec.toUtf8() +
           "\nMimeType=" + types.toUtf8() + "\n";
}

::testing::AssertionResult BuildFixture(const QString& root) {
    // The entries below pair names and file names in opposite orders: Zed.desktop is called "Alpha
    // Writer" and Aaa.desktop "Zed Notes". A submenu sorted by file name would therefore come out
    // reversed.
    const QString apps = root + QStringLiteral("/data-home/applications");
    const QString recorder = root + QStringLiteral("/bin/record-args");
    // %F passes all the files to one process. With one process per file, each start would replace
    // launched.txt and only the last file would remain.
    const QString exec = recorder + QStringLiteral(" %F");
    // The script ends each argument with a NUL, the one byte a path cannot hold, so names with
    // line breaks stay distinguishable. It writes to a .part file and renames it, so launched.txt
    // is complete as soon as it exists. The first failing step stops the chain.
    bool ok = test::WriteAll(recorder, "#!/bin/sh\nout='" + root.toUtf8() +
                                           "/launched.txt'\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > "
                                           "\"$out.part\" && mv \"$out.part\" \"$out\"\n") &&
              QFile(recorder).setPermissions(QFile(recorder).permissions() | QFileDevice::ExeOwner) &&
              test::WriteAll(apps + QStringLiteral("/org.example.Zed.desktop"),
                             Entry(QStringLiteral("Alpha Writer"), exec, QStringLiteral("text/plain;text/x-csrc;"))) &&
              test::WriteAll(apps + QStringLiteral("/org.example.Aaa.desktop"),
                             Entry(QStringLiteral("Zed Notes"), exec, QStringLiteral("text/plain;text/x-csrc;"))) &&
              test::WriteAll(apps + QStringLiteral("/org.example.Plain.desktop"),
                             Entry(QStringLiteral("Plain Only"), exec, QStringLiteral("text/plain;"))) &&
              test::WriteAll(root + QStringLiteral("/config/mimeapps.list"),
                             "[Default Applications]\ntext/plain=org.example.Plain.desktop\n") &&
              test::WriteAll(root + QStringLiteral("/files/a.txt"), "words\n") &&
              test::WriteAll(root + QStringLiteral("/files/") + kOddName, "words\n") &&
              test::WriteAll(root + QStringLiteral("/files/b.c"), "int main(void) { return 0; }\n");
    if (!ok)
        return ::testing::AssertionFailure() << "cannot write the fixture";
    QDir().mkpath(root + QStringLiteral("/config-dirs"));
    // The folder has to exist before the link is made in it, because linking does not create
    // parents.
    QDir().mkpath(root + QStringLiteral("/data-dirs"));
    if (!QFile::link(QStringLiteral("/usr/share/mime"), root + QStringLiteral("/data-dirs/mime")))
        return ::testing::AssertionFailure() << "cannot link the MIME database";
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    // Builds the cache that maps MIME types to entries, so it must run after the entries are
    // written. A missing tool fails the fixture instead of skipping the test.
    if (tool.isEmpty() || QProcess::execute(tool, {apps}) != 0)
        return ::testing::AssertionFailure() << "update-desktop-database failed";
    return ::testing::AssertionSuccess();
}

QString Root() {
    return qEnvironmentVariable(kFixtureVariable);
}

// Shows separators as "-", so one list comparison covers both texts and layout.
QStringList Texts(const QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

TEST(OpenAppSystemTest, SubmenuAndLaunchWithDesktopEntries) {
    if (!Root().isEmpty())
        GTEST_SKIP() << "this is the child process";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    ASSERT_TRUE(BuildFixture(root));
    const test::ChildRun child =
        test::RunChildInPrivateXdg(root, kFixtureVariable, QStringLiteral("OpenAppSystemChild.*"));
    const QString& output = child.output;
    EXPECT_EQ(child.exitCode, 0) << output.toStdString();
    // The exit code is not enough: a child whose test was skipped also exits with 0, but then
    // reports 0 tests passed.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/files/PWNED")));
}

TEST(OpenAppSystemChild, NamesSortAndArgumentsArriveWhole) {
    if (Root().isEmpty())
        GTEST_SKIP() << "runs in a child process of OpenAppSystemTest";
    const QString files = Root() + QStringLiteral("/files/");
    const FolderItem txt(files + QStringLiteral("a.txt")), odd(files + kOddName), csrc(files + QStringLiteral("b.c"));

    QMenu menu;
    OpenApp::SetAppOpenMenuItem(&menu, {txt, odd}, true);
    // Sorted by the entries' Names, not by their reverse-domain file names.
    EXPECT_EQ(Texts(menu), (QStringList{"Plain Only (" + MC::Default() + ")", "-", "Alpha Writer", "Zed Notes"}));
    OpenApp::SetAppOpenMenuItem(&menu, {txt, csrc}, true);
    // C source is a kind of plain text: the plain-text default opens it too.
    EXPECT_EQ(Texts(menu), (QStringList{"Plain Only (" + MC::Default() + ")", "-", "Alpha Writer", "Zed Notes"}));

    OpenApp::SetAppOpenMenuItem(&menu, {txt, odd}, true);
    // Index 2 follows the default and the separator, so this is "Alpha Writer".
    auto* item = qobject_cast<OpenAppMenuItem*>(menu.actions().value(2));
    ASSERT_NE(item, nullptr);
    item->Event_EnableMenu();
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(item->Event_Action());
    const QString launched = Root() + QStringLiteral("/launched.txt");
    // The launched program runs as a process of its own, so its output has to be waited for.
    ASSERT_TRUE(test::WaitUntil([&] { return QFile::exists(launched); }, 20000));
    QList<QByteArray> args = test::ReadAll(launched).split('\0');
    // The record ends with a NUL, so splitting two arguments gives three parts, the last one
    // empty.
    args.removeLast();
    EXPECT_EQ(args, (QList<QByteArray>{txt.PathBytes(), odd.PathBytes()}));
}

} // namespace
} // namespace kavio
