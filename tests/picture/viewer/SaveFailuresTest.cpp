// A save of a tab's edits that cannot write says why and offers Save As: a
// full disk (simulated, and real where the machine lets the test mount a
// small one) as a full disk, a read-only disk as read-only, a GIF as a
// format that cannot be written; the close question's Save then keeps the
// window open only after telling so. A file another program replaced or
// rewrote since the picture was read, also while the save writes, is not
// written over without a question (Save As, Cancel, Overwrite); our own
// saves never count as such a change.
#include "ViewerFixture.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/SafeSave.h"
#include "messages/MC.h"
#include "model/ModelBackground.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/BasicFileInfoExtension.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/files/FileIdentity.h"
#include "runtime/files/NewFileBeside.h"
#include "runtime/SaveAsDialog.h"
#include "support/CallGate.h"
#include "support/ScopedLanguage.h"
#include "support/SmallDisk.h"
#include "support/WhenCreated.h"
#include "tasks/AppQuitLocker.h"
#include "tasks/Task.h"
#include "tasks/TaskMng.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace kavio::viewer_test {
namespace {

class SaveFailuresTest : public ViewerFixture {
protected:
    void TearDown() override {
        gate_.Open();
        ASSERT_TRUE(test::WaitUntil([] { return AppQuitLocker::Count() == 0; })) << "a save still runs";
        ViewerFixture::TearDown();
    }
    // A window on a red picture at `path` (a PNG unless other bytes are
    // given) and a second, unedited tab; the first tab edited to green.
    VifRef EditedViewer(const QString& path, const QByteArray& bytes = {}) {
        if (bytes.isEmpty()) {
            EXPECT_TRUE(test::Filled(40, 30, Qt::red).save(path, "PNG")) << path.toStdString();
        } else {
            EXPECT_TRUE(test::WriteAll(path, bytes));
        }
        const VifRef vif = PictureViewerInterface::New(KavioFile::New(FolderItem(path)));
        UntilRead(vif);
        vif->OpenTab(PictureFile(QStringLiteral("other.png"), 40, 30, Qt::blue));
        UntilRead(vif);
        const EditablePictureRef img = FirstTab(vif)->GetImg();
        img->Stack(nullptr);
        img->ChangePicture(test::SolidPicture(40, 30, Qt::green), nullptr);
        return vif;
    }
    static PictureViewerStatusRef FirstTab(const VifRef& vif) {
        return std::dynamic_pointer_cast<PictureViewerStatus>(vif->Status()->StatusTable()->GetAt(0)->CrStatus());
    }
    static QColor ColourIn(const QString& path) {
        const Picture p = OSLib::OpenAsPictureByCoreGraphics(path);
        return p ? QColor(p->Image().pixel(3, 3)) : QColor();
    }
    // Saves the tab as Ctrl+S does; waits until the save and all it led to
    // have ended. The file written, nil when none.
    FolderItem Save(const PictureViewerStatusRef& tab) {
        std::optional<FolderItem> ended;
        if (!PictureViewerMng::SavePicture(tab, true, [&](const FolderItem& w) { ended = w; })) return {};
        EXPECT_TRUE(test::WaitUntil([&] { return ended.has_value(); }));
        return ended.value_or(FolderItem());
    }
    // Holds the savers' worker until gate_ opens.
    void HoldTheWorker() {
        ModelBackground::Saves()->AddTask(std::make_shared<TCall>([this] { gate_.Enter(); }, QString()));
        ASSERT_TRUE(gate_.WaitEntered(1));
    }
    QString Explanation(size_t i) const {
        return i < prompter_->Messages().size() ? prompter_->Messages()[i].explanation : QString();
    }

    test::ScopedLanguage japanese_;
    test::CallGate gate_;
    std::shared_ptr<ScriptedPrompter> prompter_ = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter prompterScope_{prompter_};
    std::vector<SaveAsDialog> asked_;
    QString answer_; // the file the save dialog chooses; empty: Cancel
    SaveAsDialog::ScopedRunner dialog_{[this](const SaveAsDialog& d) {
        asked_.push_back(d);
        return answer_.isEmpty() ? FolderItem() : FolderItem(answer_);
    }};
};

// A save that wrote nothing told the failure message with `reason`, then
// asked where with the file's folder and name; the old file is as it was
// and the tab keeps its edits.
void ExpectToldThenAsked(const ScriptedPrompter& prompter, const std::vector<SaveAsDialog>& asked,
                         const QString& reason, const QString& path, const QByteArray& before,
                         const PictureViewerStatusRef& tab) {
    ASSERT_EQ(prompter.Messages().size(), 1u);
    const MessageRequest told = prompter.Messages()[0];
    EXPECT_EQ(told.message, "画像の保存に失敗しました");
    EXPECT_EQ(told.explanation, reason + QChar(13) + MC::Msg_FileAction_UseSaveAs());
    EXPECT_EQ(told.kind, 3);
    ASSERT_EQ(asked.size(), 1u) << "then Save As asks where";
    EXPECT_EQ(asked[0].SuggestedFileName, QFileInfo(path).fileName());
    EXPECT_EQ(test::ReadAll(path), before);
    EXPECT_TRUE(tab->GetImg()->IsEditted());
}

// A one-pixel red GIF: the picture writer writes no GIF.
const QByteArray kRedGif = QByteArray::fromHex("47494638396101000100800000ff0000000000"
                                               "2c0000000001000100000202440100" "3b");

TEST_F(SaveFailuresTest, AFullDiskOrAGifIsToldByItsReasonThenSaveAsAsks) {
    struct Case {
        const char* label;
        const char* name;
        QByteArray bytes;
        bool fullDisk;
        QString reason;
    } cases[] = {
        {"a full disk", "full.png", {}, true,
         MC::FillMsg(MC::Msg_FileAction_VolumeFull(), QFileInfo(dir.path()).fileName())},
        {"a GIF", "anim.gif", kRedGif, false,
         QStringLiteral("「anim.gif」の形式では画像を保存できません。 画像はJPEG, PNG, TIFF, "
                        "BMPのいずれかの形式で保存できます。拡張子を変えて保存先を指定し直して下さい。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        const VifRef vif = EditedViewer(path, c.bytes);
        const QByteArray before = test::ReadAll(path);
        asked_.clear();
        std::optional<SafeSave::ScopedWriteFault> full;
        if (c.fullDisk) full.emplace(100);
        EXPECT_TRUE(Save(FirstTab(vif)).IsNull());
        full.reset();
        ExpectToldThenAsked(*prompter_, asked_, c.reason, path, before, FirstTab(vif));
        vif->Close(false);
        prompter_ = std::make_shared<ScriptedPrompter>();
        ModMessage::SetPrompter(prompter_);
    }
}

// A file that may be written, in a folder that may not be changed: the new
// file cannot be made beside it, so what refuses is the folder, and it is
// named so; then Save As asks where.
TEST_F(SaveFailuresTest, AWritableFileInALockedFolderIsToldAsTheFolder) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    const QString path = dir.filePath(QStringLiteral("locked/photo.png"));
    const VifRef vif = EditedViewer(path);
    const QByteArray before = test::ReadAll(path);
    const QByteArray folder = QFile::encodeName(dir.filePath(QStringLiteral("locked")));
    ASSERT_EQ(chmod(folder.constData(), 0555), 0);
    EXPECT_TRUE(Save(FirstTab(vif)).IsNull());
    chmod(folder.constData(), 0755);
    ExpectToldThenAsked(*prompter_, asked_, MC::FillMsg(MC::Msg_FileAction_CannotWriteDir(), QStringLiteral("locked")),
                        path, before, FirstTab(vif));
    vif->Close(false);
}

TEST_F(SaveFailuresTest, ARealFullOrReadOnlyDiskIsToldAsSuch) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        const test::SmallDisk disk(96);
        if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
        const QString path = disk.FilePath(QStringLiteral("photo.png"));
        const VifRef vif = EditedViewer(path);
        const QByteArray before = test::ReadAll(path);
        if (readOnly) {
            ASSERT_TRUE(disk.MakeReadOnly());
        } else {
            disk.FillUp();
        }
        asked_.clear();
        // The tab is saved by the close question's Save: the window stays
        // open, after the user was told why.
        prompter_->AnswerMessage(MessageButton::Action); // close the whole window
        prompter_->AnswerMessage(MessageButton::Action); // Save
        vif->Close(true);
        const QString folder = QFileInfo(disk.Path()).fileName();
        const auto told = prompter_->Messages();
        ASSERT_EQ(told.size(), 3u);
        EXPECT_EQ(told[2].explanation,
                  MC::FillMsg(readOnly ? MC::Msg_FileAction_ReadOnlyVolume() : MC::Msg_FileAction_VolumeFull(),
                              folder) +
                      QChar(13) + MC::Msg_FileAction_UseSaveAs());
        EXPECT_EQ(asked_.size(), 1u);
        EXPECT_EQ(test::ReadAll(path), before);
        EXPECT_FALSE(vif->IsClosed()) << "the edits are still there to save";
        vif->Close(false);
        prompter_ = std::make_shared<ScriptedPrompter>();
        ModMessage::SetPrompter(prompter_);
    }
}

TEST_F(SaveFailuresTest, TheCloseQuestionsSaveOnAFullDiskClosesOnceSavedElsewhere) {
    const QString path = dir.filePath(QStringLiteral("a.png"));
    const VifRef vif = EditedViewer(path);
    const QByteArray before = test::ReadAll(path);
    answer_ = dir.filePath(QStringLiteral("elsewhere.png"));
    std::optional<SafeSave::ScopedWriteFault> full;
    full.emplace(100);
    prompter_->AnswerMessage(MessageButton::Action); // close the whole window
    prompter_->AnswerMessage(MessageButton::Action); // Save
    prompter_->AnswerMessage([&](const MessageRequest&) {
        full.reset(); // the place Save As chooses has room
        return MessageButton::Action;
    });
    EXPECT_TRUE(vif->Close(true));
    EXPECT_TRUE(vif->IsClosed());
    ASSERT_EQ(prompter_->Messages().size(), 3u);
    EXPECT_TRUE(Explanation(2).startsWith(MC::FillMsg(MC::Msg_FileAction_VolumeFull(), QFileInfo(dir.path()).fileName())))
        << Explanation(2).toStdString();
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(ColourIn(answer_), QColor(Qt::green));
    EXPECT_EQ(test::ReadAll(path), before);
}

// Another program puts a new file in place of the tab's (a save of its own)
// or writes over it in place.
void ReplaceFile(const QString& path) {
    const QString fresh = path + QStringLiteral(".new");
    ASSERT_TRUE(test::Filled(40, 30, Qt::yellow).save(fresh, "PNG"));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(fresh, path));
}
void RewriteFileInPlace(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(test::Filled(41, 30, Qt::yellow).save(&file, "PNG"));
}
// A rewrite that leaves the size as it was (a BMP of the same picture size)
// and puts the modification time back: only the change time tells.
void RewriteInPlaceKeepingSizeAndTime(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat before {};
    ASSERT_EQ(::stat(encoded.constData(), &before), 0);
    test::NextFileTimeTick();
    const QByteArray yellow = test::SolidImageFile(40, 30, 0xffffff00, "BMP");
    ASSERT_EQ(yellow.size(), before.st_size);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(yellow), yellow.size());
    file.close();
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, encoded.constData(), times, 0), 0);
}

TEST_F(SaveFailuresTest, AFileChangedOnDiskIsAskedAboutBeforeItIsWrittenOver) {
    struct Case {
        const char* label;
        const char* name;
        void (*change)(const QString& path);
        MessageButton answer;
        QColor left;        // in the file afterwards
        bool askedWhere;    // Save As asked
    } cases[] = {
        {"replaced, Cancel", "a.png", ReplaceFile, MessageButton::Cancel, Qt::yellow, false},
        {"rewritten in place, Cancel", "a.png", RewriteFileInPlace, MessageButton::Cancel, Qt::yellow, false},
        {"replaced, Overwrite", "a.png", ReplaceFile, MessageButton::Alternate, Qt::green, false},
        {"rewritten in place, Save As", "a.png", RewriteFileInPlace, MessageButton::Action, Qt::yellow, true},
        {"rewritten in place, same size and time, Cancel", "a.bmp", RewriteInPlaceKeepingSizeAndTime,
         MessageButton::Cancel, Qt::yellow, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString name = QString::fromLatin1(c.name);
        const QString path = dir.filePath(name);
        const VifRef vif = EditedViewer(path, name.endsWith(QLatin1String(".bmp"))
                                                  ? test::SolidImageFile(40, 30, 0xffff0000, "BMP")
                                                  : QByteArray());
        c.change(path);
        asked_.clear();
        answer_ = dir.filePath(QStringLiteral("chosen.png"));
        prompter_->AnswerMessage(c.answer);
        const FolderItem written = Save(FirstTab(vif));

        ASSERT_EQ(prompter_->Messages().size(), 1u);
        const MessageRequest q = prompter_->Messages()[0];
        EXPECT_EQ(q.message,
                  QStringLiteral("「%1」は、開いた後に他のアプリケーションによって変更されています。上書きしますか？").arg(name));
        EXPECT_EQ(q.action, "別名で保存...");
        EXPECT_EQ(q.cancel, "キャンセル");
        EXPECT_EQ(q.alternate, "上書き保存");
        EXPECT_EQ(ColourIn(path), c.left);
        EXPECT_EQ(asked_.size(), c.askedWhere ? 1u : 0u);
        if (c.answer == MessageButton::Cancel) {
            EXPECT_TRUE(written.IsNull());
            EXPECT_TRUE(FirstTab(vif)->GetImg()->IsEditted());
        } else {
            EXPECT_EQ(written, FolderItem(c.askedWhere ? answer_ : path));
            EXPECT_EQ(ColourIn(written.NativePath()), QColor(Qt::green));
            EXPECT_FALSE(FirstTab(vif)->GetImg()->IsEditted());
        }
        vif->Close(false);
        QFile::remove(answer_);
        prompter_ = std::make_shared<ScriptedPrompter>();
        ModMessage::SetPrompter(prompter_);
    }
}

// Another program renames its own picture over the file while the save's
// new file is being written beside it: the save asks before it would
// replace that picture, Cancel keeps it, Overwrite writes over it.
TEST_F(SaveFailuresTest, AFileReplacedWhileTheSaveWritesIsAskedAboutBeforeItIsLost) {
    for (const MessageButton answer : {MessageButton::Cancel, MessageButton::Alternate}) {
        SCOPED_TRACE(answer == MessageButton::Cancel ? "Cancel" : "Overwrite");
        const QString path = dir.filePath(QStringLiteral("a.png"));
        const QString theirs = dir.filePath(QStringLiteral("theirs.png"));
        const VifRef vif = EditedViewer(path);
        // Large and noisy: its encode outlasts the other program's rename.
        const QImage noise = test::Noise(1600, 1200);
        FirstTab(vif)->GetImg()->Stack(nullptr);
        FirstTab(vif)->GetImg()->ChangePicture(PictureObject::FromImage(noise), nullptr);
        ASSERT_TRUE(test::Filled(40, 30, Qt::yellow).save(theirs, "PNG"));
        const QByteArray theirBytes = test::ReadAll(theirs);
        prompter_->AnswerMessage(answer);
        FolderItem written;
        {
            // The other program acts when the new file appears: under a
            // name, so that the watch sees it.
            const files::ScopedNamedNewFiles named;
            const test::WhenCreated otherProgram(dir.path(), ".kavio-new-", [&] {
                EXPECT_EQ(std::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(path).constData()), 0);
            });
            ASSERT_TRUE(otherProgram.Watching());
            written = Save(FirstTab(vif));
            EXPECT_TRUE(otherProgram.Ran());
        }
        ASSERT_EQ(prompter_->Messages().size(), 1u) << prompter_->MessageTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(prompter_->Messages()[0].message,
                  "「a.png」は、開いた後に他のアプリケーションによって変更されています。上書きしますか？");
        EXPECT_TRUE(asked_.empty());
        if (answer == MessageButton::Cancel) {
            EXPECT_TRUE(written.IsNull());
            EXPECT_EQ(test::ReadAll(path), theirBytes) << "the other program's picture is kept";
            EXPECT_TRUE(FirstTab(vif)->GetImg()->IsEditted());
        } else {
            EXPECT_EQ(written, FolderItem(path));
            EXPECT_EQ(QImage(path).size(), noise.size());
            EXPECT_FALSE(FirstTab(vif)->GetImg()->IsEditted());
        }
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".kavio-new-*")}, QDir::Files | QDir::Hidden),
                  QStringList()) << "no new file left beside it";
        vif->Close(false);
        QFile::remove(path);
        prompter_ = std::make_shared<ScriptedPrompter>();
        ModMessage::SetPrompter(prompter_);
    }
}

TEST_F(SaveFailuresTest, OurOwnSavesAreNoChangeOnDisk) {
    const QString path = dir.filePath(QStringLiteral("a.png"));
    const VifRef vif = EditedViewer(path);
    const PictureViewerStatusRef tab = FirstTab(vif);
    // Two saves queued before either runs, then an edit and a third.
    HoldTheWorker();
    int ended = 0;
    ASSERT_TRUE(PictureViewerMng::SavePicture(tab, true, [&](const FolderItem&) { ++ended; }));
    ASSERT_TRUE(PictureViewerMng::SavePicture(tab, true, [&](const FolderItem&) { ++ended; }));
    gate_.Open();
    ASSERT_TRUE(test::WaitUntil([&] { return ended == 2; }));
    tab->GetImg()->Stack(nullptr);
    tab->GetImg()->ChangePicture(test::SolidPicture(40, 30, Qt::blue), nullptr);
    EXPECT_FALSE(Save(tab).IsNull());
    EXPECT_EQ(ColourIn(path), QColor(Qt::blue));
    EXPECT_TRUE(prompter_->Messages().empty()) << prompter_->MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(asked_.empty());
}

// A label, a comment or a hidden extension given here to the file being
// edited gives it a new change time, and is no change by another program:
// Ctrl+S writes without asking.
TEST_F(SaveFailuresTest, ALabelOrCommentGivenHereIsNoChangeOnDisk) {
    const QString path = dir.filePath(QStringLiteral("a.png"));
    const VifRef vif = EditedViewer(path);
    const PictureViewerStatusRef tab = FirstTab(vif);
    const FolderItem file(path);
    const FileIdentity read = FileIdentity::Of(file);
    test::NextFileTimeTick();
    if (!BasicFileInfo::FInfo_SetFileLabel(file, 2)) GTEST_SKIP() << "no user attributes on this file system";
    ASSERT_TRUE(BasicFileInfo::FInfo_SetFileComment(file, QStringLiteral("kept")));
    ASSERT_TRUE(BasicFileInfo::FInfo_SetExtensionVisible(file, false));
    ASSERT_FALSE(read.SameAs(FileIdentity::Of(file))) << "the change time moved";

    EXPECT_EQ(Save(tab), file);
    EXPECT_EQ(ColourIn(path), QColor(Qt::green));
    EXPECT_TRUE(prompter_->Messages().empty()) << prompter_->MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(asked_.empty());
}

} // namespace
} // namespace kavio::viewer_test
