#include "renamer/job/RenamerNames.h"

#include "platform/files/FreeName.h"
#include "renamer/rules/RuleText.h"
#include "runtime/files/CopyTree.h"
#include "runtime/files/FileSys.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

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

bool IsUtf8(const QByteArray& bytes) {
    return QByteArrayView(bytes).isValidUtf8();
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
