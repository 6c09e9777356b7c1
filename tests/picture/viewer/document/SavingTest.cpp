// Saving a tab's picture: the saver's refusals and messages, the queued save
// counted only once written, the quit lock it holds, and the steps that must
// survive their file being written over.
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/SafeSave.h"
#include "model/ModelBackground.h"
#include "picture/edit/TSavePicture.h"
#include "picture/viewer/document/EditablePicture.h"
#include "picture/viewer/document/ImgFileSaver.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/SaveAsDialog.h"
#include "support/CallGate.h"
#include "support/Pixels.h"
#include "support/ScopedLanguage.h"
#include "support/TestSupport.h"
#include "tasks/AppQuitLocker.h"
#include "tasks/TaskMng.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace kavio {
namespace {

// A PNG of 12 x 9 pixels whose every pixel differs, read back as a tab reads it.
struct PictureFile {
    QString path;
    Picture picture;
};

// Red is x * 20 and green y * 25, so the last pixel (11, 8) gets 220, 200 and 88: nothing
// overflows, and red and green alone tell each pixel's place. The picture returned is the one read
// back from the file, not the QImage drawn here. A failed write is an EXPECT, since ASSERT can't
// be used in a function that returns a value.
PictureFile WriteNoisePng(const QTemporaryDir& dir, const QString& name) {
    QImage image(12, 9, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 20, y * 25, (x * y) % 256));
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return {path, OSLib::OpenAsPictureByCoreGraphics(path)};
}

// A null picture gives an invalid QColor, which equals no valid colour, so a file that could not
// be read fails the comparison instead of crashing it.
QColor SavingTestColourOf(const Picture& p) { return p ? p->Image().pixelColor(0, 0) : QColor(); }

// Two null pictures count as different, so a lost picture can't pass for an unchanged one. The
// sizes are compared first, which keeps every pixel() call in range for both images.
bool SamePixels(const Picture& a, const Picture& b) {
    if (!a || !b || a->Image().size() != b->Image().size()) return false;
    for (int y = 0; y < a->Height(); ++y)
        for (int x = 0; x < a->Width(); ++x)
            if (a->Image().pixel(x, y) != b->Image().pixel(x, y)) return false;
    return true;
}

// One undoable edit made without a lock owner. Stack comes before ChangePicture, the order a
// locked edit uses too, and one Undo is then expected to bring back the picture from before the
// call. The size is that of WriteNoisePng's picture.
void SavingTestEdit(EditablePicture& e, QColor c) {
    e.Stack(nullptr);
    e.ChangePicture(test::SolidPicture(12, 9, c), nullptr);
}

class SavingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    void TearDown() override {
        // A case that left early on a failed ASSERT may still have the worker held; without
        // opening the gate first, the wait below could only time out. The held task also uses
        // gate_ through this, so it must be let through before the fixture goes.
        gate_.Open();
        // Every queued save has ended before the next case.
        EXPECT_TRUE(test::WaitUntil([] { return AppQuitLocker::Count() == 0; }));
    }

    // Holds the savers' worker until gate_ opens.
    void HoldTheWorker() {
        // The gate's task goes into the same queue as the saves, and WaitEntered returns once it
        // is running, so a save queued afterwards can't start before the gate opens. The task
        // itself takes no quit lock: with it held and one save queued, the count is 1.
        ModelBackground::Saves()->AddTask(std::make_shared<TCall>([this] { gate_.Enter(); }, QString()));
        ASSERT_TRUE(gate_.WaitEntered(1));
    }
    // Call this after the save is queued, as a count of 0 would otherwise end the wait at once.
    // Cases look at what the callbacks noted straight after it, so a save has to report its end
    // before it gives up its quit lock. Failed saves end the wait as well.
    bool WaitForTheSaves() {
        gate_.Open();
        return test::WaitUntil([] { return AppQuitLocker::Count() == 0; });
    }

    test::ScopedXdgHome xdg_;
    test::ScopedLanguage japanese_;
    QTemporaryDir dir_;
    test::CallGate gate_;
    std::shared_ptr<ScriptedPrompter> prompter_ = std::make_shared<ScriptedPrompter>();
    // Must stay below prompter_: members are initialised in the order they are declared, and this
    // one takes the pointer.
    ModMessage::ScopedPrompter prompterScope_{prompter_};
};

TEST_F(SavingTest, WithoutATargetNothingIsAskedOrQueued) {
    auto e = std::make_shared<EditablePicture>(3, test::SolidPicture(4, 4, Qt::red), FolderItem());
    EXPECT_TRUE(e->SaveToFile(FolderItem(), false).IsNull());
    ImgFileSaver saver;
    EXPECT_FALSE(saver.Save(test::SolidPicture(4, 4, Qt::red)));
    EXPECT_FALSE(saver.SaveTask());
    EXPECT_TRUE(prompter_->Messages().empty());
    EXPECT_EQ(AppQuitLocker::Count(), 0);
}

TEST_F(SavingTest, ALockedFileIsRefusedWithTheStopMessage) {
    const PictureFile f = WriteNoisePng(dir_, QStringLiteral("写真.png"));
    // Only the file loses its write permission; the folder stays writable, which is why the
    // refusal is expected with fileRefused true.
    ASSERT_EQ(chmod(QFile::encodeName(f.path).constData(), 0444), 0);
    const QByteArray before = test::ReadAll(f.path);
    auto e = std::make_shared<EditablePicture>(3, f.picture, FolderItem(f.path));
    SavingTestEdit(*e, Qt::green);
    prompter_->AnswerMessage(MessageButton::Action);

    // The refusal is read on the save's worker; its end tells it.
    std::optional<SaveEnd> refused;
    bool ended = false;
    const auto told = [&](const SaveEnd& end) {
        refused = end;
        ImgFileSaver::TellCannotWrite(end.target, end.fileRefused);
        return false;
    };
    // The returned item is not null although the save will be refused: it tells only that the save
    // was queued. The refusal comes later through told, and after its false the end callback gets
    // a null item.
    EXPECT_FALSE(e->SaveToFile(FolderItem(f.path), false, {}, [&](const FolderItem& w) { ended = w.IsNull(); }, told)
                     .IsNull());
    ASSERT_TRUE(test::WaitUntil([&] { return ended; }));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->failure, SaveEnd::Failure::Refused);
    EXPECT_TRUE(refused->fileRefused);
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    const MessageRequest m = prompter_->Messages()[0];
    EXPECT_EQ(m.message, QStringLiteral("画像の保存に失敗しました"));
    EXPECT_EQ(m.explanation, QStringLiteral("「写真.png」はロックされているか、書き込むための十分なアクセス権がないため上書きで"
                                            "きません。\r「別名で保存」を利用して他の場所に保存して下さい。"));
    EXPECT_EQ(m.action, QStringLiteral("OK"));
    EXPECT_TRUE(m.cancel.isEmpty());
    EXPECT_TRUE(m.alternate.isEmpty());
    EXPECT_EQ(m.kind, 3);
    EXPECT_EQ(AppQuitLocker::Count(), 0) << "nothing left queued";
    EXPECT_EQ(test::ReadAll(f.path), before);
    EXPECT_TRUE(e->IsEditted());
}

TEST_F(SavingTest, EditedSavedUndoneAndRedone) {
    const PictureFile f = WriteNoisePng(dir_, QStringLiteral("a.png"));
    auto e = std::make_shared<EditablePicture>(3, f.picture, FolderItem(f.path));
    std::vector<FolderItem> written;
    const auto note = [&](const FolderItem& file) { written.push_back(file); };

    EXPECT_FALSE(e->IsEditted()) << "opened";
    SavingTestEdit(*e, Qt::green);
    EXPECT_TRUE(e->IsEditted()) << "edited";

    HoldTheWorker();
    EXPECT_EQ(e->SaveToFile(FolderItem(f.path), false, note), FolderItem(f.path));
    EXPECT_EQ(AppQuitLocker::Count(), 1) << "the queued save holds the quit";
    EXPECT_TRUE(e->IsEditted()) << "queued, not written yet";
    ASSERT_TRUE(WaitForTheSaves());
    ASSERT_EQ(written, std::vector<FolderItem>{FolderItem(f.path)});
    EXPECT_FALSE(e->IsEditted()) << "written";
    EXPECT_EQ(SavingTestColourOf(OSLib::OpenAsPictureByCoreGraphics(f.path)), QColor(Qt::green));

    // The edited state follows whether the current step is the saved one, not whether there are
    // steps to undo. The save marked the green step; Undo moves to the opened step, so the tab is
    // edited, and Redo returns to green, so it is not.
    e->Undo();
    EXPECT_TRUE(e->IsEditted()) << "the file holds the edit, the tab shows what was opened";
    EXPECT_TRUE(SamePixels(e->Picture(false), f.picture)) << "the opened pixels, though the file changed";
    e->Redo();
    EXPECT_FALSE(e->IsEditted()) << "back at the saved step";
    SavingTestEdit(*e, Qt::blue);
    EXPECT_TRUE(e->IsEditted());
}

TEST_F(SavingTest, AWriteThatFailsAtRunTimeLeavesTheTabEdited) {
    const PictureFile f = WriteNoisePng(dir_, QStringLiteral("a.png"));
    const QByteArray before = test::ReadAll(f.path);
    auto e = std::make_shared<EditablePicture>(3, f.picture, FolderItem(f.path));
    SavingTestEdit(*e, Qt::green);
    bool saved = false;
    {
        SafeSave::ScopedWriteFault fullDisk(10);
        ASSERT_FALSE(e->SaveToFile(FolderItem(f.path), false, [&](const FolderItem&) { saved = true; }).IsNull());
        // The wait belongs inside this block: the fault has to be in place while the worker
        // writes, not just while the save is queued.
        ASSERT_TRUE(WaitForTheSaves());
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(e->IsEditted());
    EXPECT_EQ(test::ReadAll(f.path), before);
}

// The target's facts are read when the save runs, on its worker: a folder
// that stops taking new files while the save waits refuses it then, named
// as the folder, and nothing is written or asked (the caller tells it and
// leads on, PictureViewerSaveFailed.h).
TEST_F(SavingTest, AFolderThatRefusesAtRunTimeIsReportedAsTheRefusal) {
    const PictureFile f = WriteNoisePng(dir_, QStringLiteral("a.png"));
    const QByteArray before = test::ReadAll(f.path);
    int dialogs = 0;
    // Stands in for the dialog, counts its showings and answers as if cancelled; the count must
    // stay 0.
    SaveAsDialog::ScopedRunner dialog([&](const SaveAsDialog&) {
        ++dialogs;
        return FolderItem();
    });
    auto e = std::make_shared<EditablePicture>(3, f.picture, FolderItem(f.path));
    SavingTestEdit(*e, Qt::green);
    std::vector<FolderItem> written;
    std::optional<SaveEnd> failure;

    HoldTheWorker();
    ASSERT_FALSE(e->SaveToFile(
                      FolderItem(f.path), false, [&](const FolderItem& w) { written.push_back(w); }, {},
                      [&](const SaveEnd& end) {
                          failure = end;
                          return false;
                      })
                     .IsNull());
    // Changed only once the save is queued and held, so the folder was still writable at queueing.
    // The file keeps its own write permission, hence fileRefused is false.
    ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0555), 0);
    const bool ended = WaitForTheSaves();
    // The permission is put back before the result is asserted: a failed ASSERT returns at once,
    // and the temporary folder could not be emptied while it is read-only.
    chmod(QFile::encodeName(dir_.path()).constData(), 0755);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(written.empty());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->failure, SaveEnd::Failure::Refused);
    EXPECT_FALSE(failure->fileRefused) << "the folder refuses";
    EXPECT_EQ(failure->target, FolderItem(f.path));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(test::ReadAll(f.path), before);
    EXPECT_TRUE(e->IsEditted());
}

TEST_F(SavingTest, AStepReleasedToItsFileSurvivesASaveOverThatFile) {
    const PictureFile f = WriteNoisePng(dir_, QStringLiteral("a.png"));
    auto e = std::make_shared<EditablePicture>(3, f.picture, FolderItem(f.path));
    HoldTheWorker();
    ASSERT_FALSE(e->SaveToFile(FolderItem(f.path), false).IsNull());
    e->Release(); // the tab is left while the save waits
    ASSERT_TRUE(WaitForTheSaves());
    // Nothing was edited, so the save writes the opened picture over its own file. PNG keeps
    // pixels exactly, so the comparison holds even for a picture read again from the new file.
    EXPECT_TRUE(SamePixels(e->Picture(false), f.picture));
}

TEST_F(SavingTest, SaveAsAsksInTheFilesFolderAndQueuesTheChosenFormat) {
    const PictureFile f = WriteNoisePng(dir_, QStringLiteral("a.png"));
    const QString chosen = dir_.filePath(QStringLiteral("b.jpg"));
    std::vector<SaveAsDialog> shown;
    SaveAsDialog::ScopedRunner dialog([&](const SaveAsDialog& d) {
        shown.push_back(d);
        // The first showing picks b.jpg, later ones answer null, which is a cancel; one runner
        // thus serves both SaveAs calls.
        return shown.size() == 1 ? FolderItem(chosen) : FolderItem();
    });
    ImgFileSaver saver;
    saver.DestF = FolderItem(f.path);
    ASSERT_TRUE(saver.SaveAs(f.picture));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].InitialDirectory, FolderItem(dir_.path()));
    EXPECT_EQ(shown[0].SuggestedFileName, QStringLiteral("a.png"));
    EXPECT_EQ(saver.DestF, FolderItem(chosen));
    ASSERT_TRUE(saver.SaveTask());
    ASSERT_TRUE(saver.SaveTask()->ParamQTG());
    ASSERT_TRUE(WaitForTheSaves());
    // The first two bytes of a JPEG are FF D8. Checking them shows that the format followed the
    // chosen name, though the source and the suggested name were PNG.
    EXPECT_TRUE(test::ReadAll(chosen).startsWith("\xff\xd8")) << "written as JPEG";

    EXPECT_FALSE(saver.SaveAs(f.picture)) << "cancelled";
    // A cancel clears the target instead of keeping b.jpg from the first call, so DestF can't be
    // taken for a chosen file after SaveAs returns false.
    EXPECT_TRUE(saver.DestF.IsNull());
}

} // namespace
} // namespace kavio
