// The open command and the first selected picture (OpenFirstPicture).
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"

#include "core/errors/ModMessage.h"
#include "core/threads/PictureFromWorker.h"
#include "messages/MC.h"
#include "model/KavioFolderMng.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/imaging/ImageFile.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/KavioViewersMng.h"

#include <QtCore/QStringList>
#include <vector>

namespace kavio::ViewerOptionalFuncsInterface {

namespace {

constexpr int kAskFromCount = 10; // 9 items open without a question

// One call of the open command.
struct OpenRun {
    OpenRun(ViewerInterface& v, KavioFolderRef f) : viewer(v), folder(std::move(f)) {}
    ViewerInterface& viewer;
    KavioFolderRef folder; // current when the command started
    bool useSingleView = false;
    bool newTab = false;
    QList<FolderItem> others;
    QStringList missing;
};

ViewerStatusRef CurrentStatus(ViewerInterface& viewer) { return viewer.Status()->GetStatus(); }

// The picture's own number in the folder the command started in; the
// focused item's when the picture is not there (0 when neither).
int PictureNum(const OpenRun& run, const KavioFileRef& file) {
    const int num = run.folder->GetItemNum(file);
    return num > 0 ? num : run.folder->GetFocusedNum();
}

// The name the user saw: a deleted item without bookmark has no display
// name any more, but its last known item still has its name.
QString MissingName(const KavioFile& file) {
    const QString shown = file.DisplayName();
    return shown.isEmpty() ? file.LastKnownItem().Name() : shown;
}

void OpenPictureHere(OpenRun& run, const KavioFileRef& file) {
    const int num = PictureNum(run, file);
    const ViewerStatusRef status = CurrentStatus(run.viewer);
    status->SingleView = true;
    status->FirstIndex = num - 1;
    run.folder->SetSelect(num, true);
    run.viewer.Redraw();
    run.newTab = true;
}

void OpenPictureInNewTab(OpenRun& run, const KavioFileRef& file) {
    const int num = PictureNum(run, file);
    run.viewer.OpenTab(KavioFolderMng::NewKavioFolderForWindow(run.folder->GetFolderItem()));
    const ViewerStatusRef status = CurrentStatus(run.viewer);
    status->SingleView = true;
    status->FirstIndex = num - 1;
    run.viewer.Redraw();
}

void OpenFolder(OpenRun& run, const FolderItem& item) {
    const KavioFolderRef folder = KavioFolderMng::NewKavioFolderForWindow(item);
    if (run.newTab) {
        run.viewer.OpenTab(folder);
    } else {
        // Open answers false when it opened a new window instead: the next
        // folder tries this tab again.
        run.newTab = run.viewer.Open(folder);
    }
}

void OpenItem(OpenRun& run, const KavioFileRef& file) {
    // Routed by what the window knows of the item (its name, its kind as
    // listed): its disk is asked on the workers, and an item gone since is
    // told by the open of the others.
    const FolderItem item = file->LastKnownTrueItem();
    const bool isPicture = BasicFileInfo::FInfo_IsImageFile(item);
    if (!file->LastKnownExists()) {
        run.missing << MissingName(*file);
        return;
    }
    const ItemPermissions::Facts kind = file->LastKnownPermissions();
    FileStat listed;
    listed.exists = kind.known;
    listed.isFolder = kind.folder;
    const bool viewable = FolderViewerMng::ViewerMng_IsFolderCanOpenViewer(item, listed);
    if (!isPicture && !viewable) {
        run.others << item;
        return;
    }
    if (isPicture && !viewable && (!run.useSingleView || CurrentStatus(run.viewer)->SingleView)) {
        run.others << item;
        return;
    }
    // A picture the single view cannot show (a named pipe, a type without a
    // decoder here, a damaged file) goes where the user is told why.
    if (isPicture && !viewable && !imaging::CheckShowable(item).showable) {
        run.others << item;
        return;
    }
    if (isPicture) {
        if (run.newTab) OpenPictureInNewTab(run, file);
        else OpenPictureHere(run, file);
    } else {
        OpenFolder(run, item);
    }
}

bool AskForMany(int count) {
    return ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_FileAction_OpenItemsWarn(), QString::number(count)),
                                       MC::Msg_FileAction_OpenItemsWarnDet(), MC::OK(), MC::Cancel(), 2);
}

void ReportMissing(const QStringList& missing) {
    const bool named = !missing.first().isEmpty();
    QString explanation;
    if (missing.size() == 1) {
        explanation = named ? MC::FillMsg(MC::Msg_FileAction_FileNotFoundDet(), missing.first())
                            : MC::Msg_NotFoundThisItemUnExpected();
    } else {
        explanation = named ? MC::Msg_FileAction_FilesNotFoundDet() : MC::Msg_NotFoundItemsUnExpected();
    }
    ModMessage::Msg_ShowMessage(MC::Msg_FileNotFound(), explanation, MC::OK(), QString(), 3);
}

void PrOpen(ViewerInterface& viewer, bool inNewTabs) {
    OpenRun run(viewer, viewer.Folder());
    const KFListRef selection = viewer.Selection();
    const int count = selection->Count();
    run.useSingleView = FolderViewerMng::ShouldUseSingleViewOnOpen();
    if (count >= kAskFromCount && !AskForMany(count)) return;
    run.newTab = inNewTabs ||
                 viewer.Keys()->OptionDown() != FolderViewerMng::ViewerMng_ShouldOpenInNewWindow();
    for (int i = 0; i < count; ++i) OpenItem(run, selection->GetFileAtIndex(i));
    // The items that are gone are named once the others are handed over.
    if (!run.others.isEmpty()) {
        KavioViewersMng::OpenFolderItems(run.others, [missing = run.missing](int64_t) {
            if (!missing.isEmpty()) ReportMissing(missing);
        });
    } else if (!run.missing.isEmpty()) {
        ReportMissing(run.missing);
    }
}

} // namespace

void ViewerOFI_Open(const ViewerInterfaceRef& viewer, bool inNewTabs) {
    if (!viewer) return;
    try {
        PrOpen(*viewer, inNewTabs);
    } catch (const std::exception&) {
        // What opened before the error stays open; the user learns that the
        // rest did not.
        ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_Fail(), MC::Act_OpenFile()), QString(), MC::OK(),
                                    QString(), 3);
    }
}

namespace {

std::vector<KavioFileRef> SelectedFiles(ViewerInterface& viewer) {
    std::vector<KavioFileRef> files;
    const KFListRef selection = viewer.Selection();
    for (int i = 0; selection && i < selection->Count(); ++i) files.push_back(selection->GetFileAtIndex(i));
    return files;
}

Picture FirstPictureOf(const std::vector<KavioFileRef>& files) {
    for (const KavioFileRef& file : files) {
        if (!file || !file->Exists()) continue;
        const FolderItem item = file->TrueFolderItem();
        if (!BasicFileInfo::FInfo_IsImageFile(item)) continue;
        if (Picture picture = OSLib::OpenAsPictureByCoreGraphics(item)) return picture;
    }
    return nullptr;
}

} // namespace

Picture OpenFirstPicture(const ViewerInterfaceRef& viewer) {
    return viewer ? FirstPictureOf(SelectedFiles(*viewer)) : nullptr;
}

PictureLaterRef OpenFirstPictureLater(const ViewerInterfaceRef& viewer) {
    if (!viewer) return PictureLater::Now(nullptr);
    // A picture too large to be made: the dialog shows without one.
    return PictureFromWorker(QStringLiteral("ViewerOptionalFuncsInterface.OpenFirstPictureLater"),
                             [files = SelectedFiles(*viewer)] { return FirstPictureOf(files); });
}

} // namespace kavio::ViewerOptionalFuncsInterface
