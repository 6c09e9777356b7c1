// Saving a picture under a chosen name: the save types and the dialog's
// filter text, the writer the chosen extension picks, the settings dialog's
// cancel, the refusal of names that cannot be written, and the message of a
// failed write. Dialogs answer from scripts.
#include "picture/edit/KavioImgSaveFileTypes.h"
#include "picture/edit/KavioImgSaveMng.h"

#include "EditFixtures.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "runtime/SaveAsDialog.h"
#include "runtime/files/FileIdentity.h"
#include "support/MainThreadFsCalls.h"
#include "support/ScopedLanguage.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// Scripted dialogs stand in for the user: one answers with file names, one accepts or cancels the
// writer's settings, and a prompter takes the messages. SavePictureAs asks for a name, then for
// the writer's settings, then writes. A refused name or cancelled settings lead back to the first
// step, and a cancelled save dialog ends the loop with a null item. The tests check the answer,
// the files left in a temporary folder, and how often each dialog was shown. The scripted objects
// replace global hooks, so they must stay in scope for as long as the save runs.
TEST(KavioImgSaveFileTypesTest, FourRegisteredTypes) {
    KavioImgSaveFileTypes::_Initialize();
    KavioImgSaveFileTypes::_Initialize(); // once only
    const std::vector<FileTypeRef> all = KavioImgSaveFileTypes::AllFileTypes();
    ASSERT_EQ(all.size(), 4u);
    QStringList rows;
    for (const FileTypeRef& t : all) {
        // Six fields are joined with bars. The MIME type comes last and is empty, which is why
        // each expected row ends in a bar.
        rows << QStringList{t->Name(), t->Extensions(), t->MacType(), t->MacCreator(), t->UTI(), t->MimeType()}.join('|');
        EXPECT_TRUE(t->Imported());
        EXPECT_TRUE(t->IsRegistered());
        // The registry must give back the very same object, not an equal one, and as its first
        // match for the name.
        EXPECT_EQ(FileTypeRegistry::Lookup(t->Name()).front(), t);
    }
    EXPECT_EQ(rows, (QStringList{"image/jpeg|.jpg;.jpeg|JPEG|prvw|public.jpeg|", "image/png|.png|PNGf|ogle|public.png|",
                                 "image/tiff|.tif;.tiff|TIFF|????|public.tiff|",
                                 "image/x-bmp|.bmp|BMPf|ogle|com.microsoft.bmp|"}));
    EXPECT_EQ(KavioImgSaveFileTypes::Png(), all[1]);
}

TEST(KavioImgSaveMngTest, FiltersPutTheNamesTypeFirst) {
    // The usual order is TIFF, JPEG, PNG, BMP. The type that fits the name moves to the front and
    // the others keep their order, so "x.PNG" gives PNG, TIFF, JPEG, BMP. Case does not matter,
    // and only the part after the last dot counts. A name without a known extension, such as
    // ".profile" or "x.gif", leaves the usual order.
    const struct {
        const char* name;
        const char* filter;
    } rows[] = {
        {"IMG_0001.JPEG", ";image/jpeg;image/tiff;image/png;image/x-bmp"},
        {"", ";image/tiff;image/jpeg;image/png;image/x-bmp"},
        {".profile", ";image/tiff;image/jpeg;image/png;image/x-bmp"},
        {"a.b.tif", ";image/tiff;image/jpeg;image/png;image/x-bmp"},
        {"x.PNG", ";image/png;image/tiff;image/jpeg;image/x-bmp"},
        {"x.bmp", ";image/x-bmp;image/tiff;image/jpeg;image/png"},
        {"x.gif", ";image/tiff;image/jpeg;image/png;image/x-bmp"},
    };
    for (const auto& r : rows) EXPECT_EQ(KavioImgSaveMng::GetFilters(QString::fromUtf8(r.name)), r.filter) << r.name;
}

TEST(KavioImgSaveMngTest, DialogFiltersNameTheExtensions) {
    SaveAsDialog dialog;
    dialog.Filter = KavioImgSaveMng::GetFilters(QStringLiteral("x.png"));
    // The filter text starts with a semicolon, and the empty part before it must not become a
    // fifth entry.
    EXPECT_EQ(dialog.NameFilters(), (QStringList{"image/png (*.png)", "image/tiff (*.tif *.tiff)",
                                                 "image/jpeg (*.jpg *.jpeg)", "image/x-bmp (*.bmp)"}));
}

// A save dialog answering from a list of file names in a folder (an empty
// name: Cancel), recording how it was set up each time.
class ScriptedSaveDialog {
public:
    // The runner's callback holds a pointer to this object, so the object must stay where it was
    // built and not be copied or moved.
    ScriptedSaveDialog(const QTemporaryDir& dir, std::deque<QString> answers)
        : dir_(dir), answers_(std::move(answers)), scope_([this](const SaveAsDialog& d) { return Answer(d); }) {}

    std::vector<SaveAsDialog> shown;

private:
    FolderItem Answer(const SaveAsDialog& d) {
        shown.push_back(d);
        // A script that has run out counts as Cancel. Without this, a save that keeps asking for
        // another name would never end.
        if (answers_.empty()) return FolderItem();
        const QString name = answers_.front();
        answers_.pop_front();
        return name.isEmpty() ? FolderItem() : FolderItem(dir_.filePath(name));
    }

    // Only a reference is kept, so the folder must be declared before the dialog in each test.
    const QTemporaryDir& dir_;
    std::deque<QString> answers_;
    // Declared last, the hook is set when the answers are ready and is the first member to go,
    // before anything its callback uses.
    SaveAsDialog::ScopedRunner scope_;
};

// The writer's settings dialog answering from a list (true: OK).
class ScriptedSettings {
public:
    explicit ScriptedSettings(std::deque<bool> answers) : answers_(std::move(answers)) {
        // The previous requester is kept and put back by the destructor. Objects of this class
        // must therefore end in the reverse order of their making.
        old_ = KavioGraphicsExporter::SetSettingsRequester([this](KavioGraphicsExporter&, const PictureLaterRef& p, QWidget* w) {
            ++asked;
            // By the time the settings are asked for, the picture must have arrived and be
            // readable, not merely promised.
            EXPECT_TRUE(p && p->Came() && p->Get());
            EXPECT_EQ(w, nullptr);
            // A script that has run out counts as OK here, the opposite of the save dialog. An
            // empty list therefore means that the settings are accepted each time.
            if (answers_.empty()) return true;
            const bool answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
    }
    ~ScriptedSettings() { KavioGraphicsExporter::SetSettingsRequester(old_); }
    int asked = 0;

private:
    std::deque<bool> answers_;
    KavioGraphicsExporter::SettingsRequester old_;
};

// Hidden files are listed too, so a temporary file with a leading dot that was left behind would
// also show.
QStringList FilesIn(const QTemporaryDir& dir) { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

TEST(KavioImgSaveMngTest, TheChosenExtensionPicksTheWriter) {
    // The signatures are the first bytes of the written file. Lengths are given where the bytes
    // include a zero, which would otherwise end the text. The name "x" without an extension is
    // written as TIFF and keeps its name, with nothing added to it.
    const struct {
        const char* name;
        QByteArray signature;
    } rows[] = {
        {"x.png", QByteArray("\x89PNG", 4)},
        {"x.jpg", QByteArray("\xff\xd8\xff", 3)},
        {"x.tif", QByteArray("II*\0", 4)},
        {"x.BMP", QByteArray("BM")},
        {"x", QByteArray("II*\0", 4)},
    };
    const Picture picture = test::NoisePicture(8, 6, 1);
    for (const auto& r : rows) {
        QTemporaryDir dir;
        ScriptedSaveDialog dialog(dir, {QString::fromUtf8(r.name)});
        ScriptedSettings settings({});
        // The suggested name ends in .jpg for each row, so a writer picked from the suggestion
        // instead of the answer would fail the other rows.
        const FolderItem written = KavioImgSaveMng::SavePictureAs(picture, FolderItem(dir.path()), QByteArray("start.jpg"));
        ASSERT_EQ(written, FolderItem(dir.filePath(QString::fromUtf8(r.name)))) << r.name;
        EXPECT_TRUE(test::ReadAll(written.NativePath()).startsWith(r.signature)) << r.name;
        EXPECT_EQ(settings.asked, 1) << r.name;
        // Exactly one file may remain, under the chosen name, with no working file beside it.
        EXPECT_EQ(FilesIn(dir), QStringList{QString::fromUtf8(r.name)}) << r.name;
    }
}

TEST(KavioImgSaveMngTest, TheDialogIsSetUpFromFolderAndName) {
    test::ScopedLanguage japanese;
    QTemporaryDir dir;
    // The single empty answer is a Cancel: the dialog is shown once, its set-up is recorded, and
    // nothing is written.
    ScriptedSaveDialog dialog(dir, {QString()});
    EXPECT_TRUE(KavioImgSaveMng::SavePictureAs(test::NoisePicture(2, 2, 2), FolderItem(dir.path()),
                                               QByteArray("IMG_0001.JPEG"))
                    .IsNull());
    ASSERT_EQ(dialog.shown.size(), 1u);
    const SaveAsDialog& d = dialog.shown[0];
    EXPECT_EQ(d.InitialDirectory, FolderItem(dir.path()));
    EXPECT_EQ(d.SuggestedFileName, QStringLiteral("IMG_0001.JPEG"));
    EXPECT_EQ(d.PromptText, QStringLiteral("保存先を指定して下さい"));
    EXPECT_EQ(d.Filter, QStringLiteral(";image/jpeg;image/tiff;image/png;image/x-bmp"));
    EXPECT_TRUE(d.Title.isEmpty());
}

TEST(KavioImgSaveMngTest, NamesThatCannotBeWrittenAreAskedForAgain) {
    test::ScopedLanguage japanese;
    for (const char* name : {"x.gif", "x.xyz"}) {
        QTemporaryDir dir;
        auto prompter = std::make_shared<ScriptedPrompter>();
        ModMessage::ScopedPrompter scope(prompter);
        prompter->AnswerMessage(MessageButton::Action);
        // The first answer is refused and the second is Cancel, which is the way out of the loop.
        ScriptedSaveDialog dialog(dir, {QString::fromUtf8(name), QString()});
        ScriptedSettings settings({});
        EXPECT_TRUE(KavioImgSaveMng::SavePictureAs(test::NoisePicture(4, 4, 3), FolderItem(dir.path()), QByteArray()).IsNull())
            << name;
        EXPECT_TRUE(FilesIn(dir).isEmpty()) << name;
        // The name is refused before the writer's settings come up, so the user is not asked about
        // a format that can't be saved.
        EXPECT_EQ(settings.asked, 0) << name;
        ASSERT_EQ(prompter->Messages().size(), 1u) << name;
        EXPECT_EQ(prompter->Messages()[0].message, QStringLiteral("この画像形式は利用できません"));
        EXPECT_TRUE(prompter->Messages()[0].explanation.contains(QStringLiteral("JPEG, PNG, TIFF, BMP"))) << name;
        ASSERT_EQ(dialog.shown.size(), 2u) << name;
        // The refused name is suggested again, so the user can correct it and need not type it
        // afresh.
        EXPECT_EQ(dialog.shown[1].SuggestedFileName, QString::fromUtf8(name));
    }
}

TEST(KavioImgSaveMngTest, CancelledSettingsBringTheDialogBack) {
    QTemporaryDir dir;
    ScriptedSaveDialog dialog(dir, {QStringLiteral("a.png"), QStringLiteral("b.png"), QString()});
    // Both answers are cancels, one for a.png and one for b.png. The save dialog comes back after
    // each, and its third answer is Cancel: two requests for settings, three dialogs, no file.
    ScriptedSettings settings({false, false});
    EXPECT_TRUE(KavioImgSaveMng::SavePictureAs(test::NoisePicture(4, 4, 4), FolderItem(dir.path()), QByteArray()).IsNull());
    EXPECT_EQ(settings.asked, 2);
    EXPECT_EQ(dialog.shown.size(), 3u);
    EXPECT_TRUE(FilesIn(dir).isEmpty());
}

TEST(KavioImgSaveMngTest, NoPictureShowsNothing) {
    QTemporaryDir dir;
    // A usable answer is ready, so an empty list of shown dialogs proves that the missing picture
    // was noticed before the user was asked anything.
    ScriptedSaveDialog dialog(dir, {QStringLiteral("a.png")});
    EXPECT_TRUE(KavioImgSaveMng::SavePictureAs(nullptr, FolderItem(dir.path()), QByteArray("a.png")).IsNull());
    EXPECT_TRUE(dialog.shown.empty());
}

TEST(KavioImgSaveMngTest, AFailedWriteIsToldToTheUser) {
    test::ScopedLanguage japanese;
    QTemporaryDir dir;
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    prompter->AnswerMessage(MessageButton::Action);
    // The folder "gone" is never made, so the name and the settings are accepted and only the
    // write itself fails.
    ScriptedSaveDialog dialog(dir, {QStringLiteral("gone/a.png")});
    ScriptedSettings settings({});
    EXPECT_TRUE(KavioImgSaveMng::SavePictureAs(test::NoisePicture(4, 4, 5), FolderItem(dir.path()), QByteArray()).IsNull());
    // One failure gives one message. The explanation below names the file alone, without its
    // folder, and adds the system's own reason.
    ASSERT_EQ(prompter->Messages().size(), 1u);
    const MessageRequest m = prompter->Messages()[0];
    EXPECT_EQ(m.message, QStringLiteral("画像の保存に失敗しました"));
    // The true reason: the folder is not there (not that it is locked).
    EXPECT_EQ(m.explanation, QStringLiteral("「a.png」を書き込めませんでした（No such file or directory）。"));
    EXPECT_EQ(m.kind, 3);
    EXPECT_TRUE(FilesIn(dir).isEmpty());
}

// The write of the answer, and the look at why one failed, ask the disk on
// a worker: the main thread asks the disk nothing, and the file written
// comes back with its facts as written.
TEST(KavioImgSaveMngTest, ASaveAsAnsweredAsksItsDiskNothingOnTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    test::ScopedLanguage japanese;
    // Both outcomes are watched, because finding the reason for a failed write also needs the
    // disk.
    for (const char* answer : {"a.png", "gone/a.png"}) {
        SCOPED_TRACE(answer);
        QTemporaryDir dir;
        auto prompter = std::make_shared<ScriptedPrompter>();
        ModMessage::ScopedPrompter scope(prompter);
        prompter->AnswerMessage(MessageButton::Action);
        ScriptedSaveDialog dialog(dir, {QString::fromUtf8(answer)});
        ScriptedSettings settings({});
        // Both are declared outside the watched block, so they can be checked after the recording
        // has ended.
        FolderItem written;
        FileStat facts;
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
            written = KavioImgSaveMng::SavePictureAs(test::NoisePicture(4, 4, 6), FolderItem(dir.path()), QByteArray(),
                                                     {}, &facts);
        });
        const std::string root = QFileInfo(dir.path()).absoluteFilePath().toStdString();
        // Searching backwards from position 0 finds the root only at the very start of the path,
        // so 0 means a path within the temporary folder. Calls for paths elsewhere are let
        // through.
        for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(root, 0), 0u) << test::Describe({call});
        const bool writes = QByteArray(answer) == "a.png";
        EXPECT_EQ(written.IsNull(), !writes);
        EXPECT_EQ(prompter->Messages().size(), writes ? 0u : 1u) << "a failure is told";
        if (writes) {
            EXPECT_TRUE(facts.exists && facts.isRegular);
            // The identity made from the returned facts must match one read afresh from the file.
            // That fresh look may use the disk, since it comes after the watched block.
            EXPECT_EQ(FileIdentity::FromStat(facts), FileIdentity::Of(written));
        }
    }
}

} // namespace
} // namespace kavio
