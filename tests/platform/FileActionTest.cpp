#include "platform/files/FileAction.h"

#include "PlatformTestUtil.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "messages/MC.h"
#include "platform/desktop/Trash.h"
#include "support/AsUser.h"
#include "support/FaultFileSys.h"
#include "support/FileTreeSupport.h"
#include "support/PermissionTree.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QStringDecoder>
#include <QtCore/QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <cstring>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kavio;
using namespace kavio::FileAction;
using kavio::test::ReadBytes;
using kavio::test::WriteBytes;

namespace {

class FileActionTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Give write permission back so the temporary folders can go.
        for (const QString& dir : {tmp.path()}) {
            QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QString p = it.next();
                if (!QFileInfo(p).isSymLink()) chmod(QFile::encodeName(p).constData(), 0755);
            }
        }
    }
    FolderItem Make(const QString& name, const QByteArray& bytes = "x") {
        FolderItem f = root.Child(name);
        WriteBytes(f, bytes);
        return f;
    }
    FolderItem MakeFolder(const FolderItem& parent, const QString& name) {
        FolderItem f = parent.Child(name);
        EXPECT_EQ(f.CreateAsFolder(), 0);
        return f;
    }
    QTemporaryDir tmp;
    FolderItem root{tmp.path()};
};

bool IsValidUtf8(const QByteArray& b) {
    QStringDecoder d(QStringConverter::Utf8);
    (void)d.decode(b);
    return !d.hasError();
}

} // namespace

// ---------------------------------------------------------------- free names

TEST_F(FileActionTest, FindNameSequence) {
    Make(QStringLiteral("photo.jpg"));
    EXPECT_EQ(FindName(root, QStringLiteral("photo.jpg"), QString()), QStringLiteral("photo_2.jpg"));
    Make(QStringLiteral("photo_2.jpg"));
    EXPECT_EQ(FindName(root, QStringLiteral("photo.jpg"), QString()), QStringLiteral("photo_3.jpg"));
    EXPECT_EQ(FindName(root, QStringLiteral("photo"), QStringLiteral("jpg")), QStringLiteral("photo_3.jpg"));
    EXPECT_EQ(FindName(root, QStringLiteral("photo"), QStringLiteral(".jpg")), QStringLiteral("photo_3.jpg"));
    EXPECT_EQ(FindName(root, QStringLiteral("photo"), QStringLiteral(".")), QStringLiteral("photo"));
    Make(QStringLiteral("photo"));
    EXPECT_EQ(FindName(root, QStringLiteral("photo"), QStringLiteral(".")), QStringLiteral("photo_2"));
    EXPECT_EQ(FindName(root, QStringLiteral("free.png"), QString()), QStringLiteral("free.png"));

    // A link that leads nowhere still holds its name.
    symlink("nowhere", root.Child(QStringLiteral("x.jpg")).PathBytes().constData());
    EXPECT_EQ(FindName(root, QStringLiteral("x.jpg"), QString()), QStringLiteral("x_2.jpg"));

    EXPECT_EQ(FindName(FolderItem(), QStringLiteral("a"), QString()), QString());
    EXPECT_EQ(FindName(root.Child(QStringLiteral("missing")), QStringLiteral("a"), QString()), QString());
    EXPECT_EQ(FindName(root.Child(QStringLiteral("photo.jpg")), QStringLiteral("a"), QString()), QString());
}

TEST_F(FileActionTest, FindNameStaysWithin255BytesAndWholeCharacters) {
    // A free name longer than a file system takes is cut to fit.
    QByteArray longName = FindNameBytes(root, QByteArray(300, 'n'), "jpg");
    EXPECT_EQ(longName.size(), 255);
    EXPECT_TRUE(longName.endsWith(".jpg"));

    // An occupied 250-byte ASCII body: the counter and extension fit within 255.
    QByteArray body(250, 'a');
    WriteBytes(root.ChildBytes(body + ".jpg"), "x");
    QByteArray second = FindNameBytes(root, body, "jpg");
    EXPECT_EQ(second, QByteArray(249, 'a') + "_2.jpg");
    WriteBytes(root.ChildBytes(second), "x");
    EXPECT_EQ(FindNameBytes(root, body, "jpg"), QByteArray(249, 'a') + "_3.jpg");

    // Multi-byte body: cut before a whole character, never inside one.
    QByteArray mb = "a" + QString(83, QChar(0x3042)).toUtf8();  // 1 + 249 bytes
    ASSERT_EQ(mb.size(), 250);
    WriteBytes(root.ChildBytes(mb + ".jpg"), "x");
    QByteArray cut = FindNameBytes(root, mb, "jpg");
    EXPECT_LE(cut.size(), 255);
    EXPECT_TRUE(IsValidUtf8(cut));
    EXPECT_EQ(cut, "a" + QString(82, QChar(0x3042)).toUtf8() + "_2.jpg");
    // The name really is usable.
    WriteBytes(root.ChildBytes(cut), "x");
    EXPECT_TRUE(root.ChildBytes(cut).Exists());
}

// ---------------------------------------------------------------- deletion

TEST_F(FileActionTest, DeleteResultsAndLockedItems) {
    EXPECT_EQ(DeleteFolder(root.Child(QStringLiteral("missing")), false), Missing);
    EXPECT_EQ(DeleteFolder(FolderItem(), false), Missing);
    FolderItem plain = Make(QStringLiteral("plain.txt"));
    EXPECT_EQ(DeleteFolder(plain, false), Done);
    EXPECT_FALSE(plain.Exists());

    // tree/{a.txt, locked.txt (read-only), sub/{b.txt}}
    FolderItem tree = MakeFolder(root, QStringLiteral("tree"));
    WriteBytes(tree.Child(QStringLiteral("a.txt")), "a");
    FolderItem locked = tree.Child(QStringLiteral("locked.txt"));
    WriteBytes(locked, "l");
    chmod(locked.PathBytes().constData(), 0444);
    FolderItem sub = MakeFolder(tree, QStringLiteral("sub"));
    WriteBytes(sub.Child(QStringLiteral("b.txt")), "b");

    EXPECT_EQ(DeleteFolder(tree, false), Locked);
    EXPECT_TRUE(locked.Exists());
    EXPECT_TRUE(tree.Exists());
    EXPECT_FALSE(tree.Child(QStringLiteral("a.txt")).Exists());
    EXPECT_FALSE(sub.Exists());

    // A locked file handed over directly stays too, and says so.
    EXPECT_EQ(DeleteFolder(locked, false), Locked);
    EXPECT_TRUE(locked.Exists());

    // Stopping at the first failure leaves the rest.
    FolderItem tree2 = MakeFolder(root, QStringLiteral("tree2"));
    FolderItem locked2 = tree2.Child(QStringLiteral("z-locked"));
    WriteBytes(locked2, "l");
    chmod(locked2.PathBytes().constData(), 0444);
    WriteBytes(tree2.Child(QStringLiteral("other")), "o");
    EXPECT_EQ(DeleteFolder(tree2, true), Locked);
    EXPECT_TRUE(locked2.Exists());
    EXPECT_TRUE(tree2.Exists());

    // Everything in a read-only folder is locked with it.
    FolderItem ro = MakeFolder(root, QStringLiteral("ro"));
    WriteBytes(ro.Child(QStringLiteral("f")), "f");
    chmod(ro.PathBytes().constData(), 0555);
    EXPECT_EQ(DeleteFolder(ro.Child(QStringLiteral("f")), false), Locked);
    EXPECT_EQ(DeleteFolder(ro, false), Locked);
    EXPECT_TRUE(ro.Child(QStringLiteral("f")).Exists());
}

TEST_F(FileActionTest, DeleteNeverFollowsLinks) {
    QTemporaryDir outside;
    FolderItem keep = FolderItem(outside.path()).Child(QStringLiteral("keep.txt"));
    WriteBytes(keep, "keep");
    FolderItem tree = MakeFolder(root, QStringLiteral("tree"));
    symlink(outside.path().toUtf8().constData(), tree.Child(QStringLiteral("link")).PathBytes().constData());
    EXPECT_EQ(DeleteFolder(tree, false), Done);
    EXPECT_FALSE(tree.Exists());
    EXPECT_EQ(ReadBytes(keep), QByteArray("keep"));

    // A link handed over directly is removed as itself.
    FolderItem link = root.Child(QStringLiteral("link2"));
    symlink(outside.path().toUtf8().constData(), link.PathBytes().constData());
    EXPECT_EQ(DeleteFolder(link, false), Done);
    EXPECT_FALSE(link.Exists());
    EXPECT_TRUE(keep.Exists());
}

TEST_F(FileActionTest, DeleteReportsWhatTheSystemRefuses) {
    // An append-only file cannot be removed, not even by the superuser; we do
    // not know it as locked, so the refusal must come back as a failure.
    test::FlagGuard flags;
    FolderItem tree = MakeFolder(root, QStringLiteral("tree"));
    FolderItem stuck = tree.Child(QStringLiteral("stuck"));
    WriteBytes(stuck, "s");
    if (!flags.Set(stuck, FS_APPEND_FL)) GTEST_SKIP() << "cannot set inode flags here";
    EXPECT_EQ(DeleteFolder(stuck, false), Failed);
    EXPECT_EQ(DeleteFolder(tree, false), Failed);
    EXPECT_TRUE(stuck.Exists());

    FolderItem frozen = tree.Child(QStringLiteral("frozen"));
    WriteBytes(frozen, "f");
    ASSERT_TRUE(flags.Set(frozen, FS_IMMUTABLE_FL));
    EXPECT_EQ(DeleteFolder(frozen, false), Locked);
}

// ---------------------------------------------------------------- copying

TEST_F(FileActionTest, CopyResults) {
    FolderItem src = MakeFolder(root, QStringLiteral("src"));
    WriteBytes(src.Child(QStringLiteral("a.txt")), "a");
    FolderItem inner = MakeFolder(src, QStringLiteral("inner"));
    WriteBytes(inner.Child(QStringLiteral("b.txt")), "b");

    FolderItem dest = MakeFolder(root, QStringLiteral("dest"));
    EXPECT_EQ(CopyFolderTo(src, dest), Done);
    EXPECT_EQ(ReadBytes(dest.Child(QStringLiteral("src")).Child(QStringLiteral("inner")).Child(QStringLiteral("b.txt"))),
              QByteArray("b"));

    FolderItem fresh = root.Child(QStringLiteral("fresh"));
    EXPECT_EQ(CopyFolderTo(src, fresh), Done);
    EXPECT_EQ(ReadBytes(fresh.Child(QStringLiteral("a.txt"))), QByteArray("a"));

    FolderItem plain = Make(QStringLiteral("plain"), "p");
    EXPECT_EQ(CopyFolderTo(src, plain), Failed);
    EXPECT_EQ(ReadBytes(plain), QByteArray("p"));

    // Never over an existing file: the copy fails and the file keeps its bytes.
    FolderItem other = MakeFolder(root, QStringLiteral("other"));
    WriteBytes(other.Child(QStringLiteral("a.txt")), "mine");
    EXPECT_EQ(CopyFolderTo(src.Child(QStringLiteral("a.txt")), other), Failed);
    EXPECT_EQ(ReadBytes(other.Child(QStringLiteral("a.txt"))), QByteArray("mine"));

    // Into itself: refused, not an endless copy.
    EXPECT_EQ(CopyFolderTo(src, src), Failed);
    EXPECT_EQ(CopyFolderTo(src, inner), Failed);
    EXPECT_FALSE(inner.Child(QStringLiteral("src")).Exists());
    FolderItem back = root.Child(QStringLiteral("back"));
    symlink("src/inner", back.PathBytes().constData());
    EXPECT_EQ(CopyFolderTo(src, back.Child(QStringLiteral("deeper"))), Failed);
    EXPECT_FALSE(inner.Child(QStringLiteral("deeper")).Exists());

    // The system refuses: a destination below a plain file.
    EXPECT_EQ(CopyFolderTo(src.Child(QStringLiteral("a.txt")), plain.Child(QStringLiteral("x"))), Failed);
    EXPECT_EQ(CopyFolderTo(root.Child(QStringLiteral("missing")), dest), Failed);
    EXPECT_EQ(CopyFolderTo(src, FolderItem()), Failed);
}

// Another program racing for the copy's name: it takes the proposed name just
// before the copy is put in place, or swaps its own item in while the copy
// is flushed. Its item is never replaced nor deleted.
TEST_F(FileActionTest, ACopyUnderAFreeNameNeverTouchesARacersItem) {
    FolderItem src = MakeFolder(root, QStringLiteral("Trip"));
    WriteBytes(src.Child(QStringLiteral("in.txt")), "ours");
    const auto propose = [&] { return FindNameBytes(root, "Trip copy", QByteArray()); };

    // The racer creates the name the copy is about to take.
    struct TakesTheName : kavio::test::FaultFileSys {
        FolderItem folder;
        int RenameAt(int fromDir, const char* from, int toDir, const char* to, unsigned flags) override {
            if (!raced && QByteArray(to) == "Trip copy") {
                raced = true;
                WriteBytes(folder.ChildBytes(to), "the racer's");
            }
            return FaultFileSys::RenameAt(fromDir, from, toDir, to, flags);
        }
        bool raced = false;
    } takes;
    takes.folder = root;
    int error = -1;
    const FolderItem copy = CopyUnderFreeName(src, root, propose, &error, &takes);
    EXPECT_TRUE(takes.raced);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(copy, root.Child(QStringLiteral("Trip copy_2")));
    EXPECT_EQ(ReadBytes(root.Child(QStringLiteral("Trip copy"))), QByteArray("the racer's"));
    EXPECT_EQ(ReadBytes(copy.Child(QStringLiteral("in.txt"))), QByteArray("ours"));

    // The flush fails after the racer moved the copy away and put its own
    // item under the name: the clean-up leaves the racer's item alone.
    struct SwapsAndFails : kavio::test::FaultFileSys {
        FolderItem folder;
        int SyncFileSystem(int) override {
            const FolderItem made = folder.Child(QStringLiteral("Trip copy_3"));
            made.MoveTo(folder.Child(QStringLiteral("moved away")), false);
            mkdir(made.PathBytes().constData(), 0755);
            WriteBytes(made.Child(QStringLiteral("theirs")), "the racer's");
            return EIO;
        }
    } swaps;
    swaps.folder = root;
    EXPECT_TRUE(CopyUnderFreeName(src, root, propose, &error, &swaps).IsNull());
    EXPECT_EQ(error, EIO);
    EXPECT_EQ(ReadBytes(root.Child(QStringLiteral("Trip copy_3")).Child(QStringLiteral("theirs"))),
              QByteArray("the racer's"));

    // Without a racer, a failed flush takes the copy away again.
    kavio::test::FaultFileSys failing;
    failing.syncError = EIO;
    EXPECT_TRUE(CopyUnderFreeName(src, root, propose, &error, &failing).IsNull());
    EXPECT_EQ(error, EIO);
    EXPECT_FALSE(root.Child(QStringLiteral("Trip copy_4")).Exists());
    EXPECT_TRUE(CopyUnderFreeName(src, root, [] { return QByteArray(); }, &error).IsNull());
    EXPECT_EQ(error, EEXIST);
}

TEST_F(FileActionTest, CopyOfReadOnlyFolderKeepsItsMode) {
    FolderItem src = MakeFolder(root, QStringLiteral("ro"));
    WriteBytes(src.Child(QStringLiteral("f")), "f");
    chmod(src.PathBytes().constData(), 0555);
    FolderItem copy = root.Child(QStringLiteral("copy"));
    EXPECT_EQ(CopyFolderTo(src, copy), Done);
    EXPECT_EQ(ReadBytes(copy.Child(QStringLiteral("f"))), QByteArray("f"));
    EXPECT_EQ(copy.Stat().mode & 0777, 0555u);
}

// ---------------------------------------------------------------- renaming

namespace {
// Answers every question and keeps what the user was told.
struct PromptLog {
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope{prompter};
    QStringList Explanations() const {
        QStringList out;
        for (const MessageRequest& r : prompter->Messages()) {
            EXPECT_EQ(r.message, MC::Msg_FileAction_CannotUseThisName());
            EXPECT_EQ(r.action, MC::OK());
            EXPECT_TRUE(r.cancel.isEmpty());
            EXPECT_EQ(r.kind, 3);
            out << r.explanation;
        }
        return out;
    }
};
} // namespace

TEST_F(FileActionTest, RenameRefusals) {
    PromptLog prompts;
    FolderItem f = Make(QStringLiteral("photo.jpg"));
    struct Case {
        const char* name;
        int code;
        bool prompted;
    } cases[] = {
        {"", Failed, false},       {".hidden", Failed, true}, {".", Failed, true},  {"..", Failed, true},
        {"a:b.jpg", Failed, true}, {"a/b.jpg", Failed, true}, {"photo.jpg", Done, false},
    };
    for (const Case& c : cases) {
        int before = int(prompts.Explanations().size());
        EXPECT_EQ(SetFileNameWithUI(f, QString::fromUtf8(c.name)), c.code) << c.name;
        EXPECT_EQ(int(prompts.Explanations().size()) - before, c.prompted ? 1 : 0) << c.name;
    }
    EXPECT_EQ(SetFileNameWithUI(f, QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")), Failed);
    EXPECT_EQ(prompts.Explanations()[0], MC::Msg_FileAction_CannotStartWithDot());
    EXPECT_EQ(prompts.Explanations()[3], MC::Msg_FileAction_CannotUseColon());
    EXPECT_TRUE(f.Exists());
    EXPECT_EQ(root.Count(), 1);

    EXPECT_EQ(SetFileNameWithUI(root.Child(QStringLiteral("missing")), QStringLiteral("x")), Failed);
}

// A rename needs what the system asks of it: the folder's permission (and,
// in a sticky folder, owning the item or the folder), not the item's own.
// What the system refuses, before the rename is tried or when it is, is told
// once, naming the item and why.
TEST_F(FileActionTest, RenameFollowsWhatTheSystemAllowsAndTellsWhatItRefuses) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope{prompter};
    // The n-th message so far, and the last, tells this of the item.
    const auto told = [&prompter](size_t n, const FolderItem& item, const QString& why) {
        const std::vector<MessageRequest> m = prompter->Messages();
        return m.size() == n && m.back().message == MC::FillMsg(MC::Msg_Fail(), MC::Act_Rename()) &&
               m.back().explanation == MC::FillMsg(MC::Msg_LeftOutLine(),
                                                   {MC::FillMsg(MC::QuotedName(), item.DisplayName()), why}) &&
               m.back().kind == 3;
    };
    // A file nobody may write is renamed: its folder lets it.
    FolderItem kept = Make(QStringLiteral("kept.jpg"));
    chmod(kept.PathBytes().constData(), 0444);
    FolderItem renamed;
    EXPECT_EQ(SetFileNameWithUI(kept, QStringLiteral("renamed.jpg"), &renamed), Done);
    EXPECT_TRUE(renamed.Exists());
    EXPECT_TRUE(prompter->Messages().empty());

    // Its folder refuses: told before anything is tried.
    FolderItem ro = MakeFolder(root, QStringLiteral("ro"));
    FolderItem inRo = ro.Child(QStringLiteral("a.jpg"));
    WriteBytes(inRo, "a");
    chmod(ro.PathBytes().constData(), 0555);
    EXPECT_EQ(SetFileNameWithUI(inRo, QStringLiteral("b.jpg")), Locked);
    EXPECT_TRUE(inRo.Exists());
    EXPECT_TRUE(told(1, inRo, MC::Why_FolderLocked()));
    chmod(ro.PathBytes().constData(), 0755);

    // A read-only disk, which the permission bits do not show: the system
    // refuses when the rename is tried, and that is told.
    test::SmallDisk disk(64);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    const FolderItem onDisk(disk.FilePath(QStringLiteral("c.jpg")));
    WriteBytes(onDisk, "c");
    ASSERT_TRUE(disk.MakeReadOnly());
    EXPECT_EQ(SetFileNameWithUI(onDisk, QStringLiteral("d.jpg")), Locked);
    EXPECT_TRUE(onDisk.Exists());
    EXPECT_TRUE(told(2, onDisk, MC::Why_ReadOnlyDisk()));
}

// Another user's file in a sticky shared folder, as the test user: the
// sticky rule refuses, and that is said; the user's own file there renames.
TEST_F(FileActionTest, ARenameInAStickyFolderIsToldAsTheOwnersAlone) {
    test::PermissionTree tree;
    if (!tree.Ready()) GTEST_SKIP() << tree.Why().toStdString();
    tree.Folder(QStringLiteral("shared"), 01777);
    const FolderItem roots = tree.File(QStringLiteral("shared/roots.jpg"), 0666);
    const FolderItem mine = tree.File(QStringLiteral("shared/mine.jpg"), 0644, test::kTestUid, test::kTestGid);
    ASSERT_TRUE(tree.Ready());
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope{prompter};
    int refused = -1, allowed = -1;
    test::AsUser user;
    if (!user.RunWithEvents([&] {
            refused = SetFileNameWithUI(roots, QStringLiteral("taken.jpg"));
            allowed = SetFileNameWithUI(mine, QStringLiteral("mine2.jpg"));
        }))
        GTEST_SKIP() << user.Why().toStdString();
    EXPECT_EQ(refused, Locked);
    EXPECT_TRUE(roots.Exists());
    EXPECT_EQ(allowed, Done);
    EXPECT_TRUE(tree.Item(QStringLiteral("shared/mine2.jpg")).Exists());
    const std::vector<MessageRequest> m = prompter->Messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].explanation, MC::FillMsg(MC::Msg_LeftOutLine(), {MC::FillMsg(MC::QuotedName(), roots.DisplayName()),
                                                                     MC::Why_OwnerOnly()}));
}

TEST_F(FileActionTest, RenameRules) {
    FolderItem a = Make(QStringLiteral("a.jpg"), "A");
    FolderItem renamed;
    // A change of case only is a real rename, without a counter.
    EXPECT_EQ(SetFileNameWithUI(a, QStringLiteral("A.jpg"), &renamed), Done);
    EXPECT_EQ(renamed.Name(), QStringLiteral("A.jpg"));
    EXPECT_FALSE(a.Exists());
    EXPECT_EQ(ReadBytes(renamed), QByteArray("A"));

    // ...and never replaces another file that holds that exact name.
    FolderItem lower = Make(QStringLiteral("b.jpg"), "lower");
    FolderItem upper = Make(QStringLiteral("B.jpg"), "upper");
    EXPECT_EQ(SetFileNameWithUI(lower, QStringLiteral("B.jpg"), &renamed), Done);
    EXPECT_EQ(renamed.Name(), QStringLiteral("B_2.jpg"));
    EXPECT_EQ(ReadBytes(upper), QByteArray("upper"));
    EXPECT_EQ(ReadBytes(renamed), QByteArray("lower"));

    // A sibling's name becomes its first free variant.
    FolderItem c = Make(QStringLiteral("c.png"), "c");
    EXPECT_EQ(SetFileNameWithUI(c, QStringLiteral("A.jpg"), &renamed), Done);
    EXPECT_EQ(renamed.Name(), QStringLiteral("A_2.jpg"));
    EXPECT_EQ(ReadBytes(root.Child(QStringLiteral("A.jpg"))), QByteArray("A"));

    // A final dot is dropped.
    FolderItem d = Make(QStringLiteral("d.txt"));
    EXPECT_EQ(SetFileNameWithUI(d, QStringLiteral("photo."), &renamed), Done);
    EXPECT_EQ(renamed.Name(), QStringLiteral("photo"));

    // A typed name too long for the file system is cut to fit.
    FolderItem e = Make(QStringLiteral("e.txt"));
    EXPECT_EQ(SetFileNameWithUI(e, QString(300, QLatin1Char('x')) + QStringLiteral(".txt"), &renamed), Done);
    EXPECT_EQ(renamed.NameBytes().size(), 255);
    EXPECT_TRUE(renamed.Exists());
}

TEST_F(FileActionTest, RenameReportsWhatTheSystemRefuses) {
    test::FlagGuard flags;
    FolderItem folder = MakeFolder(root, QStringLiteral("append"));
    FolderItem f = folder.Child(QStringLiteral("f.txt"));
    WriteBytes(f, "f");
    // Entries of an append-only folder cannot be renamed: the system says
    // so when it is tried, in its own words, and that is told.
    if (!flags.Set(folder, FS_APPEND_FL)) GTEST_SKIP() << "cannot set inode flags here";
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope{prompter};
    EXPECT_EQ(SetFileNameWithUI(f, QStringLiteral("g.txt")), Locked);
    EXPECT_TRUE(f.Exists());
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].explanation,
              MC::FillMsg(MC::Msg_LeftOutLine(),
                          {MC::FillMsg(MC::QuotedName(), QStringLiteral("f.txt")),
                           MC::FillMsg(MC::TrashWhy_System(), QString::fromLocal8Bit(std::strerror(EPERM)))}));
}

// ---------------------------------------------------------------- trash

namespace {

struct TrashInfo {
    QByteArray path;
    QDateTime date;
};

TrashInfo ParseInfo(const FolderItem& info) {
    TrashInfo out;
    QList<QByteArray> lines = ReadBytes(info).split('\n');
    EXPECT_EQ(lines.value(0), QByteArray("[Trash Info]"));
    for (const QByteArray& line : lines) {
        if (line.startsWith("Path=")) out.path = QByteArray::fromPercentEncoding(line.mid(5));
        if (line.startsWith("DeletionDate="))
            out.date = QDateTime::fromString(QString::fromLatin1(line.mid(13)), Qt::ISODate);
    }
    return out;
}

} // namespace

TEST_F(FileActionTest, TrashIntoHomeTrashWithInfoFiles) {
    test::ScopedXdgHome xdg;
    EXPECT_EQ(MoveFilesToTrash({}), Failed);

    FolderItem a = Make(QStringLiteral("a b%.jpg"), "first");
    FolderItem trash = desktop::HomeTrashFolder();
    EXPECT_TRUE(trash.IsInside(FolderItem(xdg.Data())));
    QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_EQ(MoveFilesToTrash({a}), Done);
    EXPECT_FALSE(a.Exists());
    FolderItem files = trash.Child(QStringLiteral("files"));
    FolderItem info = trash.Child(QStringLiteral("info"));
    EXPECT_EQ(ReadBytes(files.Child(QStringLiteral("a b%.jpg"))), QByteArray("first"));
    TrashInfo ti = ParseInfo(info.Child(QStringLiteral("a b%.jpg.trashinfo")));
    EXPECT_EQ(ti.path, a.PathBytes());
    EXPECT_TRUE(ti.date.isValid());
    EXPECT_GE(ti.date, before);
    EXPECT_LE(ti.date, QDateTime::currentDateTime().addSecs(1));
    QByteArray raw = ReadBytes(info.Child(QStringLiteral("a b%.jpg.trashinfo")));
    EXPECT_TRUE(raw.contains("a%20b%25.jpg")) << raw.constData();
    EXPECT_EQ(trash.Stat().mode & 0777, 0700u);

    // The same name again arrives as the first free variant, with its own info.
    FolderItem again = Make(QStringLiteral("a b%.jpg"), "second");
    FolderItem third = Make(QStringLiteral("other.txt"), "third");
    EXPECT_EQ(MoveFilesToTrash({again, third}), Done);
    EXPECT_EQ(ReadBytes(files.Child(QStringLiteral("a b%_2.jpg"))), QByteArray("second"));
    EXPECT_EQ(ParseInfo(info.Child(QStringLiteral("a b%_2.jpg.trashinfo"))).path, again.PathBytes());
    EXPECT_EQ(ReadBytes(files.Child(QStringLiteral("a b%.jpg"))), QByteArray("first"));
    EXPECT_TRUE(files.Child(QStringLiteral("other.txt")).Exists());

    // A folder goes whole.
    FolderItem folder = MakeFolder(root, QStringLiteral("album"));
    WriteBytes(folder.Child(QStringLiteral("p.jpg")), "p");
    EXPECT_EQ(MoveFilesToTrash({folder}), Done);
    EXPECT_EQ(ReadBytes(files.Child(QStringLiteral("album")).Child(QStringLiteral("p.jpg"))), QByteArray("p"));
}

TEST_F(FileActionTest, TrashRefusalsKeepTheItem) {
    test::ScopedXdgHome xdg;
    FolderItem ro = MakeFolder(root, QStringLiteral("ro"));
    FolderItem locked = ro.Child(QStringLiteral("locked.jpg"));
    WriteBytes(locked, "x");
    chmod(ro.PathBytes().constData(), 0555);
    // What the item's own permission says does not keep it: its folder lets it go.
    FolderItem fine = Make(QStringLiteral("fine.jpg"));
    chmod(fine.PathBytes().constData(), 0444);
    // Missing items are skipped; one whose folder refuses stays and is
    // reported, with why it stayed.
    QList<TrashFailure> failures;
    EXPECT_EQ(MoveFilesToTrash({root.Child(QStringLiteral("missing")), locked, fine}, &failures), Locked);
    EXPECT_TRUE(locked.Exists());
    EXPECT_FALSE(fine.Exists());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].item, locked);
    EXPECT_EQ(TrashFailureReason(failures[0]), MC::Why_FolderLocked());
    EXPECT_EQ(MoveFilesToTrash({root.Child(QStringLiteral("missing"))}), Done);

    // The trash cannot be made: the item stays and the failure is reported.
    FolderItem blocker(xdg.Data());
    FolderItem(xdg.Data()).DeleteTree();
    WriteBytes(blocker, "not a folder");
    FolderItem victim = Make(QStringLiteral("victim.jpg"), "v");
    test::SyslogCapture log;
    failures.clear();
    EXPECT_EQ(MoveFilesToTrash({victim}, &failures), Failed);
    EXPECT_TRUE(log.Contains(QStringLiteral("sender=FileAction,msg=") +
                             MC::FillMsg(MC::Msg_Fail(), {MC::Act_MoveToTrash()}) + QStringLiteral(" -- errcode=")));
    EXPECT_EQ(ReadBytes(victim), QByteArray("v"));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(TrashFailureReason(failures[0]), MC::TrashWhy_NoTrash());
    failures.clear();
    EXPECT_EQ(MoveFilesToTrash({FolderItem(QStringLiteral("/"))}, &failures), Failed);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(TrashFailureReason(failures[0]), MC::TrashWhy_NoTrash());
    // The reasons the system gives, in the user's words.
    EXPECT_EQ(TrashFailureReason(TrashFailure(victim, Failed, EROFS)), MC::Why_ReadOnlyDisk());
    // A read-only disk, where no trash can be made either: the disk is why.
    EXPECT_EQ(TrashFailureReason(TrashFailure(victim, Failed, EROFS, true)), MC::Why_ReadOnlyDisk());
    EXPECT_EQ(TrashFailureReason(TrashFailure(victim, Failed, ENOENT)), MC::LeftOut_Vanished());
    EXPECT_EQ(TrashFailureReason(TrashFailure(victim, Failed, ENAMETOOLONG, false, true)), MC::TrashWhy_NoFreeName());
    EXPECT_EQ(TrashFailureReason(TrashFailure(victim, Failed, EXDEV)),
              MC::FillMsg(MC::TrashWhy_System(), QString::fromLocal8Bit(std::strerror(EXDEV))));
}

// In a sticky shared folder, as the test user: another user's file stays,
// told as the owner's alone; the user's own goes.
TEST_F(FileActionTest, TrashInAStickyFolderTakesOnlyWhatTheUserOwns) {
    test::PermissionTree tree;
    if (!tree.Ready()) GTEST_SKIP() << tree.Why().toStdString();
    tree.Folder(QStringLiteral("shared"), 01777);
    const FolderItem roots = tree.File(QStringLiteral("shared/roots.jpg"), 0666);
    const FolderItem mine = tree.File(QStringLiteral("shared/mine.jpg"), 0644, test::kTestUid, test::kTestGid);
    // The test user's own data folder, for its trash.
    const FolderItem data = tree.Folder(QStringLiteral("data"), 0700, test::kTestUid, test::kTestGid);
    ASSERT_TRUE(tree.Ready());
    test::ScopedXdgHome xdg;
    qputenv("XDG_DATA_HOME", data.PathBytes());
    QList<TrashFailure> failures;
    int code = -1;
    test::AsUser user;
    const bool ran = user.Run([&] { code = MoveFilesToTrash({roots, mine}, &failures); });
    qputenv("XDG_DATA_HOME", QFile::encodeName(xdg.Data()));
    if (!ran) GTEST_SKIP() << user.Why().toStdString();
    EXPECT_EQ(code, Locked);
    EXPECT_TRUE(roots.Exists());
    EXPECT_FALSE(mine.Exists());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].item, roots);
    EXPECT_EQ(TrashFailureReason(failures[0]), MC::Why_OwnerOnly());
}

// A folder bound read-only elsewhere: the move to the trash is refused as a
// move to another disk (EXDEV) before it is refused as a write; what the
// user is told is that the disk is read-only.
TEST_F(FileActionTest, TrashOnAReadOnlyBindMountIsToldAsReadOnly) {
    test::ScopedXdgHome xdg;
    FolderItem source = MakeFolder(root, QStringLiteral("source"));
    FolderItem bound = MakeFolder(root, QStringLiteral("bound"));
    WriteBytes(source.Child(QStringLiteral("p.jpg")), "p");
    if (::mount(source.PathBytes().constData(), bound.PathBytes().constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "this machine does not let the test bind a folder: " << std::strerror(errno);
    struct Unbind {
        QByteArray at;
        ~Unbind() { ::umount2(at.constData(), MNT_DETACH); }
    } unbind{bound.PathBytes()};
    ASSERT_EQ(::mount(nullptr, bound.PathBytes().constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
    const FolderItem item = bound.Child(QStringLiteral("p.jpg"));
    QList<TrashFailure> failures;
    EXPECT_EQ(MoveFilesToTrash({item}, &failures), Failed);
    EXPECT_EQ(ReadBytes(item), QByteArray("p"));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(TrashFailureReason(failures[0]), MC::Why_ReadOnlyDisk());
}

TEST_F(FileActionTest, TrashRefusesTheTrashItself) {
    test::ScopedXdgHome xdg;
    FolderItem a = Make(QStringLiteral("a"));
    ASSERT_EQ(MoveFilesToTrash({a}), Done);
    FolderItem trashed = desktop::HomeTrashFolder().Child(QStringLiteral("files")).Child(QStringLiteral("a"));
    ASSERT_TRUE(trashed.Exists());
    EXPECT_EQ(MoveFilesToTrash({trashed}), Failed);
    EXPECT_EQ(MoveFilesToTrash({desktop::HomeTrashFolder()}), Failed);
    EXPECT_TRUE(trashed.Exists());
}

namespace {

// Pretends that everything below `volume` is another file system mounted there.
class FakeVolumes : public desktop::TrashVolumes {
public:
    explicit FakeVolumes(QByteArray volume) : volume_(std::move(volume)) {}
    bool DeviceOf(const QByteArray& path, uint64_t* device) const override {
        if (!desktop::TrashVolumes::DeviceOf(path, device)) return false;
        FolderItem p = FolderItem::FromNativeBytes(path);
        *device = p.IsInside(FolderItem::FromNativeBytes(volume_)) ? 0xFEED : 1;
        return true;
    }
    QByteArray MountPointOf(const QByteArray&) const override { return volume_; }

private:
    QByteArray volume_;
};

QByteArray Canonical(const QString& path) { return QFile::encodeName(QFileInfo(path).canonicalFilePath()); }

} // namespace

TEST_F(FileActionTest, TrashOnAnotherVolumeUsesThatVolumesTrash) {
    test::ScopedXdgHome xdg;
    FolderItem volume = MakeFolder(root, QStringLiteral("volume"));
    QByteArray top = Canonical(volume.NativePath());
    desktop::SetTrashVolumes(std::make_shared<FakeVolumes>(top));
    struct Reset {
        ~Reset() { desktop::SetTrashVolumes(nullptr); }
    } reset;

    FolderItem dir = MakeFolder(volume, QStringLiteral("pics"));
    FolderItem pic = dir.Child(QStringLiteral("p.jpg"));
    WriteBytes(pic, "p");
    EXPECT_EQ(MoveFilesToTrash({pic}), Done);
    FolderItem own = FolderItem::FromNativeBytes(top).ChildBytes(".Trash-" + QByteArray::number(getuid()));
    EXPECT_EQ(ReadBytes(own.Child(QStringLiteral("files")).Child(QStringLiteral("p.jpg"))), QByteArray("p"));
    // Relative to the top of the volume, as the other desktops expect.
    EXPECT_EQ(ParseInfo(own.Child(QStringLiteral("info")).Child(QStringLiteral("p.jpg.trashinfo"))).path,
              QByteArray("pics/p.jpg"));
    EXPECT_EQ(own.Stat().mode & 0777, 0700u);
    EXPECT_FALSE(desktop::HomeTrashFolder().Exists());

    // An administrator's shared, sticky ".Trash" is used first.
    FolderItem shared = volume.Child(QStringLiteral(".Trash"));
    ASSERT_EQ(shared.CreateAsFolder(), 0);
    chmod(shared.PathBytes().constData(), 01777);
    WriteBytes(pic, "again");
    EXPECT_EQ(MoveFilesToTrash({pic}), Done);
    FolderItem mine = shared.ChildBytes(QByteArray::number(getuid()));
    EXPECT_EQ(ReadBytes(mine.Child(QStringLiteral("files")).Child(QStringLiteral("p.jpg"))), QByteArray("again"));

    // Not sticky: not trusted, the private one is used.
    FolderItem pic2 = dir.Child(QStringLiteral("q.jpg"));
    WriteBytes(pic2, "q");
    chmod(shared.PathBytes().constData(), 0777);
    EXPECT_EQ(MoveFilesToTrash({pic2}), Done);
    EXPECT_TRUE(own.Child(QStringLiteral("files")).Child(QStringLiteral("q.jpg")).Exists());
}

namespace {

// Folders another user made, as root makes them for the test.
void MakeOwned(const QByteArray& path, uid_t uid, mode_t mode) {
    ASSERT_EQ(::mkdir(path.constData(), 0700), 0) << path.constData();
    ASSERT_EQ(::chown(path.constData(), uid, uid), 0) << path.constData();
    ASSERT_EQ(::chmod(path.constData(), mode), 0) << path.constData();
}
// A trash folder with its files/ and info/, all of one owner and mode.
void MakeOwnedTrash(const QByteArray& base, uid_t uid, mode_t mode) {
    for (const char* sub : {"", "/files", "/info"}) MakeOwned(base + sub, uid, mode);
}
// What the folder holds, by name.
QList<QByteArray> Names(const QByteArray& folder) {
    QList<QByteArray> names;
    for (const FolderItem& child : FolderItem::FromNativeBytes(folder).Children()) names << child.NameBytes();
    return names;
}

} // namespace

// On a shared disk another user can make the folders of our trash first, to
// read and take what we trash. A trash folder, files/ or info/ that is not
// ours alone (another user's, one others may write into, a link) is never
// used, written into or listed: "$top/.Trash/$uid" gives way to
// "$top/.Trash-$uid", and where that one is not ours the item stays.
TEST_F(FileActionTest, AnotherUsersFoldersAreNeverOurTrash) {
    test::SmallDisk disk(1024);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    test::AsUser user;
    const uid_t me = user.Uid(), other = test::kOtherUid;
    const QByteArray top = Canonical(disk.Path());
    const QByteArray uid = QByteArray::number(me);
    const QByteArray shared = top + "/.Trash", mine = shared + '/' + uid, own = top + "/.Trash-" + uid;
    // A shared disk: anyone may make folders at its top, as on a stick.
    ASSERT_EQ(::chmod(top.constData(), 01777), 0);
    enum Where { Shared, Own, None };
    struct Case {
        const char* what;
        std::function<void()> layout;
        Where where;
        QByteArray foreign; // the folder the other user made, which must get nothing
    };
    const auto sticky = [&] { MakeOwned(shared, 0, 01777); };
    const Case cases[] = {
        {"another user's $uid, open to all", [&] { sticky(); MakeOwnedTrash(mine, other, 0777); }, Own, mine},
        {"another user's private $uid", [&] { sticky(); MakeOwnedTrash(mine, other, 0700); }, Own, mine},
        {"our $uid, open to all", [&] { sticky(); MakeOwnedTrash(mine, me, 0777); }, Own, mine},
        {"our $uid, open to its group", [&] { sticky(); MakeOwnedTrash(mine, me, 0770); }, Own, mine},
        {"our $uid with another user's files/",
         [&] {
             sticky();
             MakeOwned(mine, me, 0700);
             MakeOwned(mine + "/files", other, 0777);
         },
         Own, mine + "/files"},
        {"our $uid with another user's info/",
         [&] {
             sticky();
             MakeOwned(mine, me, 0700);
             MakeOwned(mine + "/info", other, 0777);
         },
         Own, mine + "/info"},
        {"$uid a link to a folder of ours",
         [&] {
             sticky();
             MakeOwnedTrash(top + "/elsewhere", me, 0700);
             ASSERT_EQ(::symlink((top + "/elsewhere").constData(), mine.constData()), 0);
         },
         Own, top + "/elsewhere"},
        {"our own $uid", [&] { sticky(); MakeOwnedTrash(mine, me, 0700); }, Shared, QByteArray()},
        {"no $uid yet", [&] { sticky(); }, Shared, QByteArray()},
        {"another user's .Trash-$uid", [&] { MakeOwnedTrash(own, other, 0777); }, None, own},
        {"our .Trash-$uid, open to all", [&] { MakeOwnedTrash(own, me, 0777); }, None, own},
        {"our .Trash-$uid with another user's files/",
         [&] {
             MakeOwned(own, me, 0700);
             MakeOwned(own + "/files", other, 0777);
         },
         None, own + "/files"},
        {".Trash-$uid a link", [&] {
             MakeOwnedTrash(top + "/elsewhere", me, 0700);
             ASSERT_EQ(::symlink((top + "/elsewhere").constData(), own.constData()), 0);
         },
         None, top + "/elsewhere"},
        {"both another user's",
         [&] {
             sticky();
             MakeOwnedTrash(mine, other, 0777);
             MakeOwnedTrash(own, other, 0777);
         },
         None, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QByteArray& name : Names(top)) test::RemoveTree(top + '/' + name);
        c.layout();
        const QList<QByteArray> before = c.foreign.isEmpty() ? QList<QByteArray>() : test::NamesUnder(c.foreign);
        MakeOwned(top + "/pics", me, 0700);
        const FolderItem pic = FolderItem::FromNativeBytes(top + "/pics/p.jpg");
        desktop::TrashResult r;
        int prepared = -1;
        FolderItem listed;
        QList<TrashFailure> failures;
        ASSERT_TRUE(user.Run([&] {
            ASSERT_TRUE(test::WriteAll(pic.NativePath(), "private"));
            r = desktop::MoveToTrash(pic);
            prepared = desktop::PrepareTrashFor(pic);
            listed = desktop::VolumeTrashFolder(FolderItem::FromNativeBytes(top));
            if (r.error) MoveFilesToTrash({pic}, &failures);
        })) << user.Why().toStdString();
        const QByteArray expected = c.where == Shared ? mine : c.where == Own ? own : QByteArray();
        if (c.where == None) {
            EXPECT_NE(r.error, 0);
            EXPECT_EQ(ReadBytes(pic), QByteArray("private"));
            EXPECT_NE(prepared, 0);
            EXPECT_TRUE(listed.IsNull()) << listed.NativePath().toStdString();
            ASSERT_EQ(failures.size(), 1);
            EXPECT_EQ(TrashFailureReason(failures[0]), MC::TrashWhy_NoTrash());
        } else {
            ASSERT_EQ(r.error, 0) << r.detail.toStdString();
            EXPECT_EQ(r.trashedItem.PathBytes().toStdString(), (expected + "/files/p.jpg").toStdString());
            EXPECT_EQ(ReadBytes(r.trashedItem), QByteArray("private"));
            EXPECT_EQ(prepared, 0);
            EXPECT_EQ(listed.PathBytes().toStdString(), expected.toStdString());
        }
        // Nothing went into the other user's folder, and its entries are not
        // ours to change.
        if (!c.foreign.isEmpty()) {
            EXPECT_EQ(test::NamesUnder(c.foreign).join(' ').toStdString(), before.join(' ').toStdString());
            const QByteArray files = c.foreign.endsWith("/files") ? c.foreign : c.foreign + "/files";
            EXPECT_FALSE(desktop::IsTrashFiles(FolderItem::FromNativeBytes(files)));
        }
    }
}

// The home trash takes our items only while it is ours alone: another
// user's leaves the item where it is.
TEST_F(FileActionTest, AHomeTrashOfAnotherUserTakesNothing) {
    test::ScopedXdgHome xdg;
    test::AsUser user;
    const QByteArray root = QFile::encodeName(xdg.Root()), data = QFile::encodeName(xdg.Data());
    ASSERT_EQ(::chmod(root.constData(), 0755), 0);
    MakeOwned(data, user.Uid(), 0700);
    MakeOwnedTrash(data + "/Trash", test::kOtherUid, 0777);
    MakeOwned(root + "/pics", user.Uid(), 0700);
    const FolderItem pic = FolderItem::FromNativeBytes(root + "/pics/p.jpg");
    desktop::TrashResult refused, taken;
    ASSERT_TRUE(user.Run([&] {
        ASSERT_TRUE(test::WriteAll(pic.NativePath(), "private"));
        refused = desktop::MoveToTrash(pic);
    })) << user.Why().toStdString();
    EXPECT_NE(refused.error, 0);
    EXPECT_EQ(ReadBytes(pic), QByteArray("private"));
    EXPECT_TRUE(Names(data + "/Trash/files").isEmpty());
    EXPECT_TRUE(Names(data + "/Trash/info").isEmpty());
    // Once the trash is ours, the item goes there.
    test::RemoveTree(data + "/Trash");
    ASSERT_TRUE(user.Run([&] { taken = desktop::MoveToTrash(pic); }));
    ASSERT_EQ(taken.error, 0) << taken.detail.toStdString();
    EXPECT_EQ(taken.trashedItem.PathBytes(), data + "/Trash/files/p.jpg");
}

// ---------------------------------------------------------------- trash entries

namespace {

// The trash's entry of a trashed item, by the item's name in files/.
FolderItem EntryOf(const desktop::TrashResult& trashed, const QByteArray& name) {
    return trashed.infoFile.Parent().ChildBytes(name + ".trashinfo");
}

} // namespace

// An item that left the trash by a move or a deletion takes its entry with
// it; an item still there (a copy went out) keeps it, and so does an item of
// a folder that merely looks like a trash.
TEST_F(FileActionTest, AnItemThatLeftTheTrashTakesItsEntryWithIt) {
    test::ScopedXdgHome xdg;
    FolderItem outside = MakeFolder(root, QStringLiteral("outside"));
    struct Case {
        const char* what;
        std::function<void(const FolderItem&)> action;
        bool entryGoes;
    };
    const Case cases[] = {
        {"moved out", [&](const FolderItem& t) { ASSERT_EQ(t.MoveTo(outside.Child(QStringLiteral("m.jpg"))), 0); },
         true},
        {"deleted", [](const FolderItem& t) { ASSERT_EQ(t.Delete(), 0); }, true},
        {"copied out", [&](const FolderItem& t) { ASSERT_EQ(CopyFolderTo(t, outside.Child(QStringLiteral("c.jpg"))), Done); },
         false},
        {"left where it is", [](const FolderItem&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const desktop::TrashResult trashed = desktop::MoveToTrash(Make(QStringLiteral("p.jpg"), c.what));
        ASSERT_EQ(trashed.error, 0);
        c.action(trashed.trashedItem);
        EXPECT_EQ(desktop::TrashItemMoved(trashed.trashedItem), c.entryGoes);
        EXPECT_EQ(trashed.infoFile.Exists(), !c.entryGoes);
        if (!c.entryGoes) {
            EXPECT_EQ(ReadBytes(trashed.trashedItem), QByteArray(c.what));
        }
    }

    // The same layout where no trash is: nothing is removed.
    FolderItem lookalike = MakeFolder(root, QStringLiteral("lookalike"));
    FolderItem files = MakeFolder(lookalike, QStringLiteral("files"));
    FolderItem info = MakeFolder(lookalike, QStringLiteral("info"));
    WriteBytes(info.Child(QStringLiteral("x.jpg.trashinfo")), "[Trash Info]\nPath=/x.jpg\n");
    EXPECT_FALSE(desktop::TrashItemMoved(files.Child(QStringLiteral("x.jpg"))));
    EXPECT_TRUE(info.Child(QStringLiteral("x.jpg.trashinfo")).Exists());
    EXPECT_FALSE(desktop::TrashItemMoved(FolderItem()));
}

// Renamed inside the trash, an item keeps an entry of its new name, which
// puts it back under that name; an entry name already taken changes nothing.
TEST_F(FileActionTest, AnItemRenamedInTheTrashKeepsItsEntry) {
    test::ScopedXdgHome xdg;
    FolderItem pics = MakeFolder(root, QStringLiteral("pics"));
    WriteBytes(pics.Child(QStringLiteral("a b.jpg")), "a");
    const desktop::TrashResult trashed = desktop::MoveToTrash(pics.Child(QStringLiteral("a b.jpg")));
    ASSERT_EQ(trashed.error, 0);
    const TrashInfo before = ParseInfo(trashed.infoFile);

    FolderItem renamed;
    ASSERT_EQ(SetFileNameWithUI(trashed.trashedItem, QStringLiteral("c%d.jpg"), &renamed), Done);
    EXPECT_FALSE(trashed.infoFile.Exists());
    const TrashInfo after = ParseInfo(EntryOf(trashed, "c%d.jpg"));
    EXPECT_EQ(after.path, pics.Child(QStringLiteral("c%d.jpg")).PathBytes());
    EXPECT_EQ(after.date, before.date);
    EXPECT_TRUE(ReadBytes(EntryOf(trashed, "c%d.jpg")).contains("c%25d.jpg"));

    // Another entry holds the name asked for, with no item of that name: the
    // name is not free. The item takes the next free name and its own entry
    // along; the other entry stays as it was, and no entry is left without
    // its item.
    WriteBytes(EntryOf(trashed, "x.jpg"), "someone else's");
    FolderItem again;
    ASSERT_EQ(SetFileNameWithUI(renamed, QStringLiteral("x.jpg"), &again), Done);
    EXPECT_EQ(again, renamed.Parent().ChildBytes("x_2.jpg"));
    EXPECT_TRUE(again.Exists());
    EXPECT_FALSE(renamed.Parent().ChildBytes("x.jpg").Exists());
    EXPECT_EQ(ReadBytes(EntryOf(trashed, "x.jpg")), QByteArray("someone else's"));
    EXPECT_FALSE(EntryOf(trashed, "c%d.jpg").Exists());
    const TrashInfo moved = ParseInfo(EntryOf(trashed, "x_2.jpg"));
    EXPECT_EQ(moved.path, pics.Child(QStringLiteral("x_2.jpg")).PathBytes());
    EXPECT_EQ(moved.date, before.date);
    // The same holds for a name that differs in letter case only.
    WriteBytes(EntryOf(trashed, "X_2.jpg"), "a third one's");
    FolderItem cased;
    ASSERT_EQ(SetFileNameWithUI(again, QStringLiteral("X_2.jpg"), &cased), Done);
    EXPECT_NE(cased.NameBytes(), QByteArray("X_2.jpg"));
    EXPECT_EQ(ReadBytes(EntryOf(trashed, "X_2.jpg")), QByteArray("a third one's"));
    EXPECT_TRUE(EntryOf(trashed, cased.NameBytes()).Exists());
    EXPECT_FALSE(EntryOf(trashed, "x_2.jpg").Exists());
}

// A volume's trash counts at the top of the volume only, and a shared
// ".Trash" only while it is sticky.
TEST_F(FileActionTest, AVolumesTrashIsATrashOnlyAtTheTopOfTheVolume) {
    test::ScopedXdgHome xdg;
    FolderItem volume = MakeFolder(root, QStringLiteral("volume"));
    const QByteArray top = Canonical(volume.NativePath());
    desktop::SetTrashVolumes(std::make_shared<FakeVolumes>(top));
    struct Reset {
        ~Reset() { desktop::SetTrashVolumes(nullptr); }
    } reset;
    FolderItem pics = MakeFolder(volume, QStringLiteral("pics"));
    const auto trash = [&](const char* name) {
        WriteBytes(pics.ChildBytes(name), name);
        const desktop::TrashResult r = desktop::MoveToTrash(pics.ChildBytes(name));
        EXPECT_EQ(r.error, 0) << name;
        return r;
    };
    const auto moveOut = [&](const desktop::TrashResult& r) {
        EXPECT_EQ(r.trashedItem.MoveTo(pics.Child(r.trashedItem.Name())), 0);
        return desktop::TrashItemMoved(r.trashedItem);
    };

    const desktop::TrashResult own = trash("p.jpg"); // "$top/.Trash-$uid"
    EXPECT_TRUE(moveOut(own));
    EXPECT_FALSE(own.infoFile.Exists());

    // The same folder below the top of the volume is none.
    const desktop::TrashResult again = trash("q.jpg");
    FolderItem deeper = MakeFolder(volume, QStringLiteral("deeper"));
    FolderItem moved = deeper.ChildBytes(again.infoFile.Parent().Parent().NameBytes());
    ASSERT_EQ(again.infoFile.Parent().Parent().MoveTo(moved), 0);
    FolderItem movedItem = moved.Child(QStringLiteral("files")).Child(QStringLiteral("q.jpg"));
    ASSERT_EQ(movedItem.MoveTo(pics.Child(QStringLiteral("q.jpg"))), 0);
    EXPECT_FALSE(desktop::TrashItemMoved(movedItem));
    EXPECT_TRUE(moved.Child(QStringLiteral("info")).Child(QStringLiteral("q.jpg.trashinfo")).Exists());

    // The shared, sticky "$top/.Trash/$uid"; no longer sticky, it is none.
    FolderItem shared = volume.Child(QStringLiteral(".Trash"));
    ASSERT_EQ(shared.CreateAsFolder(), 0);
    chmod(shared.PathBytes().constData(), 01777);
    const desktop::TrashResult first = trash("r.jpg");
    const desktop::TrashResult second = trash("s.jpg");
    ASSERT_TRUE(first.infoFile.IsInside(shared));
    EXPECT_TRUE(moveOut(first));
    EXPECT_FALSE(first.infoFile.Exists());
    chmod(shared.PathBytes().constData(), 0777);
    EXPECT_FALSE(moveOut(second));
    EXPECT_TRUE(second.infoFile.Exists());
}

TEST(TrashInfo, TextFormat) {
    QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9));
    EXPECT_EQ(desktop::TrashInfoText("/home/u/a b/\xe5\x86\x99.jpg", when),
              QByteArray("[Trash Info]\nPath=/home/u/a%20b/%E5%86%99.jpg\nDeletionDate=2024-03-05T07:08:09\n"));
}

// ---------------------------------------------------------------- text files

TEST_F(FileActionTest, ReadLimit) {
    FolderItem exact = Make(QStringLiteral("exact"), QByteArray(10000, 'e'));
    FolderItem over = Make(QStringLiteral("over"), QByteArray(10001, 'o'));
    EXPECT_EQ(ReadTextFileBytes(exact, 10000).size(), 10000);
    test::SyslogCapture log;
    EXPECT_TRUE(ReadTextFileBytes(over, 10000).isEmpty());
    EXPECT_TRUE(log.Contains(QStringLiteral("sender=FileAction,msg=ReadTextFile:") +
                             MC::FillMsg(MC::Msg_FileAction_FailToOpenText_TooLarge(), {QStringLiteral("over"),
                                                                                       QStringLiteral("10000")})));
    EXPECT_EQ(ReadTextFileBytes(over, 0).size(), 10001);
    EXPECT_TRUE(ReadTextFileBytes(root.Child(QStringLiteral("missing")), 0).isEmpty());
    EXPECT_TRUE(ReadTextFileBytes(root, 0).isEmpty());

    FolderItem text = Make(QStringLiteral("t.txt"), QStringLiteral("写真").toUtf8());
    EXPECT_EQ(ReadTextFile(text, std::nullopt, 0), QStringLiteral("写真"));
    FolderItem latin = Make(QStringLiteral("l.txt"), QByteArray("caf\xe9"));
    EXPECT_EQ(ReadTextFile(latin, QStringConverter::Latin1, 0), QStringLiteral("café"));
}

TEST_F(FileActionTest, WriteIsAtomicAndKeepMeansKeep) {
    FolderItem f = root.Child(QStringLiteral("settings.pref"));
    EXPECT_TRUE(WriteTextFile(f, QByteArray("one"), true));
    EXPECT_EQ(ReadBytes(f), QByteArray("one"));
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(f.Stat().mode & 0777, 0666u & ~mask);  // the mode of any new file
    EXPECT_FALSE(WriteTextFile(f, QByteArray("two"), true));
    EXPECT_EQ(ReadBytes(f), QByteArray("one"));
    chmod(f.PathBytes().constData(), 0600);
    EXPECT_TRUE(WriteTextFile(f, QStringLiteral("二"), false));
    EXPECT_EQ(ReadBytes(f), QStringLiteral("二").toUtf8());
    EXPECT_EQ(f.Stat().mode & 0777, 0600u);
    EXPECT_EQ(root.Count(), 1);  // no temporary files left
    EXPECT_FALSE(WriteTextFile(root.Child(QStringLiteral("no")).Child(QStringLiteral("f")), QByteArray("x"), false));
    EXPECT_FALSE(WriteTextFile(root.Child(QStringLiteral("no")).Child(QStringLiteral("f")), QByteArray("x"), true));
    EXPECT_FALSE(WriteTextFile(FolderItem(), QByteArray("x"), false));

    // A stream dropped without closing leaves the old file as it was.
    {
        auto out = CreateTextFile(f);
        ASSERT_TRUE(out);
        out->Write(QByteArray("half"));
    }
    EXPECT_EQ(ReadBytes(f), QStringLiteral("二").toUtf8());
    auto out = CreateTextFile(f);
    ASSERT_TRUE(out);
    out->WriteLine(QStringLiteral("a"));
    out->Write(QByteArray("b\r\nc\rd"));
    EXPECT_TRUE(out->Close());

    auto in = OpenTextFile(f);
    ASSERT_TRUE(in);
    QList<QByteArray> lines;
    while (!in->EndOfFile()) lines << in->ReadLine();
    EXPECT_EQ(lines, (QList<QByteArray>{"a", "b", "c", "d"}));
    EXPECT_FALSE(OpenTextFile(root.Child(QStringLiteral("missing"))));
    EXPECT_FALSE(OpenTextFile(FolderItem()));
}

// A name that is not UTF-8, in a folder whose name is not either: written,
// and replaced with its mode kept, by the bytes of its path.
TEST_F(FileActionTest, TextFilesWhoseNamesAreNotUtf8AreWrittenByTheirBytes) {
    const FolderItem folder = root.ChildBytes("d\xe9");
    ASSERT_EQ(folder.CreateAsFolder(), 0);
    const FolderItem f = folder.ChildBytes("n\xff.txt");
    auto out = CreateTextFile(f);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->Write(QByteArray("one")));
    EXPECT_TRUE(out->Close());
    EXPECT_EQ(ReadTextFileBytes(f, 0), QByteArray("one"));
    chmod(f.PathBytes().constData(), 0600);
    EXPECT_TRUE(WriteTextFile(f, QByteArray("two"), false));
    EXPECT_EQ(ReadTextFileBytes(f, 0), QByteArray("two"));
    EXPECT_EQ(f.Stat().mode & 0777, 0600u);
    EXPECT_EQ(folder.Count(), 1) << "no temporary file left";
    folder.DeleteTree();
}

// A real full disk: the bytes are refused by the write (or, at the latest,
// by the sync at Close), and Close then leaves the old file whole instead of
// renaming an empty or cut one over it.
TEST_F(FileActionTest, AStreamClosedOnAFullDiskLeavesTheOldFile) {
    const test::SmallDisk disk(64);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    const FolderItem f(disk.FilePath(QStringLiteral("pluginsetting.ppref")));
    ASSERT_TRUE(WriteTextFile(f, QByteArray("old settings"), false));
    disk.FillUp();
    for (const bool stream : {true, false}) {
        SCOPED_TRACE(stream ? "CreateTextFile" : "WriteTextFile");
        if (stream) {
            auto out = CreateTextFile(f);
            ASSERT_TRUE(out);
            EXPECT_FALSE(out->WriteLine(QStringLiteral("new settings"))); // straight to the file
            EXPECT_FALSE(out->Close());
            EXPECT_EQ(out->Error(), ENOSPC) << "a full disk is told as a full disk";
        } else {
            EXPECT_FALSE(WriteTextFile(f, QByteArray(100, 'n'), false));
        }
        EXPECT_EQ(ReadBytes(f), QByteArray("old settings"));
        EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{".filler", "pluginsetting.ppref"}))
            << "no temporary file left behind";
    }
}
