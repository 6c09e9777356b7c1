#include "picture/edit/KavioImgSaveMng.h"
#include "viewers/PictureViewerMng.h"

namespace kavio::PictureViewerMng {

namespace {

// The tab's editable picture when it may be saved now: not locked by an
// edit and holding a picture.
EditablePictureRef SavableImgOf(const PictureViewerStatusRef& status) {
    const EditablePictureRef img = status->GetImg();
    if (!img || img->IsLocked() || !img->Picture(false)) return nullptr;
    return img;
}

} // namespace

bool SavePicture(const PictureViewerStatusRef& status, bool fallBackToSaveAs, SaveEnded ended) {
    if (!status || !status->File) return false;
    const EditablePictureRef img = SavableImgOf(status);
    if (!img) return false;
    const std::weak_ptr<PictureViewerStatus> tab = status;
    const FolderItem target = status->File->GetFolderItem();
    // Written elsewhere (the save asked for another place): that file is
    // the tab's from now on.
    auto saved = [tab, target](const FolderItem& written) {
        const PictureViewerStatusRef me = tab.lock();
        if (me && written != target) me->File = KavioFile::New(written);
    };
    if (!img->SaveToFile(target, false, std::move(saved), ended).IsNull()) return true;
    return fallBackToSaveAs && SavePictureAs(status, std::move(ended));
}

bool SavePictureAs(const PictureViewerStatusRef& status, SaveEnded ended) {
    if (!status || !status->File || !status->File->Exists()) return false;
    const EditablePictureRef img = SavableImgOf(status);
    if (!img) return false;
    const FolderItem file = status->File->GetFolderItem();
    const FolderItem written =
        KavioImgSaveMng::SavePictureAs(img->Picture(false), file.Parent(), file.Name(), {file, img->Reading()});
    if (written.IsNull()) return false;
    status->File = KavioFile::New(written);
    if (ended) ended(written);
    return true;
}

} // namespace kavio::PictureViewerMng
