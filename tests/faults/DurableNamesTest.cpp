// Every way a user's file or a settings file takes a new name makes that
// name last: once the new file has its name, its folder is synced before
// anything else changes a name (the original going to the Trash, the next
// file of a batch) and before the operation ends, so that a power cut
// after it brings back neither the old file nor none under the name. Shown
// by the order of the write-path calls of a clean run, with new files made
// without a name and, as on a file system that makes none, under names.
#include "FaultFixture.h"

#include "core/prefs/ItemFile.h"
#include "core/prefs/SafeSave.h"
#include "fileops/copymove/CopyMoveExecutor.h"
#include "export/convert/TExchangeImgFormat.h"
#include "picture/edit/TPicEditTurn.h"
#include "platform/files/FileAction.h"
#include "runtime/SaveAsDialog.h"
#include "runtime/files/Leftovers.h"
#include "runtime/files/NewFileBeside.h"
#include "viewers/PictureViewerMng.h"

#include <optional>

namespace kavio::faults {
namespace {

// What a call gives a name to ("rename /a/x -> /a/b", "linkat /a/b"): the
// path named; empty for every other call.
QString NamedBy(const QString& call) {
    if (call.startsWith(QLatin1String("rename"))) {
        const qsizetype arrow = call.indexOf(QLatin1String(" -> "));
        return arrow < 0 ? QString() : call.mid(arrow + 4);
    }
    if (call.startsWith(QLatin1String("link ")) || call.startsWith(QLatin1String("linkat ")))
        return call.mid(call.indexOf(QLatin1Char(' ')) + 1);
    return {};
}

bool ChangesAName(const QString& call) {
    for (const char* kind : {"rename", "link", "unlink", "symlink", "mkdir", "rmdir", "remove"})
        if (call.startsWith(QLatin1String(kind))) return true;
    return false;
}

// The names given in the folders below `roots` that are not followed by a
// sync of their folder before the next change of a name or the end. A
// temporary name of ours (carrying the process's tag) needs none.
std::vector<std::string> Unsynced(const QStringList& calls, const QList<QByteArray>& roots) {
    std::vector<std::string> problems;
    const QString tag = QLatin1Char('-') + QString::fromLatin1(files::Leftovers::Tag()) + QLatin1Char('-');
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const QString named = NamedBy(calls[i]);
        if (named.isEmpty()) continue;
        const QString folder = named.left(named.lastIndexOf(QLatin1Char('/')));
        const QString name = named.mid(folder.size() + 1);
        const bool watched = std::any_of(roots.cbegin(), roots.cend(), [&](const QByteArray& root) {
            const QString r = QFile::decodeName(root);
            return folder == r || folder.startsWith(r + QLatin1Char('/'));
        });
        if (!watched || name.contains(tag)) continue;
        QString next = QStringLiteral("the end");
        bool synced = false;
        for (qsizetype j = i + 1; j < calls.size() && !synced; ++j) {
            if (calls[j] == QStringLiteral("fsync ") + folder || calls[j] == QStringLiteral("fdatasync ") + folder) {
                synced = true;
            } else if (ChangesAName(calls[j])) {
                next = calls[j];
                break;
            }
        }
        if (!synced)
            problems.push_back(calls[i].toStdString() + ": its folder is not synced before " + next.toStdString());
    }
    return problems;
}

// Answers every name collision with Replace.
struct ReplaceAll : CollisionQuestion {
    CollisionAnswer Ask(const FolderItem&, const FolderItem&, bool) override { return {true, QStringLiteral("replace"), true}; }
};

class DurableNamesTest : public FaultFixture {
protected:
    // A picture of the same name in pics/dest, for a move or a copy to replace.
    void OneToReplace() {
        MakeFolder(Pics() + "/dest");
        ASSERT_TRUE(test::WriteAll(QFile::decodeName(Pics() + "/dest/a.png"), "the one replaced"));
    }
    void CopyOrMoveOver(bool isCopy) {
        OneToReplace();
        CopyMoveExecutor::CopyMove({FolderItem::FromNativeBytes(Pics() + "/a.png")},
                                   FolderItem::FromNativeBytes(Pics() + "/dest"), isCopy, false, true,
                                   std::make_shared<ReplaceAll>());
        Finish();
        EXPECT_NE(test::ReadAll(QFile::decodeName(Pics() + "/dest/a.png")), QByteArray("the one replaced"));
        EXPECT_EQ(QFile::exists(QFile::decodeName(Pics() + "/a.png")), isCopy);
    }
    void Save(const PictureViewerStatusRef& tab) {
        std::optional<FolderItem> ended;
        ASSERT_TRUE(PictureViewerMng::SavePicture(tab, true, [&](const FolderItem& written) { ended = written; }));
        ASSERT_TRUE(test::WaitUntil([&] { return ended.has_value(); }));
        Finish();
    }
};

TEST_F(DurableNamesTest, EveryNewNameIsSyncedBeforeTheNextChange) {
    if (!Shim::Loaded()) GTEST_SKIP() << "the fault shim is not loaded";
    const SaveAsDialog::ScopedRunner asked(
        [this](const SaveAsDialog&) { return FolderItem::FromNativeBytes(Pics() + "/a turned.png"); });
    struct Way {
        const char* name;
        std::vector<MessageButton> answers;
        std::function<void()> run;
    };
    const std::vector<Way> ways = {
        {"Save over the file", {}, [this] { Save(TurnedTab(Pics() + "/a.png")); }},
        {"Save As a new name",
         {},
         [this] {
             PictureViewerMng::SavePictureAs(TurnedTab(Pics() + "/a.png"));
             Finish();
         }},
        {"conversion in place",
         {},
         [this] {
             const ViewerInterfaceRef viewer = PicturesWindow();
             commands_test::OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("TIFF"));
             Finish();
             viewer->Close();
         }},
        {"conversion into a folder",
         {},
         [this] {
             MakeFolder(Pics() + "/out");
             FList files;
             files.AddFile(FolderItem::FromNativeBytes(Pics() + "/a.png"));
             files.AddFile(FolderItem::FromNativeBytes(Pics() + "/b.jpg"));
             auto task = std::make_shared<TExchangeImgFormat>(&files, std::make_shared<KavioGraphicsExporter>("JPEG"),
                                                              FolderItem::FromNativeBytes(Pics() + "/out"),
                                                              QStringLiteral("jpg"));
             task->SetWorkerCount(2);
             task->Run();
         }},
        {"batch Turn Right over the files",
         {MessageButton::Alternate},
         [this] {
             const ViewerInterfaceRef viewer = PicturesWindow();
             commands_test::OFI::ViewerOFI_PostPicEditTask(viewer, std::make_shared<TPicEditTurn>(nullptr, true),
                                                           false);
             Finish();
             viewer->Close();
         }},
        {"a move over a file, Replace", {}, [this] { CopyOrMoveOver(false); }},
        {"a copy over a file, Replace", {}, [this] { CopyOrMoveOver(true); }},
        {"settings and lists",
         {},
         [this] {
             MakeFolder(Config() + "/kavio");
             EXPECT_TRUE(SafeSave::WriteFileAtomically(QFile::decodeName(Config() + "/kavio/kavio5.pref"), "one"));
             EXPECT_TRUE(SafeSave::WriteFileAtomically(QFile::decodeName(Config() + "/kavio/kavio5.pref"), "two"));
             EXPECT_TRUE(ItemFile::WriteAtomically(FolderItem::FromNativeBytes(Config() + "/kavio/list"), "three"));
             EXPECT_TRUE(FileAction::WriteTextFile(FolderItem::FromNativeBytes(Pics() + "/mark.txt"), QByteArray("four"), true));
         }},
    };
    for (const bool named : {false, true}) {
        std::optional<files::ScopedNamedNewFiles> namedFiles;
        if (named) namedFiles.emplace();
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (named ? ", new files under names" : ", new files without names"));
            Reset(way.answers);
            WritePictures();
            const Tree before = Snapshot({Pics(), Config()});
            Shim::Record({Pics(), Config()});
            way.run();
            Shim::Disarm();
            const QStringList calls = Shim::Recorded();
            EXPECT_NE(Snapshot({Pics(), Config()}), before) << "the operation did not run";
            EXPECT_EQ(Shown().size(), way.answers.size()) << "a failure was told";
            for (const std::string& problem : Unsynced(calls, {Pics(), Config()})) ADD_FAILURE() << problem;
        }
    }
}

} // namespace
} // namespace kavio::faults
