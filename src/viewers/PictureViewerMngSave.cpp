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

// Where the tab's file is, or was last seen when it is gone.
FolderItem PlaceOf(const KavioFile& file) {
    const FolderItem item = file.GetFolderItem();
    return item.IsNull() ? file.LastKnownItem() : item;
}

// The folder the save dialog opens in: the file's own, or the nearest
// folder above it that is still there.
FolderItem DialogFolderFor(const FolderItem& file) {
    FolderItem folder = file.Parent();
    while (!folder.IsNull() && !folder.Exists()) folder = folder.Parent();
    return folder;
}

} // namespace

bool SavePicture(const PictureViewerStatusRef& status, bool fallBackToSaveAs, SaveEnded ended) {
    if (!status || !status->File) return false;
    // A move this program made and has not been followed yet.
    FollowItemMovesNow();
    const EditablePictureRef img = SavableImgOf(status);
    if (!img) return false;
    // Gone from its place and not followed (another program moved it, or it
    // went to the trash): where to save is asked.
    if (!status->File->Exists()) return fallBackToSaveAs && SavePictureAs(status, std::move(ended));
    const std::weak_ptr<PictureViewerStatus> tab = status;
    const FolderItem target = status->File->GetFolderItem();
    // Written elsewhere (the save asked for another place): that file is
    // the tab's from now on.
    auto saved = [tab, target](const FolderItem& written) {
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
    const FolderItem written = img->SaveNow([&](const Picture& picture) {
        return KavioImgSaveMng::SavePictureAs(picture, DialogFolderFor(file), file.NameBytes(), img->SourceFor(file));
    });
    if (written.IsNull()) return false;
    status->File = KavioFile::New(written);
    FolderViewerMng::FileWritten(written);
    if (ended) ended(written);
    return true;
}

} // namespace kavio::PictureViewerMng
