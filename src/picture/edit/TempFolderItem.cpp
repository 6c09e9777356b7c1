#include "picture/edit/TempFolderItem.h"

#include "core/errors/ErrMng.h"
#include "runtime/files/Leftovers.h"

#include <QtCore/QDir>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

// Defined by the main thread's file-system guard where a test build links
// it in (the folder is the program's own, not a user's); null otherwise.
extern "C" void kavio_fs_guard_own(const char* folder) __attribute__((weak));

namespace kavio {

namespace {

const QString kTempFolderItemSender = QStringLiteral("TempFolderItem");
constexpr int kMaxTries = 1000;

std::mutex g_foldersMutex;
// One private folder per subfolder name, removed with its contents at exit.
std::map<QString, std::unique_ptr<QTemporaryDir>>& Folders() {
    static auto* folders = new std::map<QString, std::unique_ptr<QTemporaryDir>>();
    return *folders;
}

struct RemoveFoldersAtExit {
    ~RemoveFoldersAtExit() {
        std::lock_guard lock(g_foldersMutex);
        Folders().clear();
    }
} g_removeAtExit;

} // namespace

FolderItem TempFolderItem::PrivateFolder(const QString& subfolderName) {
    std::lock_guard lock(g_foldersMutex);
    std::unique_ptr<QTemporaryDir>& dir = Folders()[subfolderName];
    if (!dir || !dir->isValid() || !QFileInfo(dir->path()).isDir()) {
        const QString base = subfolderName.isEmpty() ? QStringLiteral("kavio") : subfolderName;
        // mkdtemp: a new folder of mode 0700 that nobody else made first.
        // Its name carries this process's tag: a later start removes what
        // a killed run leaves.
        files::Leftovers::NotingFolder(QFile::encodeName(QDir::tempPath()));
        const QString named = QDir::temp().filePath(base + QLatin1Char('-') + QString::fromLatin1(files::Leftovers::Tag()));
        if (kavio_fs_guard_own != nullptr) kavio_fs_guard_own(QFile::encodeName(named + QStringLiteral("-*")).constData());
        dir = std::make_unique<QTemporaryDir>(named + QStringLiteral("-XXXXXX"));
        if (!dir->isValid()) {
            ErrMng::LogError(kTempFolderItemSender, QStringLiteral("Fail to create folder : ") + dir->errorString());
            dir.reset();
            return FolderItem(QDir::tempPath());
        }
    }
    return FolderItem(dir->path());
}

TempFolderItem::TempFolderItem(const QString& subfolderName) {
    const FolderItem folder = PrivateFolder(subfolderName);
    for (int tries = 0; tries < kMaxTries; ++tries) {
        item_ = folder.Child(QStringLiteral("tmp%1").arg(QRandomGenerator::global()->bounded(10000000)));
        const int fd = ::open(item_.PathBytes().constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return;
        }
        if (errno != EEXIST) break;
    }
    ErrMng::LogError(kTempFolderItemSender, QStringLiteral("Fail to create tempfile : ") + item_.NativePath());
}

TempFolderItem::~TempFolderItem() {
    if (item_.IsNull()) return;
    item_.Delete();
    if (item_.Exists()) ErrMng::LogError(kTempFolderItemSender, QStringLiteral("Fail to delete : ") + item_.NativePath());
}

} // namespace kavio
