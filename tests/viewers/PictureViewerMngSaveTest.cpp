// Saving a picture tab through the registry: over its file (queued, its end
// reported), refusals that say nothing, a deleted file asked about, and the
// fall-back to a new name after the saver's message.
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/SaveAsDialog.h"
#include "support/FileTreeSupport.h"
#include "support/MainThreadFsCalls.h"
#include "support/Pixels.h"
#include "support/SaveAsAnswers.h"
#include "support/ScopedLanguage.h"
#include "support/SlowMount.h"
#include "support/TestSupport.h"
#include "tasks/AppQuitLocker.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/PictureViewerSettings.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace kavio {
namespace {

class PictureViewerMngSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        PictureViewerSettings::ResetForTesting();
    }
    void TearDown() override {
        ASSERT_TRUE(test::WaitUntil([] { return AppQuitLocker::Count() == 0; }));
        PictureViewerSettings::ResetForTesting();
    }
    // A tab on a red PNG, edited to green.
    PictureViewerStatusRef EditedTab(const QString& name) {
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(test::Filled(6, 4, Qt::red).save(path, "PNG"));
        auto tab = std::make_shared<PictureViewerStatus>();
        tab->File = KavioFile::New(FolderItem(path));
        tab->GetImg()->Stack(nullptr);
        tab->GetImg()->ChangePicture(test::SolidPicture(6, 4, Qt::green), nullptr);
        return tab;
    }
    static QColor ColourIn(const QString& path) {
        const Picture p = OSLib::OpenAsPictureByCoreGraphics(path);
        return p ? QColor(p->Image().pixel(1, 1)) : QColor();
    }

    test::ScopedXdgHome xdg_;
    test::ScopedLanguage japanese_;
    QTemporaryDir dir_;
    std::shared_ptr<ScriptedPrompter> prompter_ = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter prompterScope_{prompter_};
};

TEST_F(PictureViewerMngSaveTest, ASaveOverTheFileIsQueuedAndItsEndReported) {
    const PictureViewerStatusRef tab = EditedTab(QStringLiteral("a.png"));
    std::vector<FolderItem> ended;
    ASSERT_TRUE(PictureViewerMng::SavePicture(tab, true, [&](const FolderItem& w) { ended.push_back(w); }));
    ASSERT_TRUE(test::WaitUntil([&] { return !ended.empty(); }));
    EXPECT_EQ(ended, std::vector<FolderItem>{tab->File->GetFolderItem()});
    EXPECT_EQ(ColourIn(dir_.filePath(QStringLiteral("a.png"))), QColor(Qt::green));
    EXPECT_FALSE(tab->GetImg()->IsEditted());
}

// A save over the file, written, refused, finding its file gone, or
// finding it replaced by another program and told to write over it: the
// main thread asks the file's disk nothing, from the key press to the end
// told; the disk is asked on the save's worker.
TEST_F(PictureViewerMngSaveTest, ASaveAsksItsDiskNothingOnTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    struct Case {
        const char* label;
        std::function<void(const QString& path)> before;
        QColor after; // invalid: gone
        size_t messages;
        MessageButton answer;
    };
    const auto replace = [](const QString& path) {
        ASSERT_TRUE(test::Filled(6, 4, Qt::blue).save(path + QStringLiteral(".new"), "PNG"));
        ASSERT_TRUE(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(),
                             QFile::encodeName(path).constData()) == 0);
    };
    const Case cases[] = {
        {"written", [](const QString&) {}, Qt::green, 0, MessageButton::Action},
        {"refused", [](const QString& path) { QFile::setPermissions(path, QFile::ReadOwner); }, Qt::red, 1,
         MessageButton::Action},
        {"gone", [](const QString& path) { QFile::remove(path); }, QColor(), 0, MessageButton::Action},
        {"replaced, Overwrite", replace, Qt::green, 1, MessageButton::Alternate},
    };
    const std::string root = QFileInfo(dir_.path()).absoluteFilePath().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString name = QString::fromLatin1(c.label) + QStringLiteral(".png");
        const PictureViewerStatusRef tab = EditedTab(name);
        const QString path = dir_.filePath(name);
        c.before(path);
        if (c.messages > 0) prompter_->AnswerMessage(c.answer);
        const size_t told = prompter_->Messages().size();
        std::vector<FolderItem> ended;
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
            ASSERT_TRUE(PictureViewerMng::SavePicture(tab, false, [&](const FolderItem& w) { ended.push_back(w); }));
            ASSERT_TRUE(test::WaitUntil([&] { return !ended.empty(); }));
        });
        for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(root, 0), 0u) << test::Describe({call});
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended[0].IsNull(), c.after != QColor(Qt::green));
        EXPECT_EQ(prompter_->Messages().size() - told, c.messages);
        EXPECT_EQ(ColourIn(path), c.after);
    }
}

// Save As, answered: the main thread asks the disk nothing, neither for
// the folder the dialog opens in (a file whose folder is gone opens where
// it was: the chooser looks for the nearest folder on its worker) nor for
// the write; the file written is the tab's, saved.
TEST_F(PictureViewerMngSaveTest, ASaveAsAsksItsDiskNothingOnTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const std::string root = QFileInfo(dir_.path()).absoluteFilePath().toStdString();
    for (const bool folderGone : {false, true}) {
        SCOPED_TRACE(folderGone ? "its folder gone" : "in its folder");
        const QString name = folderGone ? QStringLiteral("sub/a.png") : QStringLiteral("b.png");
        if (folderGone) {
            ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("sub")));
        }
        const PictureViewerStatusRef tab = EditedTab(name);
        if (folderGone) {
            ASSERT_TRUE(QDir(dir_.filePath(QStringLiteral("sub"))).removeRecursively());
        }
        std::vector<SaveAsDialog> asked;
        const QString target = dir_.filePath(folderGone ? QStringLiteral("a2.png") : QStringLiteral("b2.png"));
        const SaveAsDialog::ScopedRunner answer([&](const SaveAsDialog& d) {
            asked.push_back(d);
            return FolderItem(target);
        });
        bool saved = false;
        const std::vector<test::FsCall> calls =
            test::MainThreadFsCalls([&] { saved = PictureViewerMng::SavePictureAs(tab); });
        for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(root, 0), 0u) << test::Describe({call});
        ASSERT_TRUE(saved);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].InitialDirectory.NativePath(), QFileInfo(dir_.filePath(name)).path());
        EXPECT_EQ(tab->File->LastKnownItem(), FolderItem(target));
        EXPECT_EQ(ColourIn(target), QColor(Qt::green));
        EXPECT_FALSE(tab->GetImg()->IsEditted());
    }
}

// The disk of the file does not answer: the save is queued and the main
// thread goes on; once the disk answers the save ends, told. (The test's
// mount takes no writes: the save fails there, and the file stays whole as
// it was.)
TEST_F(PictureViewerMngSaveTest, ADiskThatDoesNotAnswerHoldsTheSaveNotTheWindow) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    ASSERT_TRUE(test::Filled(6, 4, Qt::red).save(disk.Source() + QStringLiteral("/h.png"), "PNG"));
    auto tab = std::make_shared<PictureViewerStatus>();
    tab->File = KavioFile::New(FolderItem(disk.FilePath(QStringLiteral("h.png"))));
    tab->GetImg()->Stack(nullptr);
    tab->GetImg()->ChangePicture(test::SolidPicture(6, 4, Qt::green), nullptr);
    disk.Hang();
    std::vector<FolderItem> ended;
    {
        // Should the save wait for the disk after all, the disk answers after
        // a while, and the test fails instead of hanging.
        test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
        EXPECT_TRUE(PictureViewerMng::SavePicture(tab, false, [&](const FolderItem& w) { ended.push_back(w); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(watchdog.Returned()) << "the save waited for the disk";
    }
    EXPECT_TRUE(ended.empty()) << "no end before the disk answers";
    EXPECT_TRUE(prompter_->Messages().empty());
    disk.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return !ended.empty(); }));
    EXPECT_EQ(ended, std::vector<FolderItem>{FolderItem()});
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    EXPECT_EQ(prompter_->Messages()[0].message, "画像の保存に失敗しました");
    EXPECT_EQ(ColourIn(disk.Source() + QStringLiteral("/h.png")), QColor(Qt::red)) << "whole, as it was";
    EXPECT_TRUE(tab->GetImg()->IsEditted()) << "nothing saved";
}

// Save As suggests the picture's own name: a name that is not UTF-8 (a lone
// 0xFF, a Latin-1 "é"), accepted as shown, is the file written, and nothing
// appears at its decoded name.
TEST_F(PictureViewerMngSaveTest, SaveAsAcceptedAsShownKeepsANameThatIsNotUtf8) {
    const QByteArray root = QFile::encodeName(dir_.path());
    const test::ScopedTreeRemoval removal(root);
    const SaveAsDialog::ScopedRunner accept([&](const SaveAsDialog& d) { return test::AcceptAsShown(d, dir_.path()); });
    QBuffer red;
    red.open(QIODevice::WriteOnly);
    ASSERT_TRUE(test::Filled(6, 4, Qt::red).save(&red, "PNG"));
    QList<QByteArray> names;
    for (const QByteArray& name : {QByteArray("p\xff.png"), QByteArray("l\xe9.png")}) {
        SCOPED_TRACE(name.toHex().toStdString());
        const FolderItem file = FolderItem::FromNativeBytes(root + '/' + name);
        ASSERT_TRUE(test::WriteBytes(file.PathBytes(), red.data()));
        names << name;
        auto tab = std::make_shared<PictureViewerStatus>();
        tab->File = KavioFile::New(file);
        tab->GetImg()->Stack(nullptr);
        tab->GetImg()->ChangePicture(test::SolidPicture(6, 4, Qt::green), nullptr);
        ASSERT_TRUE(PictureViewerMng::SavePictureAs(tab));
        EXPECT_EQ(tab->File->GetFolderItem(), file);
        const Picture written = OSLib::OpenAsPictureByCoreGraphics(file);
        ASSERT_TRUE(written);
        EXPECT_EQ(QColor(written->Image().pixel(1, 1)), QColor(Qt::green));
        std::sort(names.begin(), names.end());
        EXPECT_EQ(test::NamesUnder(root), names);
    }
}

TEST_F(PictureViewerMngSaveTest, RefusalsAreQuiet) {
    int dialogs = 0;
    SaveAsDialog::ScopedRunner dialog([&](const SaveAsDialog&) {
        ++dialogs;
        return FolderItem();
    });
    EXPECT_FALSE(PictureViewerMng::SavePicture(nullptr, true));
    EXPECT_FALSE(PictureViewerMng::SavePicture(std::make_shared<PictureViewerStatus>(), true)) << "no file";

    const PictureViewerStatusRef locked = EditedTab(QStringLiteral("l.png"));
    const auto owner = std::make_shared<int>();
    ASSERT_TRUE(locked->GetImg()->Lock(owner));
    EXPECT_FALSE(PictureViewerMng::SavePicture(locked, true)) << "an edit runs";
    EXPECT_FALSE(PictureViewerMng::SavePictureAs(locked));
    locked->GetImg()->UnLock(owner);

    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(prompter_->Messages().empty());

    // A deleted file is no refusal: the save asks where, by the file's
    // folder and name.
    const PictureViewerStatusRef gone = EditedTab(QStringLiteral("g.png"));
    const QString path = gone->File->GetFolderItem().NativePath();
    ASSERT_TRUE(QFile::remove(path));
    std::vector<SaveAsDialog> asked;
    SaveAsDialog::ScopedRunner cancelled([&](const SaveAsDialog& d) {
        asked.push_back(d);
        return FolderItem();
    });
    // Gone since it was last seen: the save's worker finds it gone.
    std::vector<FolderItem> ended;
    const auto end = [&](const FolderItem& w) { ended.push_back(w); };
    EXPECT_TRUE(PictureViewerMng::SavePicture(gone, false, end)) << "queued: the worker asks the disk";
    ASSERT_TRUE(test::WaitUntil([&] { return ended.size() == 1; }));
    EXPECT_EQ(ended[0], FolderItem()) << "no fall-back: not written, not asked";
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(PictureViewerMng::SavePicture(gone, true, end));
    ASSERT_TRUE(test::WaitUntil([&] { return ended.size() == 2; }));
    EXPECT_EQ(ended[1], FolderItem()) << "cancelled";
    ASSERT_EQ(asked.size(), 1u) << "asked where";
    EXPECT_FALSE(PictureViewerMng::SavePictureAs(gone)) << "cancelled";
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].InitialDirectory, FolderItem(dir_.path()));
    EXPECT_EQ(asked[1].SuggestedFileName, "g.png");
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(gone->GetImg()->IsEditted());
    EXPECT_TRUE(prompter_->Messages().empty());
}

TEST_F(PictureViewerMngSaveTest, AReadOnlyFileIsToldAboutThenSavedUnderANewNameThatBecomesTheTabs) {
    const PictureViewerStatusRef tab = EditedTab(QStringLiteral("r.png"));
    const QString path = tab->File->GetFolderItem().NativePath();
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString elsewhere = dir_.filePath(QStringLiteral("copy.png"));
    std::vector<SaveAsDialog> asked;
    SaveAsDialog::ScopedRunner dialog([&](const SaveAsDialog& d) {
        asked.push_back(d);
        return FolderItem(elsewhere);
    });
    prompter_->AnswerMessage(MessageButton::Action);
    std::vector<FolderItem> ended;

    EXPECT_TRUE(PictureViewerMng::SavePicture(tab, true, [&](const FolderItem& w) { ended.push_back(w); }));
    // The refusal is read on the save's worker, then told.
    ASSERT_TRUE(test::WaitUntil([&] { return !ended.empty(); }));
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    EXPECT_EQ(prompter_->Messages()[0].message, "画像の保存に失敗しました");
    ASSERT_EQ(asked.size(), 1u) << "then the save dialog";
    EXPECT_EQ(ended, std::vector<FolderItem>{FolderItem(elsewhere)}) << "written at once";
    EXPECT_EQ(tab->File->GetFolderItem(), FolderItem(elsewhere));
    EXPECT_EQ(ColourIn(elsewhere), QColor(Qt::green));
    EXPECT_EQ(ColourIn(path), QColor(Qt::red));
    EXPECT_FALSE(tab->GetImg()->IsEditted()) << "written: nothing left to save";

    // Without the fall-back the refusal is the answer.
    const PictureViewerStatusRef other = EditedTab(QStringLiteral("s.png"));
    ASSERT_TRUE(QFile::setPermissions(other->File->GetFolderItem().NativePath(), QFile::ReadOwner));
    prompter_->AnswerMessage(MessageButton::Action);
    ended.clear();
    EXPECT_TRUE(PictureViewerMng::SavePicture(other, false, [&](const FolderItem& w) { ended.push_back(w); }));
    ASSERT_TRUE(test::WaitUntil([&] { return !ended.empty(); }));
    EXPECT_EQ(ended, std::vector<FolderItem>{FolderItem()});
    EXPECT_EQ(prompter_->Messages().size(), 2u);
    EXPECT_EQ(asked.size(), 1u);
}

} // namespace
} // namespace kavio
