// The save task: what it writes and reads back, its codes, the location
// dialog for a target it cannot write, the folder's date, its archive, a
// write failing part-way, what the user set on the file, and the open →
// turn → save group on a worker (label "threads").
#include "picture/edit/TSavePicture.h"

#include "EditFixtures.h"
#include "core/archive/DictionaryServices.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "picture/edit/TOpenImage.h"
#include "picture/edit/TPicEditTurn.h"
#include "platform/desktop/XdgAttributes.h"
#include "core/prefs/SafeSave.h"
#include "runtime/SaveAsDialog.h"
#include "messages/MC.h"
#include "picture/edit/SaveFailureText.h"
#include "support/AsUser.h"
#include "support/FileTreeSupport.h"
#include "support/PermissionTree.h"
#include "support/SaveAsAnswers.h"
#include "support/ScopedLanguage.h"
#include "support/TestSupport.h"
#include "tasks/TaskGroup.h"
#include "tasks/TaskMng.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

namespace kavio {
namespace {

using Writer = std::shared_ptr<KavioGraphicsExporter>;

// Each call makes a fresh exporter, so settings changed on one test's writer never reach
// another's.
Writer WriterOf(const char* format) { return std::make_shared<KavioGraphicsExporter>(format); }

// Hidden and System are asked for so that a temporary file with a dot name, or a dangling link,
// shows up too. The tests compare this list with the exact names they expect, which is how a
// leftover of a save is caught. Subfolders are not listed.
QStringList TSavePictureTestFilesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System); }

QImage ReadBack(const QString& path) {
    // Brings what was read to one pixel format, since a reader may return another one depending on
    // the file. A file that cannot be read gives a null image.
    return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(TSavePictureTest, WritesItsPictureLosslessly) {
    const Picture picture = test::NoisePicture(24, 16, 1);
    // A picture of another size, handed to the run as its input. The task already holds its own
    // picture, and that one must win: a 5 × 5 result would show that the input was taken instead.
    const Picture ignored = test::NoisePicture(5, 5, 2);
    for (const char* format : {"PNG", "TIFF"}) {
        QTemporaryDir dir;
        // The extension names no picture format, so the writer alone decides what is written, and
        // the reader has to recognise the file by its content.
        const QString path = dir.filePath(QStringLiteral("out.img"));
        TSavePicture task(picture, FolderItem(path), WriterOf(format));
        // A save ends the chain: it hands no picture on, even when it succeeds. Success is told by
        // the code 0 alone.
        EXPECT_EQ(test::RunPic(task, ignored), nullptr) << format;
        EXPECT_EQ(task.ErrorCode(), 0) << format;
        EXPECT_TRUE(test::SameBytes(ReadBack(path), picture->Image())) << format;
    }
}

// A picture read back from the exact bytes of a path.
QImage ReadBackBytes(const FolderItem& item) {
    // The stream opens the path by its raw bytes. QImage takes a QString, and a name that is not
    // UTF-8 does not survive the way through one.
    std::ifstream in(item.PathBytes().constData(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return QImage::fromData(QByteArray::fromStdString(bytes)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Saves one picture to two awkward targets: a name that is not valid UTF-8, and a symbolic link.
// The first must be created under exactly its bytes; the second must change the file the link
// leads to and leave the link itself a link.
TEST(TSavePictureTest, WritesTheFileByTheBytesOfItsNameAndThroughALink) {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const FolderItem odd = FolderItem::FromNativeBytes(folder + "/caf\xe9.png"); // Latin-1, not UTF-8
    const FolderItem real = FolderItem::FromNativeBytes(folder + "/real.png");
    const FolderItem link = FolderItem::FromNativeBytes(folder + "/link.png");
    // The link's target starts out as another picture of another size (6 × 6 against 10 × 8), so
    // the old content cannot pass for the new one.
    ASSERT_TRUE(test::NoisePicture(6, 6, 9)->Image().save(real.NativePath(), "PNG"));
    // The link text is relative, so it is resolved from the link's own folder, wherever the
    // temporary folder lies.
    ASSERT_EQ(::symlink("real.png", link.PathBytes().constData()), 0);
    const Picture picture = test::NoisePicture(10, 8, 10);
    for (const FolderItem& target : {odd, link}) {
        SCOPED_TRACE(target.NativePath().toStdString());
        TSavePicture task(picture, target, WriterOf("PNG"));
        test::RunPic(task, nullptr);
        EXPECT_EQ(task.ErrorCode(), 0);
    }
    EXPECT_TRUE(test::SameBytes(ReadBackBytes(odd), picture->Image()));
    EXPECT_TRUE(test::SameBytes(ReadBackBytes(real), picture->Image())) << "the link leads to the file written";
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it. Replacing the link by a regular
    // file would leave the right pixels under link.png and fail only here and in the check of
    // real.png.
    ASSERT_EQ(::lstat(link.PathBytes().constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    std::vector<std::string> names;
    // The folder is listed through the system's own calls to get the names as bytes; a Qt listing
    // would decode them first and could not be compared with the 0xE9 name.
    if (DIR* listing = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(listing)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        }
        ::closedir(listing);
    }
    // readdir promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"caf\xe9.png", "link.png", "real.png"})) << "nothing else written";
    ::unlink(odd.PathBytes().constData()); // Qt cannot remove a name that is not UTF-8
}

// With neither picture nor writer set, the task falls back on the run's input for the picture and
// on the target's extension for the writer. The writer it picked stays readable in ParamQTG after
// the run.
TEST(TSavePictureTest, TakesTheGivenPictureAndAWriterByExtension) {
    QTemporaryDir dir;
    const Picture picture = test::NoisePicture(12, 9, 3);
    const QString path = dir.filePath(QStringLiteral("given.png"));
    TSavePicture task(nullptr, FolderItem(path), nullptr);
    test::RunPic(task, picture);
    EXPECT_EQ(task.ErrorCode(), 0);
    // These are the first four bytes of the PNG signature, so the format is checked in the file
    // itself and not only in the writer's own word.
    EXPECT_TRUE(test::ReadAll(path).startsWith("\x89PNG"));
    EXPECT_TRUE(test::SameBytes(ReadBack(path), picture->Image()));
    ASSERT_TRUE(task.ParamQTG());
    EXPECT_EQ(task.ParamQTG()->OutputFileType(), QStringLiteral("PNG"));
}

// Each row lacks one thing the save needs and has the others. The last row has no writer and an
// extension that leads to none; that counts as nothing to work on, unlike a known format that
// cannot be written, which ends with 10000.
TEST(TSavePictureTest, NothingToWorkOnEndsWithCode4) {
    QTemporaryDir dir;
    const Picture picture = test::NoisePicture(4, 4, 4);
    const struct {
        const char* label;
        Picture picture;
        QString target;
        Writer writer;
    } rows[] = {
        {"no picture", nullptr, dir.filePath(QStringLiteral("a.png")), WriterOf("PNG")},
        {"no target", picture, QString(), WriterOf("PNG")},
        {"unknown extension", picture, dir.filePath(QStringLiteral("a.xyz")), nullptr},
    };
    for (const auto& r : rows) {
        TSavePicture task(r.picture, FolderItem(r.target), r.writer);
        // The run's input is null as well, so the row without a picture has nothing to fall back
        // on.
        EXPECT_EQ(test::RunPic(task, nullptr), nullptr) << r.label;
        EXPECT_EQ(task.ErrorCode(), 4) << r.label;
        EXPECT_TRUE(task.HasError()) << r.label;
    }
    // The check comes after all rows: a refused task leaves no file behind, not even a hidden
    // temporary one.
    EXPECT_TRUE(TSavePictureTestFilesIn(dir.path()).isEmpty());
}

// Two ways to reach code 10000: a format that is recognised but cannot be written, and a write
// that breaks off. In neither case may the folder look different afterwards.
TEST(TSavePictureTest, AWriterFailureEndsWith10000AndKeepsTheFile) {
    QTemporaryDir dir;
    const QString gif = dir.filePath(QStringLiteral("a.gif"));
    // No writer is given, so it is chosen from ".gif". Compare "a.xyz" in the test before, which
    // ends with 4 because the extension is unknown.
    TSavePicture noWriter(test::NoisePicture(4, 4, 5), FolderItem(gif), nullptr);
    test::RunPic(noWriter, nullptr);
    EXPECT_EQ(noWriter.ErrorCode(), 10000);
    EXPECT_FALSE(QFile::exists(gif));

    const QString png = dir.filePath(QStringLiteral("b.png"));
    ASSERT_TRUE(test::NoisePicture(30, 20, 6)->Image().save(png, "PNG"));
    const QByteArray before = test::ReadAll(png);
    {
        // The fault holds only until the end of this block, so the checks below it run with
        // ordinary writing again. It must exist before the task runs.
        SafeSave::ScopedWriteFault diskFull(100);
        TSavePicture task(test::NoisePicture(30, 20, 7), FolderItem(png), WriterOf("PNG"));
        test::RunPic(task, nullptr);
        EXPECT_EQ(task.ErrorCode(), 10000);
        EXPECT_EQ(task.ParamLocation(), FolderItem(png)); // kept for another try
    }
    // The old picture is still there byte for byte: the new data may not touch the target until it
    // is complete.
    EXPECT_EQ(test::ReadAll(png), before);
    // The half-written file is gone too; only the target remains.
    EXPECT_EQ(TSavePictureTestFilesIn(dir.path()), QStringList{QStringLiteral("b.png")});
}

TEST(TSavePictureTest, SuccessDatesTheFolderAndLetsGo) {
    test::ScopedLanguage japanese;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("pics"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // 1000000000 seconds after the epoch lies in September 2001. With the folder dated that far
    // back, a recent date found after the run can only come from the save.
    const struct utimbuf past = {1000000000, 1000000000};
    ASSERT_EQ(utime(QFile::encodeName(folder).constData(), &past), 0);
    // Two seconds of slack on either side of the run, because a file system may store times more
    // coarsely than the clock gives them.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    TSavePicture task(test::NoisePicture(4, 4, 8), FolderItem(folder + QStringLiteral("/a.tif")), WriterOf("TIFF"));
    test::RunPic(task, nullptr);
    EXPECT_EQ(task.ErrorCode(), 0);
    EXPECT_GE(FolderItem(folder).ModificationDate(), before);
    EXPECT_LE(FolderItem(folder).ModificationDate(), QDateTime::currentDateTime().addSecs(2));
    // The state and the task's name are compared as Japanese texts, so the language has to be set
    // before the task is made and run.
    EXPECT_EQ(task.GetStates(), QStringLiteral("終了しました"));
    // After a success the task drops its target and its picture. After a failed write it keeps the
    // target, as the test before this one checks.
    EXPECT_TRUE(task.ParamLocation().IsNull());
    EXPECT_EQ(task.ParamPicture(), nullptr);
    EXPECT_EQ(task.TaskName(), QStringLiteral("画像の保存"));
}

// A location dialog answering from a list of paths (empty: Cancel) and
// recording the task's code and the dialog's set-up at each question.
struct ScriptedLocation {
    // The runner's lambda captures this object, so it has to stay where it was built while the
    // scope lasts. The task must outlive it as well, since its code is read at each question.
    explicit ScriptedLocation(std::vector<QString> answers, const TSavePicture* task)
        : answers_(std::move(answers)), task_(task),
          scope_([this](const SaveAsDialog& d) {
              // The dialog is a window and belongs to the application's thread, even when the task
              // asking for it runs on a worker.
              EXPECT_TRUE(QThread::currentThread() == qApp->thread());
              codes.push_back(task_->ErrorCode());
              shown.push_back(d);
              // The dialog was recorded just before, so the size is the number of this question:
              // the first takes answers_[0], the second answers_[1]. Questions beyond the list are
              // answered with Cancel, so a task that keeps asking comes to an end.
              const QString next = shown.size() <= answers_.size() ? answers_[shown.size() - 1] : QString();
              return next.isEmpty() ? FolderItem() : FolderItem(next);
          }) {}
    std::vector<int> codes;
    std::vector<SaveAsDialog> shown;

private:
    std::vector<QString> answers_;
    const TSavePicture* task_;
    // Declared last on purpose: members are built in this order and destroyed in reverse, so the
    // lists and the task pointer exist before the runner can be called and go only after it is
    // removed.
    SaveAsDialog::ScopedRunner scope_;
};

// First the user cancels, then, in a second task, picks the locked file again before a free one.
// The locked file must keep its content through both.
TEST(TSavePictureTest, AReadOnlyTargetAsksForAnotherPlace) {
    test::ScopedLanguage japanese;
    QTemporaryDir dir;
    const QString locked = dir.filePath(QStringLiteral("locked.png"));
    ASSERT_TRUE(test::WriteAll(locked, "old"));
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    {
        TSavePicture task(test::NoisePicture(4, 4, 9), FolderItem(locked), WriterOf("PNG"));
        ScriptedLocation dialog({QString()}, &task);
        test::RunPic(task, nullptr);
        // The code is already 103 while the dialog is open; the Cancel then turns it into 1.
        // Reading the code only after the run would miss the first.
        EXPECT_EQ(dialog.codes, std::vector<int>{103});
        EXPECT_EQ(task.ErrorCode(), 1);
        ASSERT_EQ(dialog.shown.size(), 1u);
        EXPECT_EQ(dialog.shown[0].Title, QStringLiteral("保存"));
        EXPECT_EQ(dialog.shown[0].PromptText, QStringLiteral("保存先を指定して下さい："));
        EXPECT_EQ(dialog.shown[0].InitialDirectory, FolderItem(dir.path()));
        EXPECT_EQ(dialog.shown[0].SuggestedFileName, QStringLiteral("locked.png"));
    }
    EXPECT_EQ(test::ReadAll(locked), "old");

    // Chosen again while still locked, then a free place: written there, on a worker.
    const QString chosen = dir.filePath(QStringLiteral("chosen.png"));
    auto task = std::make_shared<TSavePicture>(test::NoisePicture(4, 4, 10), FolderItem(locked), WriterOf("PNG"));
    // The answer is put to the same test as the first target: choosing the locked file again leads
    // to a second question, and only the second answer is written to.
    ScriptedLocation dialog({locked, chosen}, task.get());
    std::atomic<bool> done{false};
    std::thread worker([&] {
        task->Run();
        done = true;
    });
    // The dialog has to run on this thread while the worker waits for its answer. Going straight
    // to join would block the thread the worker depends on, so the wait comes first.
    const bool finished = test::WaitUntil([&] { return done.load(); });
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(task->ErrorCode(), 0);
    EXPECT_EQ(dialog.shown.size(), 2u);
    EXPECT_TRUE(test::ReadAll(chosen).startsWith("\x89PNG"));
    EXPECT_EQ(test::ReadAll(locked), "old");
}

// As the test user: a root file anyone may write, in a sticky shared folder,
// refuses to be replaced (only its owner may), and is named as the file; a
// file of the user's own in a folder the user may not change is named as
// that folder. The system agrees with what the rules say.
TEST(TSavePictureTest, WhatRefusesAWriteOverIsNamedTheFileOrItsFolder) {
    test::PermissionTree tree;
    if (!tree.Ready()) GTEST_SKIP() << tree.Why().toStdString();
    // With the sticky bit, anyone may add files to the folder, but only the owner of a file or of
    // the folder may rename or replace it. The mode 0666 of the file does not help.
    tree.Folder(QStringLiteral("shared"), 01777);
    const FolderItem roots = tree.File(QStringLiteral("shared/roots.png"), 0666);
    // The user owns this folder but has no write right on it, so no entry in it can be replaced,
    // although the file itself is writable.
    tree.Folder(QStringLiteral("mine"), 0555, test::kTestUid, test::kTestGid);
    const FolderItem mine = tree.File(QStringLiteral("mine/photo.png"), 0666, test::kTestUid, test::kTestGid);
    ASSERT_TRUE(tree.Ready());
    // One row for each kind of refusal: the rule's answer, the system's error number and the
    // message. The sticky bit gives EPERM and names the file; the missing right on the folder
    // gives EACCES and names the folder.
    const struct Case {
        FolderItem target;
        ItemPermissions::Refusal refusal;
        int err;
        QString told;
    } cases[] = {
        {roots, ItemPermissions::Refusal::Sticky, EPERM,
         MC::FillMsg(MC::Msg_FileAction_CannotWriteFile(), QStringLiteral("roots.png"))},
        {mine, ItemPermissions::Refusal::Folder, EACCES,
         MC::FillMsg(MC::Msg_FileAction_CannotWriteDir(), QStringLiteral("mine"))},
    };
    const Writer writer = WriterOf("PNG");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.NativePath().toStdString());
        ItemPermissions::Refusal refusal = ItemPermissions::Refusal::None;
        // Starts out as the wrong answer, so a write that never took place cannot pass as a
        // refused one.
        bool saved = true;
        int err = 0;
        QString why;
        test::AsUser user;
        // The rule's answer and the real write are both taken as the test user, on the same
        // target. The comparisons follow afterwards, outside the switched identity.
        if (!user.Run([&] {
                refusal = TSavePicture::TargetRefusal(c.target);
                saved = writer->SavePicture(c.target, test::NoisePicture(4, 4, 3), {}, &why, &err);
            }))
            GTEST_SKIP() << user.Why().toStdString();
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_FALSE(saved);
        EXPECT_EQ(err, c.err);
        // The refusal decides which of the two messages is built: Sticky counts as a refusal by
        // the file, Folder does not.
        EXPECT_EQ(SaveFailureText::For(c.target, err, why, TSavePicture::IsFileRefusal(refusal)), c.told);
        EXPECT_EQ(test::ReadAll(c.target.NativePath()), "x");
    }
}

// The location dialog suggests the target's own name: a name that is not
// UTF-8 (a lone 0xFF, a Latin-1 "é"), accepted as shown, stays the target.
TEST(TSavePictureTest, ALocationAcceptedAsShownKeepsANameThatIsNotUtf8) {
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    // Stands for a user who changes nothing in the dialog and presses the button to save.
    const SaveAsDialog::ScopedRunner accept([&](const SaveAsDialog& d) { return test::AcceptAsShown(d, dir.path()); });
    for (const QByteArray& name : {QByteArray("p\xff.png"), QByteArray("l\xe9.png")}) {
        SCOPED_TRACE(name.toHex().toStdString());
        const FolderItem target = FolderItem::FromNativeBytes(root + '/' + name);
        TSavePicture task(test::NoisePicture(4, 4, 9), target, WriterOf("PNG"));
        ASSERT_TRUE(task.OpenSettingWindow(test::NoisePicture(4, 4, 9)));
        // Equality with the target made from raw bytes shows that the name was not rebuilt from
        // the text on display, which cannot hold a lone 0xFF or 0xE9.
        EXPECT_EQ(task.ParamLocation(), target);
    }
    EXPECT_TRUE(test::NamesUnder(root).isEmpty()) << "asking writes nothing";
}

// Sends a task through its archive and through Copy. The location and the writer's settings come
// back; the picture and the wish to open the settings do not.
TEST(TSavePictureTest, ArchiveRoundTripKeepsTheWriterByteForByte) {
    test::ScopedLanguage japanese;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("写真.jpg"));
    Writer writer = WriterOf("JPEG");
    writer->Quality = 77;
    writer->MaxSizePx = 640;
    writer->IsLimitMaxSizePx = true;
    TSavePicture task(test::NoisePicture(4, 4, 11), FolderItem(path), writer);
    // Set before archiving so that its absence can be seen: the archive has no key for it, and the
    // task read back answers false.
    task.SetShouldOpenSettingOnRun(true);

    const DictionaryRef d = DictionaryServices::Dictionary_InitDictWithArchive(task.Archive());
    ASSERT_TRUE(d);
    QStringList keys;
    for (const Variant& k : d->Keys()) keys << k.StringValue();
    // The list is exact, order included, so a key added, dropped or moved in the archive fails
    // here.
    EXPECT_EQ(keys, (QStringList{"Class:TSavePicture", "ParamLocation", "ParamQTG", "ArchiveInfoText"}));
    // The writer is stored as its own settings bytes, so Quality 77 and the 640 limit travel
    // inside them and need no keys of their own.
    EXPECT_EQ(d->Value(QStringLiteral("ParamQTG")).ToBytes(), writer->SettingsDescription());
    EXPECT_EQ(d->Value(QStringLiteral("ArchiveInfoText")).StringValue(),
              QStringLiteral("保存先：") + path + QStringLiteral("形式：JPEG"));

    TSavePicture back;
    back.InitWithArchive(task.Archive());
    EXPECT_EQ(back.ParamLocation(), FolderItem(path));
    ASSERT_TRUE(back.ParamQTG());
    EXPECT_EQ(back.ParamQTG()->SettingsDescription(), writer->SettingsDescription());
    EXPECT_EQ(back.ParamPicture(), nullptr);
    EXPECT_FALSE(back.ShouldOpenSettingOnRun());
    const auto copy = std::dynamic_pointer_cast<TSavePicture>(task.Copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ParamQTG()->SettingsDescription(), writer->SettingsDescription());

    // A task with neither location nor writer has an empty description, without the bare labels.
    EXPECT_EQ(DictionaryServices::Dictionary_InitDictWithArchive(TSavePicture().Archive())
                  ->Value(QStringLiteral("ArchiveInfoText"))
                  .StringValue(),
              QString());
}

TEST(TSavePictureTest, AForeignDictionaryIsIgnored) {
    TSavePicture task(nullptr, FolderItem(QStringLiteral("/tmp/keep.png")), WriterOf("PNG"));
    DictionaryRef foreign = Dictionary::Create();
    // The marker names another class. Without its own marker the task takes nothing from the
    // dictionary, even though the other two keys are ones it knows.
    foreign->SetValue(QStringLiteral("Class:TOpenImage"), true);
    foreign->SetValue(QStringLiteral("ParamLocation"), QStringLiteral("/tmp/other.png"));
    foreign->SetValue(QStringLiteral("ParamQTG"), QStringLiteral("JPEG"));
    task.InitWithArchive(DictionaryServices::Dictionary_Description(foreign));
    EXPECT_EQ(task.ParamLocation(), FolderItem(QStringLiteral("/tmp/keep.png")));
    EXPECT_EQ(task.ParamQTG()->OutputFileType(), QStringLiteral("PNG"));
}

TEST(TSavePictureTest, WhatTheUserSetOnTheFileSurvivesASave) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("labelled.png"));
    ASSERT_TRUE(test::NoisePicture(8, 8, 12)->Image().save(path, "PNG"));
    const QByteArray native = QFile::encodeName(path);
    // Writing the comment also probes the file system: where user attributes are not supported,
    // the test is skipped instead of failing.
    if (const int e = desktop::WriteComment(native, QStringLiteral("夏の海")); e != 0) {
        GTEST_SKIP() << "no user attributes here: " << strerror(e);
    }
    ASSERT_EQ(desktop::WriteTags(native, {QStringLiteral("Red"), QStringLiteral("trip")}), 0);
    ASSERT_EQ(chmod(native.constData(), 0640), 0);
    // Taken before the save, to tell a replaced file from one rewritten in place.
    const uint64_t inode = FolderItem(path).Stat().inode;

    TSavePicture task(test::NoisePicture(8, 8, 13), FolderItem(path), WriterOf("PNG"));
    test::RunPic(task, nullptr);
    ASSERT_EQ(task.ErrorCode(), 0);
    const FileStat after = FolderItem(path).Stat();
    // Since the file is a new one, its mode, comment and tags are there only because the save
    // carried them over.
    EXPECT_NE(after.inode, inode); // replaced, not rewritten in place
    // The mask drops the file type and keeps the permission bits together with setuid, setgid and
    // sticky.
    EXPECT_EQ(after.mode & 07777, 0640u);
    EXPECT_EQ(desktop::ReadComment(native), QStringLiteral("夏の海"));
    EXPECT_EQ(desktop::ReadTags(native), (QStringList{"Red", "trip"}));
    EXPECT_EQ(TSavePictureTestFilesIn(dir.path()), QStringList{QStringLiteral("labelled.png")});
}

TEST(TSavePictureThreadsTest, OpenTurnSaveRewritesAFileOnAWorker) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    const Picture original = test::NoisePicture(300, 200, 14);
    ASSERT_TRUE(original->Image().save(path, "PNG"));

    auto group = std::make_shared<TaskGroup>();
    group->AddTaskToGroup(std::make_shared<TOpenImage>(FolderItem(path)));
    group->AddTaskToGroup(std::make_shared<TPicEditTurn>(nullptr, true));
    // Neither the turn nor the save has a picture of its own, so each works on what the member
    // before it returns; the order of the three is what makes the chain. Without a writer, ".png"
    // decides the format.
    group->AddTaskToGroup(std::make_shared<TSavePicture>(nullptr, FolderItem(path), nullptr));
    auto mng = TaskMng::Create(1, 5);
    mng->AddTask(group);
    ASSERT_TRUE(test::WaitUntil([&] { return group->IsFinished(); }));
    EXPECT_EQ(group->ErrorCode(), 0);
    // The group can be finished while the manager is still winding up. Waiting for it to go idle
    // keeps the worker out of the way of the checks and of the folder's removal.
    ASSERT_TRUE(test::WaitUntil([&] { return !mng->IsActive() && !mng->IsRunning(); }));

    const QImage turned = ReadBack(path);
    ASSERT_EQ(turned.size(), QSize(200, 300));
    // Turned clockwise: result (x, y) is source (y, H − 1 − x).
    for (const QPoint p : {QPoint(0, 0), QPoint(199, 0), QPoint(17, 123), QPoint(199, 299)}) {
        // H is the source height, 200, hence 199 − x. For example (0, 0) comes from source (0,
        // 199), and (17, 123) from source (123, 182). A turn the other way, or a reflection, would
        // read other pixels.
        EXPECT_EQ(turned.pixel(p), original->Image().pixel(p.y(), 199 - p.x())) << p.x() << "," << p.y();
    }
    EXPECT_EQ(TSavePictureTestFilesIn(dir.path()), QStringList{QStringLiteral("photo.png")});
}

} // namespace
} // namespace kavio
