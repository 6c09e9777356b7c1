#include "renamer/job/RenamerNames.h"

#include "platform/files/FreeName.h"
#include "renamer/rules/RuleText.h"
#include "runtime/files/CopyTree.h"
#include "runtime/files/FileSys.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QHashFunctions>
#include <QtCore/QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <dirent.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace kavio::RenamerNames {

namespace {

// How many numbered names the free-name search tries.
constexpr int kMaxTries = 1000000;

RenamerErrorRef Error(int64_t type, const QString& text) {
    return std::make_shared<const RenamerError>(type, 0, text);
}

// True when the entry `name` of the open folder is the file `self` under
// another spelling: the same file and no other name for it (a second hard
// link is another item for this purpose).
bool IsSelf(int folderFd, const QByteArray& name, const QByteArray& self) {
    struct stat a, b;
    if (fstatat(folderFd, name.constData(), &a, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (fstatat(AT_FDCWD, self.constData(), &b, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_nlink == 1;
}

bool SameItemAt(FileSys& sys, int fd, const QByteArray& a, const QByteArray& b) {
    struct statx sa, sb;
    if (sys.StatAt(fd, a.constData(), AT_SYMLINK_NOFOLLOW, &sa) != 0) return false;
    if (sys.StatAt(fd, b.constData(), AT_SYMLINK_NOFOLLOW, &sb) != 0) return false;
    return sa.stx_dev_major == sb.stx_dev_major && sa.stx_dev_minor == sb.stx_dev_minor && sa.stx_ino == sb.stx_ino &&
           sa.stx_nlink == 1;
}

} // namespace

RenamerErrorRef Validate(const QByteArray& name) {
    if (name.isEmpty()) return Error(3, QStringLiteral("名前が空文字です"));
    if (RuleText::Length(name) > 255) return Error(3, QStringLiteral("名前が長過ぎます。255文字以下にしてください"));
    if (name.startsWith('.')) return Error(3, QStringLiteral("ピリオドで始まる名前は使用できません"));
    if (name.contains('/') || name.contains('\0'))
        return Error(3, QStringLiteral("名前に「/」やヌル文字は使用できません"));
    if (name.size() > kMaxNameBytes)
        return Error(3, QStringLiteral("名前が長過ぎます。UTF-8で255バイト以下にしてください"));
    static const QByteArray kForbidden = QByteArrayLiteral("\"*/:<>?\\|");
    for (const char c : kForbidden) {
        if (name.contains(c))
            return Error(1, QStringLiteral("「\" * / : < > ? \\ |」の各文字はWindowsでの使用が禁止されています。"));
    }
    return nullptr;
}

bool Usable(const QByteArray& name) {
    return !name.isEmpty() && name.size() <= kMaxNameBytes && !name.contains('/') && !name.contains('\0');
}

bool IsUtf8(QByteArrayView bytes) {
    return bytes.isValidUtf8();
}

QByteArray FreeName(int folderFd, const QByteArray& body, const QByteArray& extension, const FolderItem& self) {
    if (folderFd < 0) return {};
    QByteArray stem, suffix;
    kavio::FreeName::SplitForFreeName(body, extension, &stem, &suffix);
    kavio::FreeName::NameCandidates candidates(stem, suffix, kMaxNameBytes);
    for (int i = 0; i < kMaxTries; ++i) {
        const QByteArray candidate = candidates.Next();
        if (candidate.isEmpty()) return {};
        if (!Usable(candidate)) continue;
        // Links are items of their own: one that leads nowhere takes its name.
        if (!FolderItem::StatAt(folderFd, candidate.constData()).exists ||
            IsSelf(folderFd, candidate, self.PathBytes()))
            return candidate;
    }
    return {};
}

namespace {

// Whether the open folder's file system tells names apart byte for byte.
bool ComparesBytes(int folderFd) {
    struct statfs fs {};
    if (fstatfs(folderFd, &fs) != 0) return false;
    switch (uint64_t(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        break;
    default:
        return false;
    }
    // Folders of these can be set to fold case; a folder that cannot say is
    // taken as one.
    unsigned int flags = 0;
    if (ioctl(folderFd, FS_IOC_GETFLAGS, &flags) != 0) return false;
    return (flags & FS_CASEFOLD_FL) == 0;
}

size_t NameHash(QByteArrayView name) { return qHash(name, 0x2545f491u); }

} // namespace

FolderNames::FolderNames(int folderFd) {
    if (folderFd < 0 || !ComparesBytes(folderFd)) return;
    const int own = ::dup(folderFd); // the listing takes its own descriptor
    if (own < 0) return;
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) hashes_.push_back(NameHash(QByteArrayView(entry->d_name)));
    ::closedir(dir);
    std::sort(hashes_.begin(), hashes_.end());
    listed_ = true;
}

bool FolderNames::SurelyFree(QByteArrayView name) const {
    return listed_ && !std::binary_search(hashes_.begin(), hashes_.end(), NameHash(name));
}

QByteArray FreeNameFor(int folderFd, const FolderNames* names, const QByteArray& asked, const QByteArray& body,
                       const QByteArray& extension, const FolderItem& self) {
    // With an extension of its own the first candidate is the name asked
    // for as it stands (it fits: the caller made sure).
    if (folderFd >= 0 && !extension.isEmpty() && !extension.startsWith('.') &&
        ((names && names->SurelyFree(asked)) || !FolderItem::StatAt(folderFd, asked.constData()).exists))
        return asked;
    return FreeName(folderFd, body, extension, self);
}

int RenameInFolder(FileSys& sys, int folderFd, const QByteArray& from, const QByteArray& to) {
    int e = copyengine::RenameNoReplaceAt(sys, folderFd, from.constData(), folderFd, to.constData());
    if (e != EEXIST || !SameItemAt(sys, folderFd, from, to)) return e;
    // The new name is the file itself: the file system ignores letter case.
    const QByteArray temp = ".kavio-rename-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    if ((e = copyengine::RenameNoReplaceAt(sys, folderFd, from.constData(), folderFd, temp.constData()))) return e;
    if ((e = copyengine::RenameNoReplaceAt(sys, folderFd, temp.constData(), folderFd, to.constData())))
        copyengine::RenameNoReplaceAt(sys, folderFd, temp.constData(), folderFd, from.constData());
    return e;
}

QString FailureText(int error) {
    QString reason;
    switch (error) {
    case EEXIST:
    case ENOTEMPTY: reason = QStringLiteral("同じ名前の項目がすでにあります"); break;
    case ENOENT: reason = QStringLiteral("ファイルが見つかりません"); break;
    case EACCES:
    case EPERM: reason = QStringLiteral("アクセス権がありません"); break;
    case EROFS: reason = QStringLiteral("読み込み専用のボリュームです"); break;
    case EBUSY: reason = QStringLiteral("使用中です"); break;
    case ENAMETOOLONG: reason = QStringLiteral("名前が長過ぎます"); break;
    case ENOSPC:
    case EDQUOT: reason = QStringLiteral("ディスクに空きがありません"); break;
    default: reason = QStringLiteral("エラー番号 ") + QString::number(error); break;
    }
    return QStringLiteral("名前を変更できませんでした：") + reason;
}

} // namespace kavio::RenamerNames
