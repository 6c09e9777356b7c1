// A drop of files into a folder as the program is wired: the application
// object registers the file operations' copy-and-move executor, through
// which a folder takes the items dropped on it (a copy with Ctrl held).
#include "ShellFixture.h"

#include "fileops/copymove/CopyMoveExecutorService.h"
#include "model/CopyMoveService.h"
#include "model/KavioFolder.h"
#include "model/KavioFolderMng.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace kavio {
namespace {

using test::ShellTest;

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

TEST_F(ShellTest, AFolderCopiesTheFilesDroppedOnItWithCtrlHeld) {
    EXPECT_TRUE(std::dynamic_pointer_cast<CopyMoveExecutorService>(CopyMoveServices::Service()));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("from")) && QDir(dir.path()).mkpath(QStringLiteral("to")));
    const QString from = dir.filePath(QStringLiteral("from/a.jpg"));
    ASSERT_TRUE(test::WriteAll(from, QByteArray("picture bytes")));
    CopyMoveServices::SetCopyModifierProbe([] { return true; });
    const KavioFolderRef to =
        KavioFolderMng::NewKavioFolder(FolderItem(dir.filePath(QStringLiteral("to"))), nullptr);
    ASSERT_TRUE(to);
    EXPECT_EQ(to->MoveFInto({FolderItem(from)}), 0);
    CopyMoveServices::SetCopyModifierProbe(nullptr);
    EXPECT_EQ(Read(dir.filePath(QStringLiteral("to/a.jpg"))), QByteArray("picture bytes"));
    EXPECT_EQ(Read(from), QByteArray("picture bytes"));
}

} // namespace
} // namespace kavio
