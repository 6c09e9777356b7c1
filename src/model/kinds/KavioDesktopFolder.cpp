#include "model/kinds/KavioDesktopFolder.h"

#include "core/errors/ErrMng.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "platform/files/VolumeMng.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <mutex>
#include <optional>

namespace kavio {

KavioDesktopFolder::KavioDesktopFolder() : KavioDesktopFolder(nullptr) {}

KavioDesktopFolder::KavioDesktopFolder(const KavioFolderLoader* loader)
    : KavioFolder(MainThreadCallbackExecutor::IsMainThread() ? KnownDesktopFolderItem() : DesktopFolderItem(),
                  std::make_shared<KavioDesktopFolderLoader>(loader), false) {}

KavioDesktopFolderRef KavioDesktopFolder::New(const KavioFolderLoader* loader) {
    return Make<KavioDesktopFolder>(loader);
}

namespace {

// The last answer, for the two places it was chosen between.
struct KnownDesktop {
    QString desktop, home;
    FolderItem item;
};
std::mutex g_knownMutex;
std::optional<KnownDesktop> g_known; // guarded by g_knownMutex

FolderItem Known(const QString& desktop, const FolderItem& item) {
    std::lock_guard lock(g_knownMutex);
    g_known = KnownDesktop{desktop, QDir::homePath(), item};
    return item;
}

} // namespace

FolderItem KavioDesktopFolder::DesktopFolderItem() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty()) {
        const FolderItem item(desktop);
        if (item.IsFolder() || item.ResolveAlias().IsFolder()) return Known(desktop, item);
    }
    return Known(desktop, FolderItem(QDir::homePath()));
}

FolderItem KavioDesktopFolder::KnownDesktopFolderItem() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    {
        std::lock_guard lock(g_knownMutex);
        if (g_known && g_known->desktop == desktop && g_known->home == QDir::homePath()) return g_known->item;
    }
    if (!MainThreadCallbackExecutor::IsMainThread()) return DesktopFolderItem();
    // Not asked yet: the main thread takes the Desktop by its path alone (the
    // XDG desktop folder, else the home folder) and a worker asks, for the
    // next call.
    StartDetachedBackgroundThread("kavio-desktop", [] { DesktopFolderItem(); });
    return FolderItem(desktop.isEmpty() ? QDir::homePath() : desktop);
}

bool KavioDesktopFolder::MayBeDesktop(const FolderItem& item) {
    const QByteArray path = item.PathBytes();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return (!desktop.isEmpty() && path == FolderItem(desktop).PathBytes()) ||
           path == FolderItem(QDir::homePath()).PathBytes();
}

QString KavioDesktopFolder::DisplayName() const {
    const FolderItem desktop =
        MainThreadCallbackExecutor::IsMainThread() ? KnownDesktopFolderItem() : DesktopFolderItem();
    return desktop.DisplayName();
}

bool KavioDesktopFolder::IsChild(const KavioFile& file) const {
    if (KavioFolder::IsChild(file)) return true;
    try {
        // On the main thread as the file was last seen: its disk is not
        // asked there.
        const bool here = MainThreadCallbackExecutor::IsMainThread();
        if (!(here ? file.LastKnownExists() : file.Exists())) return false;
        // The trash folder kind lives with the other folder kinds; it is known
        // here by its type name.
        if (file.FullTypeName() == QStringLiteral("KavioTrashFolder")) return true;
        const FolderItem item = here ? file.LastKnownFolderItem() : file.GetFolderItem();
        if (item.IsNull()) return false;
        if (item.Parent().IsNull()) return true; // the root of the file system
        for (const FolderItem& volume : VolumeMng::Volumes())
            if (volume == item) return true;
        return false;
    } catch (...) {
        ErrMng::LogCaught(QStringLiteral("KavioDesktopFolder"), QStringLiteral("IsChild"));
        return false;
    }
}

} // namespace kavio
