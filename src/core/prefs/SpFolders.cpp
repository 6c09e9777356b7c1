#include "core/prefs/SpFolders.h"

#include "core/errors/ErrMng.h"
#include "messages/MC.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace kavio::SpFolders {

namespace {

struct SpFoldersState {
    std::mutex mutex;
    std::shared_ptr<FolderObjectMaker> maker;
    ObjectRef favorite;
    ObjectRef toolBar;
    QString privateFallback; // the random-named stand-in settings folder of this run
    std::function<void(const QString&)> reporter;
};

SpFoldersState& TheState() {
    static SpFoldersState state;
    return state;
}

bool OwnedPrivateFolder(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Creates the folder when nothing exists at the path; answers the path.
QString Ensured(const QString& path) {
    if (!QFileInfo::exists(path)) QDir().mkpath(path);
    return path;
}

QString Child(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

QString SettingsFolderOrRaise() {
    const QString folder = AppPrefFolder();
    if (folder.isEmpty()) throw NilObjectException(QStringLiteral("SpFolders: no settings folder"));
    return folder;
}

// A private folder of this user for the settings when the usual one cannot
// be had: never a fixed name in the shared temporary folder.
QString PrivateFallbackFolder() {
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty() && OwnedPrivateFolder(runtimeDir)) {
        const QString folder = Child(runtimeDir, QStringLiteral("kavio-settings"));
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
        if (OwnedPrivateFolder(folder)) return folder;
    }
    SpFoldersState& s = TheState();
    std::lock_guard lock(s.mutex);
    if (!s.privateFallback.isEmpty() && OwnedPrivateFolder(s.privateFallback)) return s.privateFallback;
    // (Qt answers an empty text for a temporary folder that does not exist.)
    const QString temp = QDir::tempPath();
    if (temp.isEmpty() || QDir::isRelativePath(temp)) return QString();
    QByteArray templ = QFile::encodeName(QDir(temp).filePath(QStringLiteral("kavio-settings-XXXXXX")));
    if (::mkdtemp(templ.data()) == nullptr) return QString();
    s.privateFallback = QFile::decodeName(templ);
    return s.privateFallback;
}

} // namespace

QString AppPrefFolder() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!config.isEmpty()) {
        const QString folder = Child(config, QStringLiteral("kavio"));
        if (!QFileInfo(folder).isDir()) QDir().mkpath(folder);
        if (QFileInfo(folder).isDir()) return folder;
    }
    const QString fallback = PrivateFallbackFolder();
    if (!fallback.isEmpty()) return fallback;
    std::function<void(const QString&)> reporter;
    {
        SpFoldersState& s = TheState();
        std::lock_guard lock(s.mutex);
        reporter = s.reporter;
    }
    if (reporter) {
        reporter(MC::Msg_SpFolder_FailToSave());
    } else {
        ErrMng::Error(MC::Msg_SpFolder_FailToSave());
    }
    return QString();
}

QString AppPrefFile() { return Child(SettingsFolderOrRaise(), QStringLiteral("kavio5.pref")); }

QString Pickups() { return Ensured(Child(SettingsFolderOrRaise(), MC::WorkingPickup())); }

ObjectRef Favorite() {
    SpFoldersState& s = TheState();
    std::shared_ptr<FolderObjectMaker> maker;
    {
        std::lock_guard lock(s.mutex);
        if (s.favorite) return s.favorite;
        maker = s.maker;
    }
    const QString file = Child(SettingsFolderOrRaise(), MC::Favorite() + QStringLiteral(".pickup"));
    if (!maker) {
        ErrMng::LogError(QStringLiteral("SpFolders"), QStringLiteral("Favorite: no folder object maker"));
        return nullptr;
    }
    // Made outside the lock: the maker may ask this module for other folders.
    ObjectRef made = maker->MakePickUpFolder(file);
    std::lock_guard lock(s.mutex);
    if (!s.favorite) s.favorite = made;
    return s.favorite;
}

QString HomeFolder() {
    const QString home = QDir::homePath();
    if (home.isEmpty() || !QFileInfo(home).isDir()) return QStringLiteral("/");
    return home;
}

QString AppDataFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return QString();
    return Ensured(QDir(data).filePath(QStringLiteral("kavio/KavioLibrary")));
}

QString Theme() {
    const QString data = AppDataFolder();
    return data.isEmpty() ? QString() : Ensured(Child(data, QStringLiteral("Theme")));
}

ObjectRef ToolBar() {
    SpFoldersState& s = TheState();
    std::shared_ptr<FolderObjectMaker> maker;
    ObjectRef kept;
    {
        std::lock_guard lock(s.mutex);
        maker = s.maker;
        kept = s.toolBar;
    }
    if (!maker) {
        ErrMng::LogError(QStringLiteral("SpFolders"), QStringLiteral("ToolBar: no folder object maker"));
        return kept;
    }
    if (kept) {
        maker->Refresh(kept);
        return kept;
    }
    const QString settings = AppPrefFolder();
    if (settings.isEmpty()) return maker->MakeFolder(QString());
    ObjectRef made = maker->MakeFolder(Ensured(Child(settings, QStringLiteral("FolderViewerToolBar"))));
    std::lock_guard lock(s.mutex);
    if (!s.toolBar) s.toolBar = made;
    return s.toolBar;
}

QString ToolBarScripts() {
    const QString data = AppDataFolder();
    return data.isEmpty() ? QString() : Ensured(Child(data, QStringLiteral("ToolBarItems")));
}

QString Search() {
    const QString settings = SettingsFolderOrRaise();
    if (!QFileInfo::exists(settings)) return settings;
    return Ensured(Child(settings, QStringLiteral("Search")));
}

QString AppPackage() { return QString(); }

void SetFolderObjectMaker(std::shared_ptr<FolderObjectMaker> maker) {
    SpFoldersState& s = TheState();
    std::lock_guard lock(s.mutex);
    s.maker = std::move(maker);
}

void SetFailureReporter(std::function<void(const QString& message)> reporter) {
    SpFoldersState& s = TheState();
    std::lock_guard lock(s.mutex);
    s.reporter = std::move(reporter);
}

void ResetForTesting() {
    SpFoldersState& s = TheState();
    std::lock_guard lock(s.mutex);
    s.favorite.reset();
    s.toolBar.reset();
    s.privateFallback.clear();
}

} // namespace kavio::SpFolders
