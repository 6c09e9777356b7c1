#include "model/kinds/KavioTrashFolder.h"

#include "core/errors/ErrMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "model/kinds/KavioTrashPlaces.h"
#include "platform/desktop/Trash.h"
#include "platform/files/FileAction.h"
#include "platform/imaging/PictureFactory.h"
#include "model/FileIconImages.h"
#include "model/bundle/BundlePictures.h"
#include "runtime/RuntimeException.h"

#include <QtGui/QPainter>
#include <algorithm>

namespace kavio {

namespace {

const QString kKavioTrashFolderSender = QStringLiteral("KavioTrashFolder");

// The "files" folders of the volumes' trashes that are members now: existing,
// and not the home trash; each once (a file system mounted at two places
// shows one trash at both), in volume order. The volumes are every file
// system that keeps a trash, shown in the volume list or not: the trash
// puts items there. The start-up volume is asked too: its trash is a trash
// of its own when the home lies elsewhere. Which trash each volume has is
// what MountWatch has learnt (a disk that does not answer has none yet).
QList<FolderItem> MemberFolders() {
    const FolderItem home = KavioTrashPlaces::UserTrashFiles();
    const FileStat homeStat = home.Stat();
    QList<FolderItem> folders;
    QList<QPair<uint64_t, uint64_t>> seen;
    if (homeStat.exists) seen.append({homeStat.device, homeStat.inode});
    for (const FolderItem& trash : KavioTrashPlaces::VolumeTrashes()) {
        const FolderItem files = trash.Child(QStringLiteral("files"));
        if (files == home || folders.contains(files)) continue;
        const FileStat st = files.Stat();
        if (!st.exists || !st.isFolder) continue;
        const QPair<uint64_t, uint64_t> id{st.device, st.inode};
        if (seen.contains(id)) continue;
        seen.append(id);
        folders.append(files);
    }
    return folders;
}

// The "files" folders of every trash, the home trash first.
QList<FolderItem> TrashFolders() { return QList<FolderItem>{KavioTrashPlaces::UserTrashFiles()} + MemberFolders(); }

bool SameState(const FileStat& a, const FileStat& b) {
    return a.exists == b.exists && a.isFolder == b.isFolder && a.modifiedTime == b.modifiedTime && a.device == b.device &&
           a.inode == b.inode;
}

// The trash pictures: the shipped picture (read once) when there is one,
// else a drawn can.
QImage TrashPicture(bool full, bool mask) {
    const Picture shipped = full ? (mask ? KavioFilePicTrashFMask() : KavioFilePicTrashF())
                                 : (mask ? KavioFilePicTrashEMask() : KavioFilePicTrashE());
    if (shipped) return shipped->Image();
    const QString name = QStringLiteral("KavioFilePicTrash%1%2.png")
                             .arg(full ? QLatin1Char('F') : QLatin1Char('E'))
                             .arg(mask ? QStringLiteral("Mask") : QString());
    return FileIconImages::ShippedPicture(
        name,
        [full, mask](QPainter& p) {
            const QColor ink = mask ? Qt::black : QColor(0x7f, 0x8c, 0x8d);
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawRect(QRectF(24, 26, 80, 8));                                       // lid
            p.drawPolygon(QPolygonF({{32, 38}, {96, 38}, {90, 116}, {38, 116}})); // can
            if (full) {
                p.setBrush(mask ? Qt::black : QColor(0xec, 0xf0, 0xf1));
                p.drawEllipse(QRectF(40, 12, 22, 18));
                p.drawEllipse(QRectF(60, 8, 26, 20));
            }
            if (!mask) {
                p.setPen(QPen(QColor(0xec, 0xf0, 0xf1), 4));
                for (int x : {50, 64, 78}) p.drawLine(x, 48, x, 104);
            }
        },
        Qt::white);
}

} // namespace

QList<ListedChild> KavioTrashFolderLoader::Listing(const FolderItem& folder) const {
    (void)folder;
    QList<ListedChild> list;
    // Another user's folder at a trash's place lists nothing of ours.
    for (const FolderItem& files : TrashFolders()) {
        if (!desktop::IsOwnTrash(files.Parent())) continue;
        const QList<ListedChild> listed = KavioFolderLoader::Listing(files);
        // Entries whose items left (a move out of the trash that could not
        // remove its entry, or another program's) go now.
        QList<QByteArray> names;
        names.reserve(listed.size());
        for (const ListedChild& child : listed) names.append(child.item.NameBytes());
        desktop::RemoveStaleEntries(files, names);
        list.append(listed);
    }
    return list;
}

KavioFileRef KavioTrashFolderLoader::MakeFile(const ListedChild& child) const {
    if (!child.facts.exists) return nullptr;
    // The entry's name is read with the listing, on its thread: the rows
    // draw it from there.
    return KavioFile::Make<KavioTrashedFile>(child.item, child.facts, KavioTrashPlaces::OriginalName(child.item));
}

FolderItem KavioTrashFolder::HomeFiles() {
    const FolderItem files = KavioTrashPlaces::UserTrashFiles();
    if (!files.IsNull() && !files.IsFolder()) desktop::MakeTrashFolder(files);
    return files;
}

// Opened later (a Trash window's), the home trash is made and the members
// found on the open's worker, before it looks at the folder; made for its
// item alone (a stored window's), neither.
KavioTrashFolder::KavioTrashFolder(const KavioFolderLoader* loader)
    : KavioFolder(MadeAskingNoDisk() ? KavioTrashPlaces::UserTrashFiles() : HomeFiles(),
                  std::make_shared<KavioTrashFolderLoader>(loader), false) {
    if (!MadeAskingNoDisk()) AddAllVolumesTrashFolder(MemberFolders());
}

void KavioTrashFolder::PrepareOnWorker() {
    HomeFiles();
    AddAllVolumesTrashFolder(MemberFolders());
}

void KavioTrashFolder::AddAllVolumesTrashFolder(const QList<FolderItem>& folders) {
    std::vector<Member> members;
    members.reserve(size_t(folders.size()));
    for (const FolderItem& files : folders) members.push_back({files, files.Stat()});
    std::lock_guard lock(memberMutex_);
    members_ = std::move(members);
}

QList<FolderItem> KavioTrashFolder::Members() const {
    std::lock_guard lock(memberMutex_);
    QList<FolderItem> out;
    for (const Member& m : members_) out.append(m.files);
    return out;
}

bool KavioTrashFolder::Update() {
    std::vector<Member> seen;
    {
        std::lock_guard lock(memberMutex_);
        seen = members_;
    }
    // The set of members: one gone, or another volume's trash come or gone.
    const QList<FolderItem> now = MemberFolders();
    bool setChanged = now.size() != qsizetype(seen.size());
    for (size_t i = 0; !setChanged && i < seen.size(); ++i)
        setChanged = seen[i].files != now[qsizetype(i)] || !seen[i].files.IsFolder();
    bool changed = setChanged;
    if (setChanged) {
        AddAllVolumesTrashFolder(now);
    } else {
        std::lock_guard lock(memberMutex_);
        for (Member& m : members_) {
            const FileStat stat = m.files.Stat();
            if (SameState(stat, m.stat)) continue;
            m.stat = stat;
            changed = true;
        }
    }
    // The home trash (made again when it went, so that the folder stays on
    // it and the members stay listed): a change there drops the pictures
    // and lists again.
    HomeFiles();
    const bool own = KavioFile::Update();
    if (changed || own) {
        std::lock_guard lock(memberMutex_);
        trashIcon_.reset();
    }
    if (changed && !own) KavioFolder::Event_Changed();
    return own || changed;
}

Picture KavioTrashFolder::Icon() {
    int size = IconSize.load() / 16 * 16;
    if (size < 12) size = 12;
    IconSize.store(size);
    const bool full = Count() > 0;
    {
        std::lock_guard lock(memberMutex_);
        if (trashIcon_ && trashIcon_->Width() == size && trashIconFull_ == full) return trashIcon_;
    }
    const Picture picture = imaging::NewPicture(size, size, 32, 1, 1);
    QImage& image = picture->Image();
    const QRectF source(0, 0, 128, 128);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, size, size), TrashPicture(full, false), source);
    }
    // The mask: black opaque, white transparent.
    QImage mask(size, size, QImage::Format_Grayscale8);
    mask.fill(Qt::white);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, size, size), TrashPicture(full, true), source);
    }
    mask.invertPixels();
    image.setAlphaChannel(mask);
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::lock_guard lock(memberMutex_);
    trashIcon_ = picture;
    trashIconFull_ = full;
    return picture;
}

void KavioTrashFolder::ReleaseImg() {
    {
        std::lock_guard lock(memberMutex_);
        trashIcon_.reset();
    }
    KavioFolder::ReleaseImg();
}

KavioTrashFolderRef KavioTrashFolder::New(const KavioFolderLoader* loader) { return Make<KavioTrashFolder>(loader); }

QString KavioTrashFolder::DisplayName() const { return MC::Trash(); }

int KavioTrashFolder::MoveFInto(const QList<FolderItem>& items) {
    try {
        // Nothing to move: no items, or only nil ones.
        if (std::all_of(items.cbegin(), items.cend(), [](const FolderItem& i) { return i.IsNull(); })) return 2;
        return FileAction::MoveFilesToTrash(items);
    } catch (const std::exception& e) {
        ErrMng::LogError(kKavioTrashFolderSender, e);
    } catch (...) {
        ErrMng::LogError(kKavioTrashFolderSender, QStringLiteral("MoveFInto: unexpected failure"));
    }
    return 1000;
}

bool KavioTrashFolder::IsChild(const KavioFile& file) const {
    try {
        if (MainThreadCallbackExecutor::IsMainThread()) {
            // As the file was last seen, by exact path against the home
            // trash and the volumes' trashes MountWatch knows: no disk is
            // asked here.
            const FolderItem item = file.LastKnownTrueItem();
            if (item.IsNull() || !file.LastKnownExists()) return false;
            const FolderItem parent = item.Parent();
            if (parent == KavioTrashPlaces::UserTrashFiles()) return true;
            for (const FolderItem& trash : KavioTrashPlaces::VolumeTrashes())
                if (parent == trash.Child(QStringLiteral("files"))) return true;
            return false;
        }
        const FolderItem item = file.TrueFolderItem();
        if (item.IsNull() || !item.Exists()) return false;
        return TrashFolders().contains(item.Parent());
    } catch (...) {
        ErrMng::LogCaught(kKavioTrashFolderSender, QStringLiteral("IsChild"));
        return false;
    }
}

} // namespace kavio
