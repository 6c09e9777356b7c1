#include "model/KavioFolderLoader.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/VolumeMng.h"
#include "runtime/Clock.h"

#include <cmath>
#include <set>
#include <utility>

namespace kavio {

namespace {

const QString kSender = QStringLiteral("KavioFolderLoader");

// A folder item or a link that leads to one: the folder to list, nil for
// anything else.
FolderItem FolderToList(const FolderItem& item, FileStat* stat = nullptr) {
    if (item.IsNull()) return {};
    FileStat st = item.Stat();
    FolderItem folder = item;
    if (st.isAlias) {
        folder = item.ResolveAlias();
        if (folder.IsNull()) return {};
        st = folder.Stat();
    }
    if (!st.exists || !st.isFolder) return {};
    if (stat) *stat = st;
    return folder;
}

// True when the child is a folder, or a link to one.
bool IsFolderOrLinkToOne(const FolderItem& child) {
    const FileStat st = child.Stat();
    if (st.isFolder) return true;
    if (!st.isAlias) return false;
    const FolderItem target = child.ResolveAlias();
    return !target.IsNull() && target.IsFolder();
}

QString Ms(double microseconds) { return QString::number(std::llround(microseconds / 1000.0)); }

using FolderId = std::pair<uint64_t, uint64_t>; // device, inode

struct RecursiveWalk {
    const KavioFolderLoader& loader;
    std::set<FolderId> visited;
    QList<FolderItem>& list;
};

} // namespace

KavioFolderLoaderRef KavioFolderLoader::CreateDefault() { return std::make_shared<KavioFolderLoader>(); }

void KavioFolderLoader::CopyFlags(const KavioFolderLoader* from) {
    if (!from) return;
    IsRecursive = from->IsRecursive;
    IsRidDotFile = from->IsRidDotFile;
    IsRidInvisible = from->IsRidInvisible;
    IsRidNoImgFile = from->IsRidNoImgFile;
    IsRidFolder = from->IsRidFolder;
}

bool KavioFolderLoader::PassesNameFilters(const FolderItem& child) const {
    if (child.IsNull()) return false;
    if (IsRidInvisible && !child.IsVisible()) return false;
    if (IsRidDotFile && child.NameBytes().startsWith('.')) return false;
    return true;
}

QList<FolderItem> KavioFolderLoader::Load(const FolderItem& folder) const {
    if (FolderToList(folder).IsNull()) return {};
    try {
        return IsRecursive ? GetRecursive(folder) : GetChildren(folder);
    } catch (const std::exception& e) {
        ErrMng::LogError(kSender, QStringLiteral("Fail to load,") + ErrMng::MessageOf(e));
        return {};
    }
}

QList<FolderItem> KavioFolderLoader::GetChildren(const FolderItem& folder) const {
    const double t0 = Clock::Microseconds();
    QList<FolderItem> result;
    if (folder.IsNull()) return result;
    const FolderItem listed = FolderToList(folder);
    const double t1 = Clock::Microseconds();
    if (listed.IsNull()) return result;
    double t2 = t1;
    try {
        const QList<FolderItem> children = BasicFileInfo::FInfo_GetChildren(listed);
        t2 = Clock::Microseconds();
        result.reserve(children.size());
        const bool linked = listed != folder;
        for (const FolderItem& found : children) {
            // Through a link the children keep the path the folder was opened by.
            const FolderItem child = linked ? folder.ChildBytes(found.NameBytes()) : found;
            if (!PassesNameFilters(child)) continue;
            if (IsRidFolder || IsRidNoImgFile) {
                // The picture test reads the name only: ask it first.
                const bool picture = IsRidNoImgFile && BasicFileInfo::FInfo_IsImageFile(child);
                if (IsRidFolder || !picture) {
                    const bool isFolder = IsFolderOrLinkToOne(child);
                    if (IsRidFolder && isFolder) continue;
                    if (IsRidNoImgFile && !isFolder && !picture) continue;
                }
            }
            result.append(child);
        }
    } catch (const std::exception&) {
        // The walk stops; what was accepted so far is the listing.
    }
    if (result.size() > kTimingLogThreshold) {
        const double t3 = Clock::Microseconds();
        LogMng::AddToLog(kSender, QStringLiteral("load %1 files. time=%2ms / %3ms / %4ms")
                                      .arg(result.size())
                                      .arg(Ms(t1 - t0), Ms(t2 - t1), Ms(t3 - t2)));
    }
    return result;
}

namespace {

// One visit of the recursive walk. `counter` holds the entries present when
// the visit began plus the files this visit appended itself.
void WalkFolder(RecursiveWalk& walk, const FolderItem& folder) {
    const KavioFolderLoader& loader = walk.loader;
    qsizetype counter = walk.list.size();
    const QList<FolderItem> children = BasicFileInfo::FInfo_GetChildren(folder);
    for (const FolderItem& child : children) {
        if (child.IsNull()) continue;
        if (loader.IsRidInvisible && !child.IsVisible()) continue;
        if (loader.IsRidDotFile && child.NameBytes().startsWith('.')) continue;
        FileStat st = child.Stat();
        FolderItem target = child;
        if (st.isAlias) {
            target = child.ResolveAlias();
            if (target.IsNull()) continue; // a link that leads nowhere
            st = target.Stat();
        }
        if (!st.exists) continue;
        if (st.isFolder) {
            // A folder met again (through a link, or a link up the tree) is
            // not walked twice: the walk always ends.
            if (!walk.visited.insert({st.device, st.inode}).second) continue;
            WalkFolder(walk, target);
            if (counter > KavioFolderLoader::kRecursiveLimit) return;
            continue;
        }
        if (loader.IsRidNoImgFile && !BasicFileInfo::FInfo_IsImageFile(child)) continue;
        walk.list.append(child);
        ++counter;
        if (counter > KavioFolderLoader::kRecursiveLimit) return;
    }
}

} // namespace

QList<FolderItem> KavioFolderLoader::GetRecursive(const FolderItem& folder) const {
    QList<FolderItem> list;
    FileStat st;
    const FolderItem root = FolderToList(folder, &st);
    if (root.IsNull()) return list;
    RecursiveWalk walk{*this, {}, list};
    walk.visited.insert({st.device, st.inode});
    WalkFolder(walk, root);
    return list;
}

QList<FolderItem> KavioDesktopFolderLoader::Load(const FolderItem& folder) const {
    QList<FolderItem> list = KavioFolderLoader::Load(folder);
    const QList<FolderItem> volumes = VolumeMng::Volumes();
    for (qsizetype i = volumes.size() - 1; i >= 0; --i)
        if (!volumes[i].IsNull()) list.append(volumes[i]);
    return list;
}

QList<FolderItem> KavioComputerFolderLoader::Load(const FolderItem& folder) const {
    (void)folder;
    QList<FolderItem> list;
    for (const FolderItem& volume : VolumeMng::Volumes())
        if (!volume.IsNull()) list.append(volume);
    return list;
}

} // namespace kavio
