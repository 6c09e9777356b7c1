#include "core/prefs/SpFolders.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "runtime/FolderItem.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace kavio::SpFolders {

namespace {

// The names on disk of the favourites list and the working pick-ups folder,
// the same in every language (the names shown are the user's language's).
const QString kFavoriteFile = QStringLiteral("Favorites.pickup");
const QString kPickupsFolder = QStringLiteral("Working Pick-ups");
const QString kSpFoldersSender = QStringLiteral("SpFolders");

struct SpFoldersState {
    std::mutex mutex;
    std::shared_ptr<FolderObjectMaker> maker;
    ObjectRef favorite;
    ObjectRef toolBar;
    QString privateFallback; // the random-named stand-in settings folder of this run
    QString settingsFolder;  // the settings folder last answered
    bool pickupsTakenOver = false;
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

QByteArray Bytes(const QString& path) { return QFile::encodeName(path); }

// What lstat says of the item: a real folder ('d'), a regular file ('f'),
// anything else ('?'), nothing there (0).
char KindAt(const QString& path) {
    struct stat st {};
    if (::lstat(Bytes(path).constData(), &st) != 0) return 0;
    return S_ISDIR(st.st_mode) ? 'd' : S_ISREG(st.st_mode) ? 'f' : '?';
}

// The items an earlier run made in the settings folder under the name of
// another language, of the kind given ('d' or 'f'): `name` of each language
// (plus `suffix`) that is not the name on disk now.
QStringList EarlierNames(const QString& settings, QString (*name)(const QString&), const QString& suffix,
                         const QString& now, char kind) {
    QStringList found;
    for (const QString& language : MC::Languages()) {
        const QString earlier = name(language) + suffix;
        if (earlier == now || found.contains(Child(settings, earlier))) continue;
        if (KindAt(Child(settings, earlier)) == kind) found << Child(settings, earlier);
    }
    return found;
}

// Renames without ever replacing: 0, or the errno value (EEXIST when the
// target is taken).
int RenameNoReplace(const QString& from, const QString& to) {
    return FolderItem(from).MoveTo(FolderItem(to), false);
}

// Moves every item of the earlier working pick-ups folder into the one of
// now, under its own name or, when that is taken, "name 2.pickup", "name
// 3.pickup", ...; the earlier folder goes once it is empty. Nothing is ever
// replaced; an item that cannot be moved stays where it is.
void MergeFolderInto(const QString& earlier, const QString& now) {
    for (const FolderItem& item : FolderItem(earlier).Children()) {
        const QString name = item.Name();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString base = dot > 0 ? name.left(dot) : name;
        const QString extension = dot > 0 ? name.mid(dot) : QString();
        int e = EEXIST;
        for (int n = 1; n < 1000 && e == EEXIST; ++n) {
            const QString target = n == 1 ? name : base + QLatin1Char(' ') + QString::number(n) + extension;
            e = item.MoveTo(FolderItem(now).ChildBytes(Bytes(target)), false);
        }
        if (e != 0)
            ErrMng::LogError(kSpFoldersSender, QStringLiteral("not taken over: ") + item.NativePath() +
                                                   QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(e)) +
                                                   QLatin1Char(')'));
    }
    if (FolderItem(earlier).Delete() == 0)
        LogMng::AddToLog(kSpFoldersSender, QStringLiteral("taken over: ") + earlier + QStringLiteral(" -> ") + now);
}

// The working pick-ups folders an earlier run made under another language's
// name become the one of now (once a run): renamed when there is none yet,
// merged into it otherwise.
void TakeOverEarlierPickups(const QString& settings, const QString& now) {
    SpFoldersState& s = TheState();
    {
        std::lock_guard lock(s.mutex);
        if (s.pickupsTakenOver) return;
        s.pickupsTakenOver = true;
    }
    for (const QString& earlier : EarlierNames(settings, &MC::WorkingPickup, QString(), kPickupsFolder, 'd')) {
        if (KindAt(now) == 0 && RenameNoReplace(earlier, now) == 0) {
            LogMng::AddToLog(kSpFoldersSender, QStringLiteral("taken over: ") + earlier + QStringLiteral(" -> ") + now);
            continue;
        }
        if (KindAt(now) == 'd') MergeFolderInto(earlier, now);
    }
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
    const auto answer = [](const QString& folder) {
        SpFoldersState& s = TheState();
        std::lock_guard lock(s.mutex);
        s.settingsFolder = folder;
        return folder;
    };
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!config.isEmpty()) {
        const QString folder = Child(config, QStringLiteral("kavio"));
        if (!QFileInfo(folder).isDir()) QDir().mkpath(folder);
        if (QFileInfo(folder).isDir()) return answer(folder);
    }
    const QString fallback = PrivateFallbackFolder();
    if (!fallback.isEmpty()) return answer(fallback);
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

QString Pickups() {
    const QString settings = SettingsFolderOrRaise();
    const QString folder = Child(settings, kPickupsFolder);
    TakeOverEarlierPickups(settings, folder);
    return Ensured(folder);
}

ObjectRef Favorite() {
    SpFoldersState& s = TheState();
    std::shared_ptr<FolderObjectMaker> maker;
    {
        std::lock_guard lock(s.mutex);
        if (s.favorite) return s.favorite;
        maker = s.maker;
    }
    const QString settings = SettingsFolderOrRaise();
    const QString file = Child(settings, kFavoriteFile);
    if (!maker) {
        ErrMng::LogError(kSpFoldersSender, QStringLiteral("Favorite: no folder object maker"));
        return nullptr;
    }
    // The lists an earlier run kept under another language's name: the
    // first becomes the list when there is none yet, the others' entries
    // join it.
    QStringList earlier = EarlierNames(settings, &MC::Favorite, QStringLiteral(".pickup"), kFavoriteFile, 'f');
    if (!earlier.isEmpty() && KindAt(file) == 0 && RenameNoReplace(earlier.front(), file) == 0) {
        LogMng::AddToLog(kSpFoldersSender, QStringLiteral("taken over: ") + earlier.front() +
                                               QStringLiteral(" -> ") + file);
        earlier.removeFirst();
    }
    // Made outside the lock: the maker may ask this module for other folders.
    ObjectRef made = maker->MakePickUpFolder(file);
    for (const QString& other : earlier)
        if (made && !maker->TakeOverPickUpFile(made, other))
            ErrMng::LogError(kSpFoldersSender, QStringLiteral("not taken over, kept: ") + other);
    std::lock_guard lock(s.mutex);
    if (!s.favorite) s.favorite = made;
    return s.favorite;
}

QString DisplayNameOf(const FolderItem& item) {
    const QString shown = ShownName(item);
    return shown.isEmpty() ? item.DisplayName() : shown;
}

QString ShownName(const FolderItem& item) {
    const QByteArray name = item.NameBytes();
    const bool favorite = name == Bytes(kFavoriteFile), pickups = name == Bytes(kPickupsFolder);
    if (!favorite && !pickups) return QString();
    QString settings;
    {
        SpFoldersState& s = TheState();
        std::lock_guard lock(s.mutex);
        settings = s.settingsFolder;
    }
    if (settings.isEmpty() || item.Parent() != FolderItem(settings)) return QString();
    return favorite ? MC::Favorite() : MC::WorkingPickup();
}

namespace {

// The last answer of HomeFolder for the home path it was asked for.
std::mutex g_homeMutex;
QString g_homeAsked, g_homeAnswer; // guarded by g_homeMutex

} // namespace

QString HomeFolder() {
    const QString home = QDir::homePath();
    if (home.isEmpty()) return QStringLiteral("/");
    if (MainThreadCallbackExecutor::IsMainThread()) {
        // The main thread asks its disk once, at start-up: then the last
        // answer for this home.
        std::lock_guard lock(g_homeMutex);
        if (g_homeAsked == home) return g_homeAnswer;
    }
    const QString answer = QFileInfo(home).isDir() ? home : QStringLiteral("/");
    std::lock_guard lock(g_homeMutex);
    g_homeAsked = home;
    g_homeAnswer = answer;
    return answer;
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
        ErrMng::LogError(kSpFoldersSender, QStringLiteral("ToolBar: no folder object maker"));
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
    s.settingsFolder.clear();
    s.pickupsTakenOver = false;
}

} // namespace kavio::SpFolders
