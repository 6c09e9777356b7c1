/*
 * Turns items into bookmark bytes and bookmark bytes or links back into items. Creating goes from
 * CreateAlias through the item's URL to its bookmark data, and resolving checks the record with
 * DecodeBookmark before the URL class gets it. ResolveAliasFile is the way in for files: a
 * symbolic link is followed by the system, while other items are tried as bookmark files, whose
 * content goes to ResolveAlias. No state is kept between calls, and a failure comes back as nil or
 * empty bytes.
 */
#include "platform/files/AliasMng.h"

#include "core/errors/ErrMng.h"
#include "messages/MC.h"
#include "platform/cocoa/Foundation.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/FileAction.h"

#include <QtCore/QtEndian>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

namespace kavio::AliasMng {

namespace {

const QString kAliasMngSender = QStringLiteral("AliasMng");
constexpr char kMagic[4] = {'K', 'V', 'B', 'K'};
constexpr quint8 kVersion = 2;
// The sum is 26 bytes, and 34 with the birth time. The birth time sits before the path length, so
// the length is the last two bytes of the header in both versions.
constexpr int kHeaderV1 = 4 + 1 + 1 + 2 + 8 + 8 + 2;
constexpr int kHeader = kHeaderV1 + 8;

// When the item was made, in nanoseconds since the epoch; 0 where the file
// system does not keep it.
quint64 BirthOf(const QByteArray& path) {
    struct statx sx {};
    if (statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) != 0) return 0;
    // The call can succeed on a file system that has no birth time, so the mask tells whether the
    // field was filled.
    if (!(sx.stx_mask & STATX_BTIME)) return 0;
    return quint64(sx.stx_btime.tv_sec) * 1000000000ull + sx.stx_btime.tv_nsec;
}

// A file found by its inode is ours unless both birth times are known and
// differ: the inode of a removed file is handed to the next file made.
bool SameBirth(quint64 recorded, const QByteArray& path) {
    // Version 1 records are decoded with birth 0 and so are matched by device and inode alone.
    if (recorded == 0) return true;
    const quint64 now = BirthOf(path);
    return now == 0 || now == recorded;
}

} // namespace

// The fields are filled while the checks still run, so the record must not be used when the result
// is false.
bool DecodeBookmark(const QByteArray& data, BookmarkRecord* r) {
    if (data.size() < kHeaderV1 || memcmp(data.constData(), kMagic, 4) != 0) return false;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const int version = p[4];
    if (version != 1 && version != 2) return false;
    const int header = version == 1 ? kHeaderV1 : kHeader;
    if (data.size() < header) return false;
    r->folder = (p[5] & 1) != 0;
    r->device = qFromLittleEndian<quint64>(p + 8);
    r->inode = qFromLittleEndian<quint64>(p + 16);
    r->birth = version == 1 ? 0 : qFromLittleEndian<quint64>(p + 24);
    // The length is read at offset 24 in version 1 and at offset 32 in version 2.
    const int len = qFromLittleEndian<quint16>(p + header - 2);
    // The size must match exactly, so cut-off data and data with extra bytes are both refused: a
    // version 2 record for "/a/b" is 34 + 4 = 38 bytes.
    if (len == 0 || data.size() != header + len) return false;
    r->path = data.mid(header, len);
    return r->path.startsWith('/') && !r->path.contains('\0');
}

QByteArray MakeBookmarkRecord(const FolderItem& item) {
    if (item.IsNull()) return {};
    FileStat st = item.Stat();
    if (!st.exists) return {};
    const QByteArray& path = item.PathBytes();
    // The length field has 16 bits, so 65535 bytes is the longest path; a longer one would be
    // stored with a wrapped length.
    if (path.isEmpty() || path.size() > 0xFFFF) return {};
    // Filling with zeros also sets the two reserved bytes at offsets 6 and 7, which nothing below
    // writes.
    QByteArray out(kHeader, '\0');
    auto* p = reinterpret_cast<uchar*>(out.data());
    memcpy(p, kMagic, 4);
    p[4] = kVersion;
    p[5] = st.isFolder ? 1 : 0;
    qToLittleEndian<quint64>(st.device, p + 8);
    qToLittleEndian<quint64>(st.inode, p + 16);
    qToLittleEndian<quint64>(BirthOf(path), p + 24);
    qToLittleEndian<quint16>(quint16(path.size()), p + 32);
    out += path;
    return out;
}

// The order of the three steps matters. When "a.txt" was renamed to "b.txt" and a new "a.txt" was
// made, the path exists but has another inode, so the folder is searched and "b.txt" is found
// before the path alone is accepted.
FolderItem FindBookmarkedItem(const BookmarkRecord& r) {
    FolderItem item = FolderItem::FromNativeBytes(r.path);
    FileStat st = item.Stat();
    if (st.exists && st.device == r.device && st.inode == r.inode) return item;
    // Gone or replaced: look for the same file in the folder it was in.
    FolderItem folder = item.Parent();
    for (const FolderItem& child : folder.Children()) {
        FileStat cs = child.Stat();
        if (cs.exists && cs.device == r.device && cs.inode == r.inode && SameBirth(r.birth, child.PathBytes()))
            return child;
    }
    // Saved anew under the same name (a new inode): the path still names it.
    if (st.exists) return item;
    return {};
}

QByteArray CreateAliasWithCFURLBookmark(const FolderItem& item) {
    if (item.IsNull()) return {};
    if (item.PathBytes().size() > 0xFFFF) {
        ErrMng::LogError(kAliasMngSender, QStringLiteral("CreateAliasWithCFURLBookmark:Err;F=") + item.URLPath());
        return {};
    }
    const std::optional<CocoaLibMod::NSURL> url = CocoaLibMod::NSURL::URLWithString(item.URLPath());
    if (!url) {
        ErrMng::LogError(kAliasMngSender,
                         QStringLiteral("CreateAliasWithCFURLBookmark:fail to create CFURL;F=") + item.URLPath());
        return {};
    }
    const std::optional<CocoaLibMod::NSData> data = url->bookmarkData();
    const std::optional<QByteArray> bytes = data ? data->getBytes() : std::nullopt;
    if (!bytes) {
        ErrMng::LogError(kAliasMngSender,
                         QStringLiteral("CreateAliasWithCFURLBookmark:fail to create bookmarkData;F=") + item.URLPath());
        return {};
    }
    return *bytes;
}

FolderItem ResolveAliasWithCFURLBookmark(const QByteArray& data) {
    if (data.isEmpty()) return {};
    BookmarkRecord r;
    // The decoded fields are not used further: this only keeps malformed data from the URL class,
    // and the item comes from the resolved URL.
    if (!DecodeBookmark(data, &r)) {
        ErrMng::LogError(kAliasMngSender, QStringLiteral("ResolveAliasWithCFURLBookmark:fail to resolve"));
        return {};
    }
    const std::optional<CocoaLibMod::NSURL> url =
        CocoaLibMod::NSURL::URLByResolvingBookmarkData(CocoaLibMod::NSData::dataWithBytes(data));
    FolderItem item = url ? FolderItem::FromURLPath(url->absoluteString()) : FolderItem();
    if (item.IsNull()) {
        ErrMng::LogError(kAliasMngSender,
                         QStringLiteral("ResolveAliasWithCFURLBookmark:fail to resolve and create URL"));
        return {};
    }
    return item;
}

QByteArray CreateAlias(const FolderItem& item) { return CreateAliasWithCFURLBookmark(item); }

FolderItem ResolveAlias(const QByteArray& data, bool) { return ResolveAliasWithCFURLBookmark(data); }

FolderItem ResolveAliasFile(const FolderItem& item, bool allowUI) {
    if (item.IsNull()) return {};
    if (!item.IsAlias()) return ResolveDataforkAliasFile(item, allowUI);
    if (BasicFileInfo::CheckBasicalFileErr(item)) return {};
    char* real = realpath(item.PathBytes().constData(), nullptr);
    if (!real) {
        // Taken at once, since building the message and logging it may change errno.
        int code = errno;
        ErrMng::LogError(kAliasMngSender, MC::FillMsg(MC::Msg_Fail(), {MC::Act_ResolveAlias()}) + QStringLiteral("File=") +
                                      item.NativePath() + QStringLiteral(",ErrCode=") + QString::number(code));
        return {};
    }
    // QByteArray copies the text, so the buffer that realpath allocated can be freed right after.
    FolderItem target = FolderItem::FromNativeBytes(QByteArray(real));
    free(real);
    return target;
}

FolderItem ResolveDataforkAliasFile(const FolderItem& item, bool allowUI) {
    if (BasicFileInfo::CheckBasicalFileErr(item)) return {};
    const QByteArray name = item.NameBytes();
    // Without a dot lastIndexOf gives -1, so the part taken starts at 0 and is the whole name;
    // this is how a file named just "alias" qualifies.
    const QByteArray last = name.mid(name.lastIndexOf('.') + 1);
    if (last.toLower() != "alias") return {};
    // Checked before opening, so that a large file is not read. With the 34 byte header, 1000
    // bytes leave room for a path of 966 bytes in a version 2 record.
    if (item.Length() > kMaxAliasFileSize) {
        ErrMng::LogError(kAliasMngSender, QStringLiteral("file too large;rejected to open file: F=") + item.NativePath());
        return {};
    }
    auto stream = FileAction::OpenTextFile(item);
    if (!stream) {
        ErrMng::LogError(kAliasMngSender, QStringLiteral("fail to open file: F=") + item.NativePath());
        return {};
    }
    // Never more than the limit, even when the file grew since its length was read.
    QByteArray content = stream->Read(kMaxAliasFileSize + 1);
    stream->Close();
    // The read asked for one byte more than the limit, so 1001 bytes here show that the file is
    // too long, where a read of just 1000 could not tell.
    if (content.size() > kMaxAliasFileSize) {
        ErrMng::LogError(kAliasMngSender, QStringLiteral("file too large;rejected to open file: F=") + item.NativePath());
        return {};
    }
    return ResolveAlias(content, allowUI);
}

} // namespace kavio::AliasMng
