// FolderViewerMng: which items folder windows show, new folder windows, the
// home and Computer folders, and the shared toolbar store.
#include "viewers/FolderViewerMng.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/prefs/SpFolders.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "model/KavioFolderMng.h"
#include "model/kinds/KavioComputerFolder.h"
#include "platform/files/BasicFileInfo.h"
#include "viewers/FolderViewerMngState.h"
#include "viewers/ViewerInterfaceIF.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace kavio::FolderViewerMng {

namespace {

std::mutex g_homeMutex;
FolderItem g_homeFolder; // guarded by g_homeMutex
std::atomic<bool> g_openInNewWindow{false};
ToolBarStoreRef g_toolBarStore; // main thread

// An existing folder, or a link that leads to one.
bool IsExistingFolder(const FolderItem& item) {
    if (item.IsNull() || !item.Exists()) return false;
    return item.IsFolder() || (item.IsAlias() && item.ResolveAlias().IsFolder());
}

// The folders a new toolbar store starts with, each once and when it exists
// (any thread: the store asks on the worker that finds its items).
QList<FolderItem> ToolBarSeeds() {
    QList<FolderItem> seeds;
    auto add = [&seeds](const QString& path) {
        const FolderItem item(path);
        if (!path.isEmpty() && IsExistingFolder(item) && !seeds.contains(item)) seeds.append(item);
    };
    add(SpFolders::HomeFolder());
    add(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    add(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    add(QDir(SpFolders::HomeFolder()).filePath(QStringLiteral("Downloads")));
    return seeds;
}

} // namespace

namespace {

// A folder window's item by its name alone: a pick-up list, the Computer folder.
bool IsFolderViewerByName(const FolderItem& item) {
    return item.NameBytes().toLower().endsWith(".pickup") || item == ViewerMng_Computerfolder();
}

} // namespace

bool ViewerMng_IsFolderCanOpenViewer(const FolderItem& item) {
    if (item.IsNull()) return false;
    return IsFolderViewerByName(item) || IsExistingFolder(item);
}

bool ViewerMng_IsFolderCanOpenViewer(const FolderItem& item, const FileStat& facts) {
    if (item.IsNull()) return false;
    // Followed, a link to a folder has the folder's facts.
    return IsFolderViewerByName(item) || (facts.exists && facts.isFolder);
}

namespace {

// A new window whose folder its open's worker found missing, or no folder,
// shows the home folder instead (the user's own when the chosen one is the
// one missing), as a window whose folder goes does.
void ShowHomeIfFoundMissing(const ViewerRef& viewer, const KavioFolderRef& folder) {
    if (!folder->IsOpening()) return;
    folder->WhenListed([shown = std::weak_ptr<ViewerInterfaceIF>(viewer), opened = std::weak_ptr<KavioFolder>(folder)] {
        const ViewerRef viewer = shown.lock();
        const KavioFolderRef folder = opened.lock();
        if (!viewer || !folder || viewer->IsClosed() || viewer->Folder() != folder || folder->LastKnownExists()) return;
        LogMng::AddToLog(QStringLiteral("ViewerMng"),
                         QStringLiteral("no folder to show: ") + folder->LastKnownItem().NativePath());
        FolderItem home = ViewerMng_HomeFolder();
        if (home.PathBytes() == folder->LastKnownItem().PathBytes()) home = FolderItem(SpFolders::HomeFolder());
        viewer->Open(KavioFolderMng::NewKavioFolderForWindow(home));
    });
}

} // namespace

ViewerRef OpenNewFolderViewer(const FolderItem& item) {
    // The item is taken as given: its disk is asked on the folder's worker,
    // the window shows it loading meanwhile (a disk that does not answer
    // holds that window's listing alone).
    if (item.IsNull()) return nullptr;
    const KavioFolderRef folder = KavioFolderMng::NewKavioFolderForWindow(item);
    const ViewerRef viewer = ViewerFactory::Make();
    if (!viewer) return nullptr;
    bool opened = false;
    try {
        opened = viewer->Open(folder);
    } catch (...) {
        viewer->Close();
        throw;
    }
    if (opened) {
        ShowHomeIfFoundMissing(viewer, folder);
        return viewer;
    }
    viewer->Close();
    return nullptr;
}

FolderItem ViewerMng_HomeFolder() {
    FolderItem chosen;
    {
        std::lock_guard lock(g_homeMutex);
        chosen = g_homeFolder;
    }
    if (chosen.IsNull()) return FolderItem(SpFolders::HomeFolder());
    // The main thread takes the choice as given: a window on it that finds
    // it gone shows the user's home (OpenNewFolderViewer).
    if (MainThreadCallbackExecutor::IsMainThread() || !BasicFileInfo::CheckBasicalFileErr(chosen)) return chosen;
    return FolderItem(SpFolders::HomeFolder());
}

void SetHomeFolder(const FolderItem& item) {
    if (!IsExistingFolder(item)) return;
    std::lock_guard lock(g_homeMutex);
    g_homeFolder = item;
}

void SetHomeFolder(const FolderItem& item, const FileStat& facts) {
    // Followed, a link to a folder has the folder's facts.
    if (item.IsNull() || !facts.exists || !facts.isFolder) return;
    std::lock_guard lock(g_homeMutex);
    g_homeFolder = item;
}

FolderItem ViewerMng_Computerfolder() { return KavioComputerFolder::AnchorItem(); }

bool ViewerMng_ShouldOpenInNewWindow() { return g_openInNewWindow.load(); }

void SetViewerMng_ShouldOpenInNewWindow(bool on) { g_openInNewWindow.store(on); }

ToolBarStoreRef ToolBarDB() {
    if (g_toolBarStore) return g_toolBarStore;
    const auto folder = std::dynamic_pointer_cast<KavioFolder>(SpFolders::ToolBar());
    const ToolBarStoreRef store = ToolBarStoreMaker::Make(folder, QStringLiteral("app.folderView.tool"));
    if (!store) return nullptr;
    g_toolBarStore = store;
    store->Load([] {
        LogMng::AddToLog(QStringLiteral("ViewerMng"), QStringLiteral("ToolBar: the default items are added"));
        return ToolBarSeeds();
    });
    return store;
}

void detail::DropToolBarStore() { g_toolBarStore.reset(); }

void detail::ReleaseToolBarStore() {
    const ToolBarStoreRef store = std::move(g_toolBarStore);
    g_toolBarStore.reset();
    if (!store) return;
    try {
        store->Renumber();
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("ViewerMng"), e);
    }
}

void ResetForTesting() {
    detail::ClearRegistry();
    detail::ResetSettings();
    detail::ResetStartup();
    detail::DropToolBarStore();
    {
        std::lock_guard lock(g_homeMutex);
        g_homeFolder = FolderItem();
    }
    g_openInNewWindow.store(false);
}

namespace {

// The path of what `path` leads to, links resolved; empty when nothing.
QByteArray RealPathOf(const QByteArray& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.constData(), resolved) ? QByteArray(resolved) : QByteArray();
}

} // namespace

void FileWritten(const FolderItem& written) {
    if (written.IsNull()) return;
    // The items that may lead to the file, as last known: the written path
    // itself, and links. Where they lead, and what is there now, is asked
    // on a worker: the disk may not answer.
    struct Candidate {
        std::weak_ptr<ViewerInterfaceIF> viewer;
        KavioFileRef file;
        QByteArray path;
    };
    std::vector<Candidate> candidates;
    for (int64_t i = 0, n = ViewerMng_CountViewer(); i < n; ++i) {
        const ViewerRef viewer = ViewerMng_GetViewerAtIndex(i);
        if (!viewer || viewer->IsClosed()) continue;
        const KavioFolderRef folder = viewer->Folder();
        const KavioFolder::ContentsRef items = folder ? folder->Snapshot() : nullptr;
        if (!items) continue;
        for (const KavioFileRef& file : *items) {
            if (!file) continue;
            const QByteArray path = file->LastKnownItem().PathBytes();
            if (path != written.PathBytes() && !file->LastKnownIsAlias()) continue;
            candidates.push_back({viewer, file, path});
        }
    }
    if (candidates.empty()) return;
    StartDetachedBackgroundThread("kavio-written", [written, candidates = std::move(candidates)] {
        const QByteArray target = RealPathOf(written.PathBytes());
        if (target.isEmpty()) return;
        struct Look {
            std::weak_ptr<ViewerInterfaceIF> viewer;
            KavioFileRef file;
            FolderItem now;
            FileStat facts;
        };
        auto looks = std::make_shared<std::vector<Look>>();
        for (const Candidate& c : candidates) {
            // Only the written path itself and links are asked where they lead.
            if (RealPathOf(c.path) != target) continue;
            const FolderItem now = c.file->TrueFolderItem();
            looks->push_back({c.viewer, c.file, now, now.IsNull() ? FileStat() : now.Stat(StatLinks::Follow)});
        }
        if (looks->empty()) return;
        // The items go back with the answer, to be let go on the main thread.
        MainThreadCallbackExecutor::Post([looks] {
            std::vector<ViewerRef> changed;
            for (const Look& look : *looks) {
                const ViewerRef viewer = look.viewer.lock();
                if (!viewer || viewer->IsClosed()) continue;
                if (look.file->UpdateFromLook(look.now, look.facts) &&
                    std::find(changed.begin(), changed.end(), viewer) == changed.end())
                    changed.push_back(viewer);
            }
            for (const ViewerRef& viewer : changed) viewer->Redraw(true);
        });
    });
}

} // namespace kavio::FolderViewerMng
