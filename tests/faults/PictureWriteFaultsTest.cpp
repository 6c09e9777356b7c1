// The ways a user writes a picture, each with every write-path call failing
// in turn: Rotate Clockwise then Save over the file, Save As under a new
// name and over another picture, a conversion in place (the originals go to
// the Trash), a batch Turn Right written over the files. Each picture is
// the file it was or the file it was to become, whole, under its name.
#include "FaultFixture.h"

#include "picture/edit/TPicEditTurn.h"
#include "runtime/SaveAsDialog.h"
#include "viewers/PictureViewerMng.h"

#include <optional>

namespace kavio::faults {
namespace {

class PictureWriteFaultsTest : public FaultFixture {
protected:
    // An operation on the two pictures; `questions` is how many questions
    // the clean run asks (answered `answers`): told is a message more.
    Operation Picturing(const QString& name, std::function<void()> run, std::vector<MessageButton> answers = {}) {
        Operation op;
        op.name = name;
        op.roots = Roots();
        op.setup = [this, answers] {
            Reset(answers);
            WritePictures();
        };
        op.run = std::move(run);
        op.told = [this, questions = answers.size()] { return Shown().size() > questions; };
        op.unit = PictureUnits();
        op.normalise = &WithoutDate;
        return op;
    }
};

TEST_F(PictureWriteFaultsTest, RotateThenSave) {
    // A save that cannot write asks where else; the user cancels.
    const SaveAsDialog::ScopedRunner cancelled([](const SaveAsDialog&) { return FolderItem(); });
    ExpectKept(RunFaultLoop(Picturing(QStringLiteral("Save"), [this] {
        const PictureViewerStatusRef tab = TurnedTab(Pics() + "/a.png");
        std::optional<FolderItem> ended;
        if (!PictureViewerMng::SavePicture(tab, true, [&](const FolderItem& written) { ended = written; })) return;
        EXPECT_TRUE(test::WaitUntil([&] { return ended.has_value(); }));
    })));
}

// A save makes the new file last: after the rename that gives it its name,
// the folder is synced, so that a crash cannot bring the old file or none
// back under the name. That sync failing is no failure of the save: the new
// file has its name and holds the picture, and nothing is told.
TEST_F(PictureWriteFaultsTest, TheFolderIsSyncedOnceTheSavedFileHasItsName) {
    if (!Shim::Loaded()) GTEST_SKIP() << "the fault shim is not loaded";
    const SaveAsDialog::ScopedRunner cancelled([](const SaveAsDialog&) { return FolderItem(); });
    const auto save = [this](const std::function<void()>& armed) {
        Reset();
        WritePictures();
        const PictureViewerStatusRef tab = TurnedTab(Pics() + "/a.png");
        armed();
        std::optional<FolderItem> ended;
        ASSERT_TRUE(PictureViewerMng::SavePicture(tab, true, [&](const FolderItem& written) { ended = written; }));
        ASSERT_TRUE(test::WaitUntil([&] { return ended.has_value(); }));
        Finish();
        Shim::Disarm();
    };
    long calls = 0;
    save([&] { Shim::CountOnly({Pics()}); });
    calls = Shim::Calls();
    save([&] { Shim::Arm({Pics()}, calls, 5 /* EIO */); });
    EXPECT_EQ(Shim::FirstFailed(), QStringLiteral("fsync ") + QFile::decodeName(Pics())) << "the last call of the save";
    QImage saved(QFile::decodeName(Pics() + "/a.png"));
    EXPECT_EQ(saved.size(), QSize(300, 400)) << "turned, under its name";
    EXPECT_FALSE(Told());
}

TEST_F(PictureWriteFaultsTest, SaveAsUnderANewNameAndOverAnotherPicture) {
    for (const char* to : {"/a turned.png", "/b.jpg"}) {
        const SaveAsDialog::ScopedRunner chosen(
            [this, to](const SaveAsDialog&) { return FolderItem::FromNativeBytes(Pics() + to); });
        Operation op = Picturing(QStringLiteral("Save As ") + QString::fromUtf8(to + 1), [this] {
            PictureViewerMng::SavePictureAs(TurnedTab(Pics() + "/a.png"));
        });
        // The picture written under the new name is its own unit.
        op.unit = nullptr;
        ExpectKept(RunFaultLoop(op));
    }
}

TEST_F(PictureWriteFaultsTest, ConversionInPlace) {
    ExpectKept(RunFaultLoop(Picturing(
        QStringLiteral("conversion to TIFF"),
        [this] {
            const ViewerInterfaceRef viewer = PicturesWindow();
            commands_test::OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("TIFF"));
            Finish();
            viewer->Close();
        })));
}

TEST_F(PictureWriteFaultsTest, BatchEditWrittenOverTheFiles) {
    ExpectKept(RunFaultLoop(Picturing(
        QStringLiteral("batch Turn Right, Overwrite"),
        [this] {
            const ViewerInterfaceRef viewer = PicturesWindow();
            commands_test::OFI::ViewerOFI_PostPicEditTask(viewer, std::make_shared<TPicEditTurn>(nullptr, true), false);
            Finish();
            viewer->Close();
        },
        {MessageButton::Alternate})));
}

} // namespace
} // namespace kavio::faults
