// The open command and the first selected picture (OpenFirstPicture).
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"

#include "core/errors/ModMessage.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/threads/PictureFromWorker.h"
#include "messages/MC.h"
#include "model/KavioFolderMng.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/imaging/ImageFile.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/KavioViewersMng.h"

#include <QtCore/QStringList>
#include <memory>
#include <vector>

namespace kavio::ViewerOptionalFuncsInterface {

namespace {

constexpr int kAskFromCount = 10; // 9 items open without a question

// Single-view checks whose worker has not answered (main thread).
int gOpensUnderWay = 0;

// One call of the open command. It walks the selection on the main thread
// from what the window knows of each item; the one look it needs of a disk
// (whether the single view can show a picture) is asked of a worker, and the
// walk goes on when the answer comes.
struct OpenRun {
    ViewerInterface* viewer = nullptr;      // the window, while a step runs
    std::weak_ptr<ViewerInterface> window;  // the window, while a look runs
    KavioFolderRef folder;                  // current when the command started
    std::vector<KavioFileRef> files;        // the selection when it started
    size_t next = 0;                        // the next of them to open
    bool useSingleView = false;
    bool newTab = false;
    QList<FolderItem> others;
    QStringList missing;
};
using OpenRunRef = std::shared_ptr<OpenRun>;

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
    const QString shown = file.LastKnownDisplayName();
    return shown.isEmpty() ? file.LastKnownItem().Name() : shown;
}

void OpenPictureHere(OpenRun& run, const KavioFileRef& file) {
    const int num = PictureNum(run, file);
    const ViewerStatusRef status = CurrentStatus(*run.viewer);
    status->SingleView = true;
    status->FirstIndex = num - 1;
    run.folder->SetSelect(num, true);
    run.viewer->Redraw();
    run.newTab = true;
}

void OpenPictureInNewTab(OpenRun& run, const KavioFileRef& file) {
    const int num = PictureNum(run, file);
    run.viewer->OpenTab(KavioFolderMng::NewKavioFolderForWindow(run.folder->LastKnownFolderItem()));
    const ViewerStatusRef status = CurrentStatus(*run.viewer);
    status->SingleView = true;
    status->FirstIndex = num - 1;
    run.viewer->Redraw();
}

void OpenPicture(OpenRun& run, const KavioFileRef& file) {
    if (run.newTab) OpenPictureInNewTab(run, file);
    else OpenPictureHere(run, file);
}

void OpenFolder(OpenRun& run, const FolderItem& item) {
    const KavioFolderRef folder = KavioFolderMng::NewKavioFolderForWindow(item);
    if (run.newTab) {
        run.viewer->OpenTab(folder);
    } else {
        // Open answers false when it opened a new window instead: the next
        // folder tries this tab again.
        run.newTab = run.viewer->Open(folder);
    }
}

enum class Step { Done, AskShowable };

Step OpenItem(OpenRun& run, const KavioFileRef& file) {
    // Routed by what the window knows of the item (its name, its kind as
    // listed): its disk is asked on the workers, and an item gone since is
    // told by the open of the others.
    const FolderItem item = file->LastKnownTrueItem();
    const bool isPicture = BasicFileInfo::FInfo_IsImageFile(item);
    if (!file->LastKnownExists()) {
        run.missing << MissingName(*file);
        return Step::Done;
    }
    const ItemPermissions::Facts kind = file->LastKnownPermissions();
    FileStat listed;
    listed.exists = kind.known;
    listed.isFolder = kind.folder;
    const bool viewable = FolderViewerMng::ViewerMng_IsFolderCanOpenViewer(item, listed);
    if (!isPicture && !viewable) {
        run.others << item;
        return Step::Done;
    }
    if (isPicture && !viewable && (!run.useSingleView || CurrentStatus(*run.viewer)->SingleView)) {
        run.others << item;
        return Step::Done;
    }
    // A picture for the single view: whether it can show it is asked first.
    if (isPicture && !viewable) return Step::AskShowable;
    OpenFolder(run, item);
    return Step::Done;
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

void TellOpenFailed() {
    // What opened before the error stays open; the user learns that the
    // rest did not.
    ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_Fail(), MC::Act_OpenFile()), QString(), MC::OK(), QString(), 3);
}

void Finish(const OpenRun& run) {
    // The items that are gone are named once the others are handed over.
    if (!run.others.isEmpty()) {
        KavioViewersMng::OpenFolderItems(run.others, [missing = run.missing](int64_t) {
            if (!missing.isEmpty()) ReportMissing(missing);
        });
    } else if (!run.missing.isEmpty()) {
        ReportMissing(run.missing);
    }
}

void AskShowable(const OpenRunRef& run, const KavioFileRef& file);

// Walks the selection on from `run.next`, until its end or a look at a disk.
void Walk(const OpenRunRef& run, const ViewerInterfaceRef& viewer) {
    run->viewer = viewer.get();
    while (run->next < run->files.size()) {
        const KavioFileRef& file = run->files[run->next++];
        if (OpenItem(*run, file) == Step::AskShowable) {
            run->viewer = nullptr;
            AskShowable(run, file);
            return;
        }
    }
    run->viewer = nullptr;
    Finish(*run);
}

// A picture the single view cannot show (a named pipe, a type without a
// decoder here, a damaged file) goes where the user is told why. The reader's
// check runs on a worker of its own, never joined: a disk that does not
// answer holds it alone. The answer for a window closed, or showing another
// folder, meanwhile is dropped with the rest of the walk.
void AskShowable(const OpenRunRef& run, const KavioFileRef& file) {
    const ViewerInterfaceRef viewer = run->window.lock();
    const KavioFolderRef shown = viewer ? viewer->Folder() : nullptr;
    ++gOpensUnderWay;
    // What the worker holds goes back whole to the main thread, where the
    // folders and files it holds are let go.
    StartDetachedBackgroundThread("kavio-open-pic", [run, file, shown, item = file->LastKnownTrueItem()]() mutable {
        bool showable = false;
        try {
            showable = imaging::CheckShowable(item).showable;
        } catch (const std::exception&) {
            // Not shown here: the dispatcher tells why.
        }
        MainThreadCallbackExecutor::Post([run = std::move(run), file = std::move(file), shown = std::move(shown),
                                          item = std::move(item), showable] {
            --gOpensUnderWay;
            const ViewerInterfaceRef viewer = run->window.lock();
            if (!viewer || viewer->IsClosed() || viewer->Folder() != shown) return;
            try {
                run->viewer = viewer.get();
                if (showable) OpenPicture(*run, file);
                else run->others << item;
                Walk(run, viewer);
            } catch (const std::exception&) {
                run->viewer = nullptr;
                TellOpenFailed();
            }
        });
    });
}

void PrOpen(const ViewerInterfaceRef& viewer, bool inNewTabs) {
    const auto run = std::make_shared<OpenRun>();
    run->window = viewer;
    run->folder = viewer->Folder();
    const KFListRef selection = viewer->Selection();
    const int count = selection->Count();
    run->useSingleView = FolderViewerMng::ShouldUseSingleViewOnOpen();
    if (count >= kAskFromCount && !AskForMany(count)) return;
    run->newTab = inNewTabs ||
                  viewer->Keys()->OptionDown() != FolderViewerMng::ViewerMng_ShouldOpenInNewWindow();
    for (int i = 0; i < count; ++i) run->files.push_back(selection->GetFileAtIndex(i));
    Walk(run, viewer);
}

} // namespace

void ViewerOFI_Open(const ViewerInterfaceRef& viewer, bool inNewTabs) {
    if (!viewer) return;
    try {
        PrOpen(viewer, inNewTabs);
    } catch (const std::exception&) {
        TellOpenFailed();
    }
}

int OpensUnderWay() { return gOpensUnderWay; }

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
