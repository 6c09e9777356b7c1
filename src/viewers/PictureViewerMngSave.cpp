#include "core/errors/ModMessage.h"
#include "messages/MC.h"
#include "picture/edit/KavioImgSaveMng.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/PictureViewerSaveFailed.h"

namespace kavio::PictureViewerMng {

namespace {

// The tab's editable picture when it may be saved now: not locked by an
// edit and holding a picture.
EditablePictureRef SavableImgOf(const PictureViewerStatusRef& status) {
    const EditablePictureRef img = status->GetImg();
    if (!img || img->IsLocked() || !img->Picture(false)) return nullptr;
    return img;
}

// Where the tab's file is, or was last seen when it is gone, asking the
// disk nothing: the save dialog opens in its folder (or, that one gone, the
// nearest folder above it that is there, as the chooser finds on its worker).
FolderItem PlaceOf(const KavioFile& file) {
    const FolderItem item = file.LastKnownTrueItem();
    return item.IsNull() ? file.LastKnownItem() : item;
}

enum class PagesAnswer { SaveAs, Overwrite, Cancel };

// The file holds more pages than the picture (a multi-page TIFF): a save
// over it keeps the first only. Save As is the default: it loses nothing.
PagesAnswer AskPagesLost(const FolderItem& file, int pages) {
    switch (ModMessage::Msg_ShowMessage_3_Button(
        MC::FillMsg(MC::Msg_SaveImg_PagesLost_q(), file.DisplayName(), QString::number(pages)),
        MC::Msg_SaveImg_PagesLostDet(), MC::SaveAs_r(), MC::Cancel(), MC::OverWrite(), 2)) {
    case MessageButton::Action: return PagesAnswer::SaveAs;
    case MessageButton::Alternate: return PagesAnswer::Overwrite;
    case MessageButton::Cancel:
    case MessageButton::None: break;
    }
    return PagesAnswer::Cancel;
}

} // namespace

bool SavePicture(const PictureViewerStatusRef& status, bool fallBackToSaveAs, SaveEnded ended) {
    if (!status || !status->File) return false;
    // A move this program made and has not been followed yet.
    FollowItemMovesNow();
    const EditablePictureRef img = SavableImgOf(status);
    if (!img) return false;
    // Gone from its place as last seen (another program moved it, or it
    // went to the trash): where to save is asked. One gone since is found
    // by the save's worker (SaveEnd::Failure::Gone), which asks the disk.
    if (!status->File->LastKnownExists()) return fallBackToSaveAs && SavePictureAs(status, std::move(ended));
    const std::weak_ptr<PictureViewerStatus> tab = status;
    const FolderItem target = status->File->LastKnownTrueItem();
    // The other pages of the file would be lost: asked first.
    if (const int pages = img->PagesOnDisk(); pages > 1) {
        switch (AskPagesLost(target, pages)) {
        case PagesAnswer::SaveAs: return SavePictureAs(status, std::move(ended));
        case PagesAnswer::Cancel: return false;
        case PagesAnswer::Overwrite: break;
        }
    }
    // Written elsewhere (the save asked for another place): that file is
    // the tab's from now on. Either file holds one page now.
    auto saved = [tab, target, weakImg = std::weak_ptr<EditablePicture>(img)](const FolderItem& written) {
        if (const EditablePictureRef edited = weakImg.lock()) edited->NoteSavedOnePage();
        const PictureViewerStatusRef me = tab.lock();
        if (me && written != target) me->File = KavioFile::New(written);
        FolderViewerMng::FileWritten(written);
    };
    // Nothing written for a reason to tell: the user hears it and chooses.
    auto failed = [tab, fallBackToSaveAs, ended](const SaveEnd& end) {
        return LeadOnAfterFailedSave(tab, fallBackToSaveAs, end, ended);
    };
    if (!img->SaveToFile(target, false, std::move(saved), ended, std::move(failed)).IsNull()) return true;
    return fallBackToSaveAs && SavePictureAs(status, std::move(ended));
}

bool SavePictureAs(const PictureViewerStatusRef& status, SaveEnded ended) {
    if (!status || !status->File) return false;
    FollowItemMovesNow();
    const EditablePictureRef img = SavableImgOf(status);
    if (!img) return false;
    const FolderItem file = PlaceOf(*status->File);
    FileStat facts; // of the file written, as its worker saw them
    const FolderItem written = img->SaveNow([&](const Picture& picture, FileStat* writtenFacts) {
        const FolderItem to =
            KavioImgSaveMng::SavePictureAs(picture, file.Parent(), file.NameBytes(), img->SourceFor(file), writtenFacts);
        facts = *writtenFacts;
        return to;
    });
    if (written.IsNull()) return false;
    img->NoteSavedOnePage();
    status->File = KavioFile::New(written, facts);
    FolderViewerMng::FileWritten(written);
    if (ended) ended(written);
    return true;
}

} // namespace kavio::PictureViewerMng
