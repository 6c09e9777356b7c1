/*
 * Makes bookmark records for real files and folders, changes the disk or the record's bytes, and
 * checks what the record then resolves to. A record is taken while its item exists; the item is
 * then moved, replaced or deleted, and the same bytes are resolved again. Alias files and symbolic
 * links are checked as other ways to reach a target. RecordFor assembles records by hand from a
 * genuine one, so these tests depend on the byte layout as well as on the calls.
 */
#include "platform/files/AliasMng.h"

#include "PlatformTestUtil.h"
#include "platform/files/FileAction.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace kavio;
using kavio::test::WriteBytes;

class AliasMngTest : public ::testing::Test {
protected:
    // The folder is removed with the fixture, and GoogleTest builds a new fixture for each test,
    // so the fixed file names cannot clash between tests.
    QTemporaryDir tmp;
    // Built from tmp, so it has to stay declared after it: members are initialised in declaration
    // order.
    FolderItem root{tmp.path()};
};

TEST_F(AliasMngTest, BookmarkFindsAFileMovedWithinItsFolder) {
    EXPECT_TRUE(AliasMng::CreateAlias(FolderItem()).isEmpty());
    EXPECT_TRUE(AliasMng::CreateAlias(root.Child(QStringLiteral("missing"))).isEmpty());
    {
        // The capture has to exist before the call, since it is there to show that resolving an
        // empty record logs nothing.
        test::SyslogCapture log;
        EXPECT_TRUE(AliasMng::ResolveAlias(QByteArray()).IsNull());
        EXPECT_TRUE(log.Lines().isEmpty());
    }

    FolderItem photo = root.Child(QStringLiteral("photo.jpg"));
    WriteBytes(photo, "p");
    QByteArray mark = AliasMng::CreateAlias(photo);
    ASSERT_FALSE(mark.isEmpty());
    // BookmarkFiles stores such marks on disk, where a file over the limit is refused, so a mark
    // has to fit below it.
    EXPECT_LT(mark.size(), AliasMng::kMaxAliasFileSize);
    EXPECT_EQ(AliasMng::ResolveAlias(mark), photo);

    FolderItem moved = root.Child(QStringLiteral("renamed.jpg"));
    ASSERT_EQ(photo.MoveTo(moved), 0);
    // The mark was not made again after the move. The path stored in it is stale, so the answer
    // has to come from the file's identity.
    EXPECT_EQ(AliasMng::ResolveAlias(mark), moved);

    // Another file now at the old path does not capture the bookmark.
    WriteBytes(photo, "impostor");
    EXPECT_EQ(AliasMng::ResolveAlias(mark), moved);

    // Gone altogether: the old path is the best answer while something is there...
    moved.Delete();
    EXPECT_EQ(AliasMng::ResolveAlias(mark), photo);
    // ...and nothing when nothing is.
    photo.Delete();
    EXPECT_TRUE(AliasMng::ResolveAlias(mark).IsNull());

    // Folders too.
    FolderItem folder = root.Child(QStringLiteral("album"));
    folder.CreateAsFolder();
    QByteArray folderMark = AliasMng::CreateAlias(folder);
    ASSERT_EQ(folder.Rename("album 2024"), 0);
    EXPECT_EQ(AliasMng::ResolveAlias(folderMark), root.Child(QStringLiteral("album 2024")));
}

TEST_F(AliasMngTest, MalformedRecordsGiveNil) {
    FolderItem photo = root.Child(QStringLiteral("photo.jpg"));
    WriteBytes(photo, "p");
    QByteArray mark = AliasMng::CreateAlias(photo);
    // Tries each proper prefix, from one byte to one short of the whole, so a cut inside any field
    // is covered. The loop stops before the full size because the whole mark is valid.
    for (int n = 1; n < mark.size(); ++n) EXPECT_TRUE(AliasMng::ResolveAlias(mark.left(n)).IsNull()) << n;
    // One byte too many is refused as well: the record has to end exactly where its path does.
    QByteArray longer = mark + "x";
    EXPECT_TRUE(AliasMng::ResolveAlias(longer).IsNull());
    QByteArray future = mark;
    // Byte 4 is the version; RecordFor writes 1 or 2 in the same place.
    future[4] = 3;  // a version we do not know
    EXPECT_TRUE(AliasMng::ResolveAlias(future).IsNull());
    EXPECT_TRUE(AliasMng::ResolveAlias(QByteArray(800, 'z')).IsNull());
}

// A record naming a missing file, with the device and inode of the `valid` one and
// the given birth time; version 1 records carry no birth time.
static QByteArray RecordFor(const QByteArray& valid, const QByteArray& missingPath, int version, quint64 birth) {
    AliasMng::BookmarkRecord r;
    EXPECT_TRUE(AliasMng::DecodeBookmark(valid, &r));
    // The first 24 bytes are taken over unchanged, device and inode among them; only the version
    // inside them is replaced.
    QByteArray out = valid.left(24);
    out[4] = char(version);
    // The birth time sits between the fixed part and the path length, so the length starts at byte
    // 32 in version 2 and at byte 24 in version 1.
    if (version == 2) {
        QByteArray b(8, '\0');
        qToLittleEndian<quint64>(birth, b.data());
        out += b;
    }
    QByteArray len(2, '\0');
    // Two bytes, low one first: a path of 300 bytes (0x012C) is written as 2C 01.
    qToLittleEndian<quint16>(quint16(missingPath.size()), len.data());
    return out + len + missingPath;
}

TEST_F(AliasMngTest, AFileBornLaterWithTheInodeOfARemovedOneIsNotTakenForIt) {
    FolderItem other = root.Child(QStringLiteral("other.jpg"));
    WriteBytes(other, "o");
    const QByteArray mark = AliasMng::CreateAlias(other);
    AliasMng::BookmarkRecord r;
    ASSERT_TRUE(AliasMng::DecodeBookmark(mark, &r));
    // Zero stands for an unknown birth time. Going on would also make r.birth - 1 below wrap round
    // to the largest 64-bit value.
    if (r.birth == 0) GTEST_SKIP() << "this file system keeps no birth times";
    // This file is never created, so the path in the record leads nowhere and only the inode can
    // give an answer.
    const QByteArray gone = root.Child(QStringLiteral("gone.jpg")).PathBytes();

    // The removed file's record: its inode now belongs to other.jpg, born later.
    EXPECT_TRUE(AliasMng::ResolveAlias(RecordFor(mark, gone, 2, r.birth - 1)).IsNull());
    // The same birth: other.jpg is the file, renamed.
    EXPECT_EQ(AliasMng::ResolveAlias(RecordFor(mark, gone, 2, r.birth)), other);
    // Records made before birth times were kept still follow the inode.
    EXPECT_EQ(AliasMng::ResolveAlias(RecordFor(mark, gone, 1, 0)), other);
}

TEST_F(AliasMngTest, BookmarkFiles) {
    FolderItem target = root.Child(QStringLiteral("target.png"));
    WriteBytes(target, "t");
    QByteArray mark = AliasMng::CreateAlias(target);

    FolderItem upper = root.Child(QStringLiteral("Item.ALIAS"));
    ASSERT_TRUE(FileAction::WriteTextFile(upper, mark, true));
    EXPECT_EQ(AliasMng::ResolveAliasFile(upper), target);

    FolderItem bare = root.Child(QStringLiteral("alias"));
    ASSERT_TRUE(FileAction::WriteTextFile(bare, mark, true));
    EXPECT_EQ(AliasMng::ResolveDataforkAliasFile(bare), target);

    // Over the limit it is refused unread.
    FolderItem big = root.Child(QStringLiteral("big.alias"));
    WriteBytes(big, QByteArray(1001, 'k'));
    // Started after the big file is written, so that the lines it holds come from the resolving
    // call.
    test::SyslogCapture log;
    EXPECT_TRUE(AliasMng::ResolveAliasFile(big).IsNull());
    EXPECT_TRUE(log.Contains(QStringLiteral("sender=AliasMng,msg=file too large;rejected to open file: F=") +
                             big.NativePath()));

    FolderItem unknown = root.Child(QStringLiteral("foreign.alias"));
    WriteBytes(unknown, QByteArray(800, '\x01'));
    EXPECT_TRUE(AliasMng::ResolveAliasFile(unknown).IsNull());

    EXPECT_TRUE(AliasMng::ResolveAliasFile(target).IsNull());  // a plain picture
    EXPECT_TRUE(AliasMng::ResolveAliasFile(root.Child(QStringLiteral("missing.alias"))).IsNull());
    EXPECT_TRUE(AliasMng::ResolveAliasFile(FolderItem()).IsNull());
}

TEST_F(AliasMngTest, SymbolicLinksAreAliases) {
    FolderItem target = root.Child(QStringLiteral("target.png"));
    WriteBytes(target, "t");
    FolderItem link1 = root.Child(QStringLiteral("link1"));
    FolderItem link2 = root.Child(QStringLiteral("link2"));
    // The link texts are relative and are read from the folder that holds the link, not from the
    // working directory of the test.
    symlink("target.png", link1.PathBytes().constData());
    // Makes a chain, link2 to link1 to target.png, which has to be followed to its end.
    symlink("link1", link2.PathBytes().constData());
    // Worked out while the target exists, as canonicalFilePath gives an empty string for a missing
    // file. The canonical form is compared because the temporary folder may itself lie behind a
    // link.
    FolderItem canonical = FolderItem::FromNativeBytes(QFile::encodeName(QFileInfo(target.NativePath()).canonicalFilePath()));
    EXPECT_EQ(AliasMng::ResolveAliasFile(link2), canonical);

    target.Delete();
    EXPECT_TRUE(AliasMng::ResolveAliasFile(link1).IsNull());
    EXPECT_TRUE(AliasMng::ResolveAliasFile(link2).IsNull());
}
