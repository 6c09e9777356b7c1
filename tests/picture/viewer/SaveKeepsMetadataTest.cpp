// The metadata of a photo open in a picture window (EXIF with the date
// taken, XMP, IPTC, the colour profile) is read with the picture and kept:
// every save of its edits carries it, also when the photo is trashed, moved
// or converted away by another program, or replaced by one, the moment its
// picture is read, and Save has to ask (then Overwrite writes the photo's
// metadata, not the other program's file's).
#include "ViewerFixture.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "platform/files/FileAction.h"
#include "platform/imaging/ImageFile.h"
#include "platform/imaging/ImageMetadata.h"
#include "runtime/SaveAsDialog.h"
#include "support/CameraPhoto.h"
#include "support/ScopedLanguage.h"
#include "tasks/AppQuitLocker.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <cstdio>
#include <optional>

namespace kavio::viewer_test {
namespace {

class SaveKeepsMetadataTest : public ViewerFixture {
protected:
    void TearDown() override {
        ASSERT_TRUE(test::WaitUntil([] { return AppQuitLocker::Count() == 0; })) << "a save still runs";
        ViewerFixture::TearDown();
    }

    test::ScopedLanguage japanese_;
    std::shared_ptr<ScriptedPrompter> prompter_ = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter prompterScope_{prompter_};
    QString answer_; // the file the save dialog chooses
    SaveAsDialog::ScopedRunner dialog_{[this](const SaveAsDialog&) { return FolderItem(answer_); }};
};

// Other programs' doings to the photo while it is open.
void MovedAway(const QString& path) { ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".moved"))); }
void ConvertedAway(const QString& path) {
    ASSERT_TRUE(test::Filled(48, 32, Qt::gray).save(path.chopped(4) + QStringLiteral(".png"), "PNG"));
    ASSERT_TRUE(QFile::remove(path));
}
void ReplacedByAPlainJpeg(const QString& path) {
    const QString fresh = path + QStringLiteral(".new");
    ASSERT_TRUE(test::Filled(48, 32, Qt::gray).save(fresh, "JPEG"));
    ASSERT_EQ(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
}
void Trashed(const QString& path) { ASSERT_EQ(FileAction::MoveFilesToTrash({FolderItem(path)}), 0); }

TEST_F(SaveKeepsMetadataTest, EverySaveCarriesThePhotosMetadataThoughItsFileIsGoneOrReplaced) {
    struct Case {
        const char* label;
        void (*change)(const QString& path);
        bool overwrite; // the file is there: Save asks, and Overwrite is answered
    } cases[] = {
        {"moved to the trash", Trashed, false},
        {"moved by another program", MovedAway, false},
        {"converted away", ConvertedAway, false},
        {"replaced by another program, then overwritten", ReplacedByAPlainJpeg, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = dir.filePath(QStringLiteral("photo.jpg"));
        test::WriteCameraPhoto(path, 6);
        const VifRef vif = PictureViewerInterface::New(KavioFile::New(FolderItem(path)));
        UntilRead(vif);
        const PictureViewerStatusRef tab =
            std::dynamic_pointer_cast<PictureViewerStatus>(vif->Status()->StatusTable()->GetAt(0)->CrStatus());
        const EditablePictureRef img = tab->GetImg();
        // The other program acts the moment the picture is read: what the
        // file held was read with the picture, and is kept.
        c.change(path);
        const auto kept = img->SourceFor(FolderItem()).kept;
        ASSERT_TRUE(kept);
        ASSERT_TRUE(imaging::KeptMetadataRead(*kept));

        const QImage edited = img->Picture(false)->Image().mirrored(true, false);
        img->Stack(nullptr);
        img->ChangePicture(PictureObject::FromImage(edited), nullptr);
        answer_ = c.overwrite ? QString() : dir.filePath(QStringLiteral("saved.jpg"));
        if (c.overwrite) prompter_->AnswerMessage(MessageButton::Alternate);
        std::optional<FolderItem> written;
        ASSERT_TRUE(PictureViewerMng::SavePicture(tab, true, [&](const FolderItem& w) { written = w; }));
        ASSERT_TRUE(test::WaitUntil([&] { return written.has_value(); }));
        ASSERT_FALSE(written->IsNull());
        EXPECT_EQ(written->NativePath(), c.overwrite ? path : answer_);
        EXPECT_EQ(test::MetadataFaults(written->NativePath(), test::kPhotoUpright, test::kHoldsAll),
                  std::vector<std::string>{});
        vif->Close(false);
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) QFile::remove(dir.filePath(name));
    }
}

} // namespace
} // namespace kavio::viewer_test
