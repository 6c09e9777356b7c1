// File commands on the selection: trash, duplicate, label, reveal, the
// source item, pick-up lists and favourites, custom icons.
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"

#include "core/errors/ErrMng.h"
#include "core/errors/ModMessage.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/threads/WaitForWorker.h"
#include "core/prefs/SpFolders.h"
#include "folderview/commands/ofi/ViewerOFIHooks.h"
#include "messages/MC.h"
#include "model/ModelBackground.h"
#include "model/kinds/KavioComputerFolder.h"
#include "model/kinds/KavioDesktopFolder.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "model/kinds/KavioTrashFolder.h"
#include "model/kinds/KavioTrashPlaces.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/FileAction.h"
#include "platform/files/NSWorkSpace.h"
#include "platform/files/Refusals.h"
#include "platform/files/VolumeMng.h"
#include "tasks/AppQuitLocker.h"
#include "viewers/FolderViewerMng.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <algorithm>
#include <atomic>

namespace kavio::ViewerOptionalFuncsInterface {

namespace {

const QString kViewerOFIFilesSender = QStringLiteral("ViewerOFI");
constexpr int64_t kMaxDuplicateItems = 10000; // 9,999 items still copy

bool IsSpecialFolderObject(const KavioFile& file) {
    return dynamic_cast<const KavioTrashFolder*>(&file) || dynamic_cast<const KavioDesktopFolder*>(&file) ||
           dynamic_cast<const KavioComputerFolder*>(&file);
}

// The root folder and the mount points of volumes have no folder to hold
// them as far as the trash is concerned.
bool IsVolumeRoot(const FolderItem& item, const QList<FolderItem>& volumes) {
    return item.Parent().IsNull() || volumes.contains(item);
}

// Each item that stayed, with why it did.
void ReportNotTrashed(const QList<FileAction::TrashFailure>& stayed) {
    QList<std::pair<FolderItem, QString>> lines;
    for (const FileAction::TrashFailure& failure : stayed)
        lines.append({failure.item, FileAction::TrashFailureReason(failure)});
    Refusals::Tell(MC::Act_MoveToTrash(), lines);
}

// "photo.jpg" -> "photoのコピー.jpg", "Trip" -> "Tripのコピー". The words
// around the name are text; the name keeps its own bytes.
QByteArray CopyName(const QByteArray& name) {
    const QByteArray extension = BasicFileInfo::FInfo_GetNameExtension(name);
    const QString marker = QStringLiteral("\x01");
    const QStringList around = MC::FillMsg(MC::CopyOf(), marker).split(marker);
    QByteArray copy;
    for (qsizetype i = 0; i < around.size(); ++i) {
        if (i > 0) copy += BasicFileInfo::FInfo_GetNameBody(name);
        copy += QFile::encodeName(around[i]);
    }
    return extension.isEmpty() ? copy : copy + '.' + extension;
}

bool TooManyToDuplicate(const QList<FolderItem>& items) {
    int64_t total = 0;
    for (const FolderItem& item : items) {
        total += BasicFileInfo::FInfo_CountFile(item, kMaxDuplicateItems);
        if (total >= kMaxDuplicateItems) return true;
    }
    return false;
}

// Copies the item beside itself under a free copy name, never over an item
// another program put there meanwhile. A failed copy leaves nothing of its
// own behind and touches nothing else; its line for the log is added to
// `failed`.
void DuplicateOne(const FolderItem& item, QStringList* failed) {
    const FolderItem parent = item.Parent();
    if (parent.IsNull()) return;
    const QByteArray copyName = CopyName(item.NameBytes());
    int error = 0;
    const FolderItem copy = FileAction::CopyUnderFreeName(
        item, parent, [&] { return FileAction::FindNameBytes(parent, copyName, QByteArray()); }, &error);
    if (copy.IsNull()) failed->append(QStringLiteral("ERR@Duplicate,ErrCode=%1,%2").arg(error).arg(item.NativePath()));
}

// Duplicate commands whose worker has not answered (main thread).
int gDuplicatesUnderWay = 0;

// The count, the free names and the copies, on the worker; the refusal and
// the failures are told on the main thread. The copies appear at the
// folder's next listing.
void DuplicateOnWorker(const QList<KavioFileRef>& files, std::shared_ptr<AppQuitLocker> quitLock) {
    QStringList failed;
    bool tooMany = false;
    try {
        // An alias is resolved here, a pick-up entry led to its item: the
        // main thread only knew them as last seen.
        QList<FolderItem> items;
        for (const KavioFileRef& file : files)
            if (file->Exists()) items << file->GetFolderItem();
        tooMany = TooManyToDuplicate(items);
        if (!tooMany)
            for (const FolderItem& item : items) DuplicateOne(item, &failed);
    } catch (const std::exception& e) {
        failed << QStringLiteral("ERR@Duplicate,") + QString::fromLocal8Bit(e.what());
    }
    MainThreadCallbackExecutor::Post([tooMany, failed, quitLock = std::move(quitLock)] {
        --gDuplicatesUnderWay;
        for (const QString& line : failed) ErrMng::LogError(kViewerOFIFilesSender, line);
        if (tooMany)
            ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_Cannot(), MC::Duplicate()),
                                        MC::Msg_FileAction_TooManyFile(), MC::OK(), QString(), 3);
    });
}

// The item whose folder the source command opens: an alias's target, or
// the item itself (a pick-up entry's item is already its source).
FolderItem SourceItem(const FolderItem& item) { return item.IsAlias() ? item.ResolveAlias() : item; }

void SelectByName(const ViewerInterfaceRef& viewer, const QString& name) {
    const KavioFolderRef folder = viewer->Folder();
    const int count = folder->Count();
    for (int i = 1; i <= count; ++i) {
        const KavioFileRef file = folder->GetContentsAtNum(i);
        // As listed: the main thread asks the new window's disk nothing.
        if (!file || !file->LastKnownExists() || file->LastKnownTrueItem().Name() != name) continue;
        if (viewer->SelectAtNum(i, false, true)) viewer->Redraw();
        return;
    }
}

} // namespace

namespace {

// Trash commands whose worker has not answered (main thread).
int gTrashesUnderWay = 0;
// Label commands whose worker has not answered.
std::atomic<int> gLabelsUnderWay{0};

bool Trashable(const FolderItem& item, const QList<FolderItem>& volumes, const QList<FolderItem>& trashes) {
    // An item in the trash is there already.
    return !item.IsNull() && !IsVolumeRoot(item, volumes) && !KavioTrashPlaces::LiesInTrash(item, trashes);
}

// The move itself and the look at what stayed, on the worker; the report on
// the main thread.
void TrashOnWorker(const std::weak_ptr<ViewerInterface>& viewer, const QList<KavioFileRef>& files,
                   const QList<FolderItem>& volumes, const QList<FolderItem>& trashes,
                   std::shared_ptr<AppQuitLocker> quitLock) {
    QList<FolderItem> items;
    QList<FileAction::TrashFailure> failures;
    int code = FileAction::Done;
    try {
        // An alias is resolved here: the main thread only knew the alias.
        for (const KavioFileRef& file : files)
            if (const FolderItem item = file->GetFolderItem(); Trashable(item, volumes, trashes)) items << item;
        if (!items.isEmpty()) code = FileAction::MoveFilesToTrash(items, &failures);
    } catch (const std::exception&) {
        code = FileAction::Caught;
    }
    QList<FileAction::TrashFailure> stayed;
    if (code != FileAction::Done) {
        for (const FileAction::TrashFailure& failure : failures)
            if (failure.item.Exists()) stayed << failure;
        // An error caught on the way leaves the items after it unaccounted.
        if (code == FileAction::Caught) {
            for (const FolderItem& item : items) {
                const bool told = std::any_of(stayed.begin(), stayed.end(),
                                              [&item](const FileAction::TrashFailure& f) { return f.item == item; });
                if (!told && item.Exists()) stayed << FileAction::TrashFailure(item);
            }
        }
    }
    // The files whose items went, looked at here: the window stops showing
    // them at once, before its folder's next listing.
    QList<std::pair<KavioFileRef, FolderItem>> gone;
    for (const KavioFileRef& file : files)
        if (const FolderItem item = file->LastKnownTrueItem(); !item.IsNull() && !item.Exists()) gone.append({file, item});
    MainThreadCallbackExecutor::Post([viewer, gone, code, stayed, quitLock = std::move(quitLock)] {
        --gTrashesUnderWay;
        for (const auto& [file, item] : gone) file->UpdateFromLook(item, FileStat());
        if (const ViewerInterfaceRef shown = viewer.lock(); shown && !gone.isEmpty()) shown->Redraw();
        if (code != FileAction::Done)
            ErrMng::LogError(kViewerOFIFilesSender, QStringLiteral("ERR@TrashAll,ErrCode=%1").arg(code));
        if (!stayed.isEmpty()) ReportNotTrashed(stayed);
    });
}

} // namespace

bool ViewerOFI_TrashAll(const ViewerInterfaceRef& viewer) {
    if (!viewer) return false;
    const KFListRef selection = viewer->Selection();
    if (selection->Count() == 0) return false;
    // The mounts and trashes as the program's watch knows them.
    const QList<FolderItem> volumes = VolumeMng::Volumes();
    const QList<FolderItem> trashes = KavioTrashPlaces::Trashes();
    // The selection as last seen: a disk that does not answer holds the
    // worker, never the window.
    QList<KavioFileRef> files;
    for (const KavioFileRef& file : selection->GetFiles())
        if (file->LastKnownExists() && !IsSpecialFolderObject(*file) &&
            Trashable(file->LastKnownTrueItem(), volumes, trashes))
            files << file;
    if (files.isEmpty()) return false;
    ++gTrashesUnderWay;
    // The user's change holds the quit until it is done and answered.
    StartDetachedBackgroundThread("kavio-trash", [viewer = std::weak_ptr<ViewerInterface>(viewer), files, volumes,
                                                  trashes, quitLock = AppQuitLocker::Create()]() mutable {
        TrashOnWorker(viewer, files, volumes, trashes, std::move(quitLock));
    });
    return true;
}

int TrashesUnderWay() { return gTrashesUnderWay; }

bool ViewerOFI_Duplicate(const ViewerInterfaceRef& viewer) {
    if (!viewer || KavioTrashFolder::IsTrash(viewer->Folder().get())) return false;
    // The folder and the selection as last seen: a disk that does not answer
    // holds the worker, never the window.
    const KavioFolderRef folder = viewer->Folder();
    if (folder->LastKnownTrueItem().IsNull() || !folder->LastKnownExists()) return false;
    QList<KavioFileRef> files;
    for (const KavioFileRef& file : viewer->Selection()->GetFiles())
        if (file && file->LastKnownExists()) files << file;
    if (files.isEmpty()) return false;
    ++gDuplicatesUnderWay;
    // The user's change holds the quit until it is done and answered.
    StartDetachedBackgroundThread("kavio-duplicate", [files, quitLock = AppQuitLocker::Create()]() mutable {
        DuplicateOnWorker(files, std::move(quitLock));
    });
    return true;
}

int DuplicatesUnderWay() { return gDuplicatesUnderWay; }

void ViewerOFI_SetLabel(const ViewerInterfaceRef& viewer, int64_t labelNumber) {
    if (!viewer) return;
    const KFListRef selection = viewer->Selection();
    if (selection->Count() == 0) return;
    // The cells show the new label at once, from what the window knows; the
    // labels are written on a worker (a disk that does not answer holds it
    // alone), and an item that kept its own gets it back with why.
    struct Change {
        KavioFileRef file;
        FolderItem shown; // as the window last saw it
        int64_t was = 0;  // the label it drew
    };
    QList<Change> changes;
    for (const KavioFileRef& file : selection->GetFiles()) {
        if (!file->LastKnownExists()) continue;
        const FolderItem shown = file->LastKnownTrueItem();
        changes.append({file, shown, BasicFileInfo::FInfo_KnownFileLabel(shown)});
        BasicFileInfo::FInfo_ShowFileLabel(shown, labelNumber);
        // Only the drawn cell changes; the thumbnail stays (dropping it left
        // the file's icon in its place until the folder was entered again).
        if (const KavioFileViewRef view = file->FileView()) view->ReleaseImg();
    }
    if (changes.isEmpty()) return;
    viewer->Redraw(true);
    ++gLabelsUnderWay;
    // The user's change holds the quit until it is written and answered.
    StartDetachedBackgroundThread("kavio-label", [viewer = std::weak_ptr<ViewerInterface>(viewer), changes,
                                                  labelNumber, quitLock = AppQuitLocker::Create()]() mutable {
        QList<std::pair<FolderItem, QString>> refused;
        QList<Change> kept;
        for (const Change& change : changes) {
            // An alias is resolved here: the main thread only knew the alias.
            const FolderItem item = change.file->GetFolderItem();
            if (item.IsNull() || !item.Exists()) continue;
            // A label is no change of the file's contents: its dates stay.
            int error = 0;
            if (BasicFileInfo::FInfo_SetFileLabel(item, labelNumber, &error)) continue;
            const Refusals::ItemFacts facts = Refusals::FactsNow(item);
            refused.append(
                {item, Refusals::Why(item, error, ItemPermissions::SetAttributes(facts.item, PermissionBits::Current()))});
            kept.append(change);
        }
        MainThreadCallbackExecutor::Post([viewer, refused, kept, quitLock = std::move(quitLock)] {
            --gLabelsUnderWay;
            for (const Change& change : kept) {
                BasicFileInfo::FInfo_ShowFileLabel(change.shown, change.was);
                if (const KavioFileViewRef view = change.file->FileView()) view->ReleaseImg();
            }
            if (const ViewerInterfaceRef shown = viewer.lock(); shown && !kept.isEmpty()) shown->Redraw(true);
            // Once for the selection, each item that kept its label with why.
            Refusals::Tell(MC::Act_SetLabel(), refused);
        });
    });
}

int LabelsUnderWay() { return gLabelsUnderWay.load(); }

void ViewerOFI_ShowInFinder(const ViewerInterfaceRef& viewer) {
    if (!viewer) return;
    const KavioFolderRef folder = viewer->Folder();
    const std::vector<KavioFileRef> files = viewer->Selection()->GetFiles();
    // Where each item is (an alias resolved, a pick-up entry led to its
    // item), or the folder when nothing is selected, is read on a worker
    // while the windows go on answering; the file manager is asked here.
    struct Shown {
        FolderItem item; // nil: the folder itself
        FolderItem parent;
    };
    const std::optional<std::vector<Shown>> shown = WaitForWorker<std::vector<Shown>>("kavio-reveal", [folder, files] {
        std::vector<Shown> found;
        if (files.empty()) {
            const FolderItem parent = folder->GetFolderItem().Parent();
            if (folder->Exists() && !parent.IsNull()) found.push_back({FolderItem(), parent});
            return found;
        }
        for (const KavioFileRef& file : files) {
            if (!file->Exists()) continue;
            const FolderItem item = file->GetFolderItem();
            if (!item.Parent().IsNull()) found.push_back({item, item.Parent()});
        }
        return found;
    });
    if (!shown) return;
    const CocoaLibMod::NSWorkSpace& workspace = CocoaLibMod::NSWorkSpace::sharedWorkspace();
    for (const Shown& one : *shown) workspace.selectFileInFileViewerRootedAtPath(one.item, one.parent);
}

void ViewerOFI_ShowRoot(const ViewerInterfaceRef& viewer) {
    if (!viewer) return;
    const KFListRef selection = viewer->Selection();
    if (selection->Count() == 0) return;
    const bool inPickup = dynamic_cast<KavioPickUpFolder*>(viewer->Folder().get()) != nullptr;
    // The first item that has a source, and that source, are found on a
    // worker (where an item is and where a link leads ask its disk) while
    // the windows go on answering.
    const std::optional<FolderItem> found =
        WaitForWorker<FolderItem>("kavio-source", [files = selection->GetFiles(), inPickup] {
            for (const KavioFileRef& file : files) {
                if (!file->Exists()) continue;
                const FolderItem item = file->GetFolderItem();
                if (!inPickup && !item.IsAlias()) continue;
                const FolderItem source = SourceItem(item);
                if (!source.IsNull() && !source.Parent().IsNull()) return source;
            }
            return FolderItem();
        });
    if (!found || found->IsNull()) return;
    const FolderItem source = *found;
    // One window, for the first item that has a source.
    const auto opened =
        std::dynamic_pointer_cast<ViewerInterface>(FolderViewerMng::OpenNewFolderViewer(source.Parent()));
    if (!opened) return;
    // Once the new window's folder is listed (on a worker).
    const std::weak_ptr<ViewerInterface> shown = opened;
    const KavioFolderRef folder = opened->Folder();
    folder->WhenListed([shown, listed = std::weak_ptr<KavioFolder>(folder), name = source.Name()] {
        const auto viewer = shown.lock();
        if (viewer && viewer->Folder() == listed.lock()) SelectByName(viewer, name);
    });
}

bool ViewerOFI_DelFromPickup(const ViewerInterfaceRef& viewer) {
    if (!viewer) return false;
    auto* pickup = dynamic_cast<KavioPickUpFolder*>(viewer->Folder().get());
    if (!pickup) return false;
    pickup->RemoveSelectionFromPickup();
    return true;
}

void ViewerOFI_AddtoFavorite(const ViewerInterfaceRef& viewer) {
    if (!viewer) return;
    const KFListRef selection = viewer->Selection();
    if (selection->Count() == 0) return;
    const auto favorites = std::dynamic_pointer_cast<KavioPickUpFolder>(SpFolders::Favorite());
    if (!favorites) return;
    // The items are looked at, and their entries made, on a worker.
    favorites->MoveFIntoLater(selection->GetFileList()->GetFiles());
}

bool ViewerOFI_CreateIcon(const ViewerInterfaceRef& viewer) {
    if (!viewer) return false;
    const KFListRef selection = viewer->Selection();
    if (selection->Count() == 0) return false;
    bool ran = false;
    const TaskRef task = ViewerOFIHooks::RequestIconTask(viewer->ViewerWindow(), selection->GetFiles(), &ran);
    if (!ran) return false;
    if (task) ModelBackground::BackGround()->AddTask(task);
    return true; // a cancelled dialog is done too
}

} // namespace kavio::ViewerOptionalFuncsInterface
