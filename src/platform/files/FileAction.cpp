/*
 * Deletes, copies, trashes, renames, reads and writes files, answering mostly with small codes
 * where nonzero means failure. Deletion walks the tree through open folder descriptors, while
 * copying goes through a CopyEngine that must be finished before its result counts. Trashing and
 * renaming first ask what the permissions would refuse, then try, then explain a failure from
 * facts read afresh. Free names come from a shared candidate generator and are only proposals, so
 * the later step must cope with a name taken meanwhile. Text is written to a new file first and
 * reaches its final name in one last step.
 */
#include "platform/files/FileAction.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/errors/ModMessage.h"
#include "core/prefs/SafeSave.h"
#include "messages/MC.h"
#include "platform/desktop/Trash.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/FdFile.h"
#include "platform/files/FreeName.h"
#include "platform/files/Refusals.h"
#include "runtime/files/CopyEngine.h"
#include "runtime/files/FileFacts.h"
#include "runtime/files/NewFileBeside.h"

#include <QtCore/QFile>
#include <QtCore/QStringDecoder>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace kavio::FileAction {

using FreeName::NameCandidates;
using FreeName::SplitForFreeName;

namespace {

const QString kFileActionSender = QStringLiteral("FileAction");

// The user is told why a name cannot be used; nothing else of these
// operations talks to the user.
void ShowRefusal(const QString& explanation) {
    ModMessage::Msg_ShowMessage(MC::Msg_FileAction_CannotUseThisName(), explanation, MC::OK(), QString(), 3);
}

// How many candidates the free-name loops try before giving up.
constexpr int kMaxTries = 1000000;

// A null child counts as taken, so the free-name loops move on to the next candidate instead of
// offering a name that gives no usable item.
bool NameTaken(const FolderItem& folder, const QByteArray& name) {
    FolderItem child = folder.ChildBytes(name);
    return child.IsNull() || child.Exists();
}

// ---------------------------------------------------------------- deletion

QString DeleteFailText(int code) {
    return QStringLiteral("Err@DeletFolder ") + MC::FillMsg(MC::Msg_Fail(), {MC::Act_DeleteFileFile()}) +
           QStringLiteral("errorcode:") + QString::number(code);
}

// Declared ahead because DeleteEntries and DeleteFolderAt call each other, one pair of calls for
// each level of the tree.
int DeleteFolderAt(int parentFd, const QByteArray& name, bool parentLocked, bool stop);

// Deletes the entries of the open folder `fd`, last listed first.
int DeleteEntries(int fd, bool folderLocked, bool stop) {
    // fdopendir takes over the descriptor it is given and closedir closes it. Working on a
    // duplicate keeps `fd` open for the stat and unlink calls that follow the listing.
    int dupFd = dup(fd);
    if (dupFd < 0) return Failed;
    DIR* dir = fdopendir(dupFd);
    if (!dir) {
        close(dupFd);
        return Failed;
    }
    // The names are collected before anything is removed, because what readdir returns for a
    // folder that changes during the walk is not specified.
    std::vector<QByteArray> names;
    while (struct dirent* ent = readdir(dir)) {
        if (strcmp(ent->d_name, ".") == 0 || strcmp(ent->d_name, "..") == 0) continue;
        names.emplace_back(ent->d_name);
    }
    closedir(dir);
    // Holds the first failure when stop is off, while the remaining entries are still tried. With
    // a, b, c listed, c goes first; if b then answers Locked and a answers Failed, the result is
    // Locked.
    int remembered = 0;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        FileStat st = FolderItem::StatAt(fd, it->constData());
        if (!st.exists) continue;  // gone meanwhile
        int code = 0;
        if (st.isFolder) {
            // The lock of the folder being emptied covers its direct entries. A subfolder is still
            // entered and emptied by its own lock state; the lock passed along here only keeps the
            // subfolder itself from being removed.
            code = DeleteFolderAt(fd, *it, folderLocked, stop);
        } else if (folderLocked || st.IsLocked()) {
            code = Locked;
        } else if (unlinkat(fd, it->constData(), 0) != 0 && errno != ENOENT) {
            // ENOENT is no failure: somebody else removed the entry after the stat, which is the
            // state wanted.
            code = Failed;
        }
        if (code) {
            if (stop) return code;
            if (!remembered) remembered = code;
        }
    }
    return remembered;
}

// Empties the named folder through its own descriptor, then removes it from its parent. A name
// that is not there gives 0. With stop set, a failure among the entries returns at once without a
// log line at this level; otherwise it is logged here, the folder stays, and the code climbs so
// that the enclosing folders stay too.
int DeleteFolderAt(int parentFd, const QByteArray& name, bool parentLocked, bool stop) {
    FileStat st = FolderItem::StatAt(parentFd, name.constData());
    if (!st.exists) return 0;
    // O_NOFOLLOW makes the open fail if a link has taken the folder's place since the stat, so the
    // deletion cannot be led out of the tree.
    int fd = openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Failed;
    int code = DeleteEntries(fd, st.IsLocked(), stop);
    close(fd);
    if (code && stop) return code;
    // Removing the folder is tried only once everything in it is gone. IsLocked decided for its
    // entries; for the folder itself the parent's lock and its own immutable flag decide.
    if (!code) {
        if (parentLocked || st.immutable)
            code = Locked;
        else if (unlinkat(parentFd, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            code = Failed;
    }
    if (code) ErrMng::LogError(QStringLiteral("ZbEx:FileAction"), DeleteFailText(code));
    return code;
}

// ---------------------------------------------------------------- trash

QString TrashFailText() { return MC::FillMsg(MC::Msg_Fail(), {MC::Act_MoveToTrash()}); }

// What the system would refuse of moving the item out of its folder, or of
// renaming it there, by their facts as they are now.
ItemPermissions::Refusal MoveOutRefusal(const FolderItem& item) {
    const Refusals::ItemFacts facts = Refusals::FactsNow(item);
    return ItemPermissions::MoveOut(facts.folder, facts.item, PermissionBits::Current());
}

// Reads the facts again at each call. SetFileNameWithUI uses it before trying and once more after
// a failure, when the facts may have changed.
ItemPermissions::Refusal RenameRefusal(const FolderItem& item) {
    const Refusals::ItemFacts facts = Refusals::FactsNow(item);
    return ItemPermissions::Rename(facts.folder, facts.item, PermissionBits::Current());
}

} // namespace

// ---------------------------------------------------------------- free names

QByteArray FindNameBytes(const FolderItem& folder, const QByteArray& name, const QByteArray& extension) {
    // The answer is free only at the moment it was tested, since nothing reserves it; callers have
    // to handle the name being taken before they use it. Empty when the folder is null or not a
    // folder, when the generator runs out, or after kMaxTries candidates.
    QByteArray body, suffix;
    SplitForFreeName(name, extension, &body, &suffix);
    if (folder.IsNull() || !folder.IsFolder()) return {};
    NameCandidates candidates(body, suffix);
    for (int i = 0; i < kMaxTries; ++i) {
        QByteArray candidate = candidates.Next();
        if (candidate.isEmpty()) return {};
        if (!NameTaken(folder, candidate)) return candidate;
    }
    return {};
}

// Goes through the file-system encoding both ways, because names are compared as bytes.
QString FindName(const FolderItem& folder, const QString& name, const QString& extension) {
    return QFile::decodeName(FindNameBytes(folder, QFile::encodeName(name), QFile::encodeName(extension)));
}

// ---------------------------------------------------------------- locks

bool IsItemLocked(const FolderItem& item) {
    if (item.Stat().IsLocked()) return true;
    // Removing or renaming an entry writes to its folder, so a locked parent locks the item as
    // well. Without a parent, only the item's own state counts.
    FolderItem parent = item.Parent();
    return !parent.IsNull() && parent.Stat().IsLocked();
}

// ---------------------------------------------------------------- deletion

int DeleteFolder(const FolderItem& item, bool stopAtFirstFailure) {
    if (BasicFileInfo::CheckBasicalFileErr(item)) return Missing;
    FolderItem parent = item.Parent();
    if (parent.IsNull()) return Failed;
    FileStat st = item.Stat();
    // Anything but a folder is removed directly, with the lock test made first. Folders take the
    // descriptor walk below, which makes its own lock tests at each level.
    if (!st.isFolder) {
        if (IsItemLocked(item)) return Locked;
        return item.Delete() == 0 ? Done : Failed;
    }
    // From here the walk uses names relative to open folders instead of full paths, so renaming a
    // folder higher up in the meantime does not send it elsewhere.
    int parentFd = open(parent.PathBytes().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return Failed;
    int code = DeleteFolderAt(parentFd, item.NameBytes(), parent.Stat().IsLocked(), stopAtFirstFailure);
    close(parentFd);
    return code;
}

// ---------------------------------------------------------------- copying

namespace {

// One item into the destination, merging into an existing folder of its name.
int CopyInto(CopyEngine& engine, const FolderItem& source, const FolderItem& destination) {
    // An existing folder receives the source under its own name; otherwise the destination is the
    // new name itself. Copying /a/pics to an existing folder /b aims at /b/pics, and at /b when
    // nothing is there. In the recursion the destination is the folder being merged into, so
    // entries keep their names.
    const bool destIsFolder = destination.IsFolder();
    FolderItem target = destIsFolder ? destination.ChildBytes(source.NameBytes()) : destination;
    if (!source.IsFolder()) return engine.Copy(source, target) == 0 ? Done : Failed;
    if (destination.Exists() && !destIsFolder) return Failed;
    // Into itself it would never end, also when a link leads there.
    FolderItem realSource = source.Canonical();
    // The target may not exist yet, so the real path of the folder that will hold it is compared.
    // Copying /a to /a/b aims at /a/b/a and is refused by the plain path; a link elsewhere that
    // leads to /a/b is refused by the resolved one.
    FolderItem realFolder = (destIsFolder ? destination : destination.Parent()).Canonical();
    if (target.IsNull() || target.IsInside(source) || (!realSource.IsNull() && realFolder.IsInside(realSource)))
        return Failed;
    // With nothing at the target the engine takes the whole tree in one call. Only an existing
    // folder is merged entry by entry, and the first failing entry ends the merge with the earlier
    // ones already copied.
    if (!target.Exists()) return engine.Copy(source, target) == 0 ? Done : Failed;
    if (!target.IsFolder()) return Failed;
    for (const FolderItem& entry : source.Children()) {
        int code = CopyInto(engine, entry, target);
        if (code) return code;
    }
    return Done;
}

} // namespace

int CopyFolderTo(const FolderItem& source, const FolderItem& destination) {
    if (BasicFileInfo::CheckBasicalFileErr(source) || destination.IsNull()) return Failed;
    // One batch: the destination's file system is flushed once, at the end.
    CopyEngine engine;
    int code = CopyInto(engine, source, destination);
    // Finish runs even after a failed copy, and the copy's own code then takes precedence. A copy
    // that went well still counts as Failed when the flush does not succeed.
    int flushed = engine.Finish();
    return code ? code : (flushed ? Failed : Done);
}

// Copies the item under the first proposed name that nobody else takes, with at most 100
// proposals. On failure the result is null and `error` holds an errno value: EINVAL for a null
// item, null folder or absent `freeName`, EEXIST when the proposals run out, otherwise what the
// engine reported.
FolderItem CopyUnderFreeName(const FolderItem& item, const FolderItem& folder,
                             const std::function<QByteArray()>& freeName, int* error, FileSys* sys) {
    constexpr int kNameTries = 100;
    int e = EINVAL;
    if (!item.IsNull() && !folder.IsNull() && freeName) {
        for (int tries = 0; tries < kNameTries; ++tries) {
            const QByteArray name = freeName();
            if (name.isEmpty()) {
                e = EEXIST;
                break;
            }
            const FolderItem target = folder.ChildBytes(name);
            // A fresh engine for each try, so that FailedItem and the final flush speak of this
            // attempt alone.
            CopyEngine engine(nullptr, sys);
            e = engine.Copy(item, target);
            // The name was taken since it was proposed: nothing of ours is
            // there, and the next proposal is tried.
            if (e == EEXIST && engine.FailedItem() == target) continue;
            // An EEXIST about something other than the target itself is no clash of the proposed
            // name, so it ends the loop like other errors; another name would not help.
            if (e) break;
            e = engine.Finish();
            if (!e) {
                if (error) *error = 0;
                return target;
            }
            // Not on disk for sure: gone again, if what is there is still ours.
            engine.Discard(target);
            break;
        }
    }
    if (error) *error = e;
    return {};
}

// ---------------------------------------------------------------- trash

QString TrashFailureReason(const TrashFailure& failure) {
    // On a read-only disk no trash can be made either, and a move off a
    // read-only mount is refused as a move to another disk (EXDEV) before it
    // is refused as a write: the disk is why the item could not be moved.
    if (failure.readOnlyDisk || failure.error == EROFS) return Refusals::ReadOnlyDiskText();
    // The more exact causes come first: a refusal found in the permissions, then a lock, then
    // trouble with the trash itself. The bare errno is consulted only when none of these was
    // recorded.
    if (failure.refusal != ItemPermissions::Refusal::None) return Refusals::Text(failure.refusal);
    if (failure.code == Locked) return MC::LeftOut_NotWritable();
    if (failure.noTrash) return MC::TrashWhy_NoTrash();
    if (failure.noFreeName) return MC::TrashWhy_NoFreeName();
    switch (failure.error) {
    case EACCES:
    case EPERM: return MC::LeftOut_NotWritable();
    case ENOENT: return MC::LeftOut_Vanished();
    // No errno was recorded. The text for EIO stands in, because strerror(0) would describe a
    // success.
    case 0: return MC::FillMsg(MC::TrashWhy_System(), QString::fromLocal8Bit(std::strerror(EIO)));
    default: return MC::FillMsg(MC::TrashWhy_System(), QString::fromLocal8Bit(std::strerror(failure.error)));
    }
}

// Tries the whole list and returns the first failing code in list order, or 0. If the first item
// is locked, the second moves and the third fails, the result is Locked and `failures` gains two
// records. Null or vanished items are skipped without a record, so a list of nothing else gives 0,
// while an empty list gives Failed.
int MoveFilesToTrash(const QList<FolderItem>& items, QList<TrashFailure>* failures) {
    try {
        if (items.isEmpty()) return Failed;
        int first = 0;
        for (const FolderItem& item : items) {
            if (BasicFileInfo::CheckBasicalFileErr(item)) continue;
            int code = 0;
            TrashFailure failure(item);
            if (item.Parent().IsNull()) {
                // Without a parent, as for the root folder, there is nothing to move the item out
                // of; it is reported as having no trash.
                code = Failed;
                failure.noTrash = true;
            } else if (const ItemPermissions::Refusal refused = MoveOutRefusal(item);
                       refused != ItemPermissions::Refusal::None) {
                // A refusal known beforehand is only recorded: the trash is not asked and nothing
                // is logged.
                code = Locked;
                failure.refusal = refused;
            } else {
                desktop::TrashResult r = desktop::MoveToTrash(item);
                if (r.error) {
                    code = Failed;
                    failure.error = r.error;
                    // The circumstances are stored at the moment of failure, because
                    // TrashFailureReason later works from this record and does not look at the
                    // disk.
                    failure.readOnlyDisk = Refusals::OnReadOnlyDisk(item);
                    failure.noFreeName = r.noFreeName;
                    // A trash that cannot be had for the item at all.
                    failure.noTrash = !r.noFreeName && item.Exists() && desktop::PrepareTrashFor(item) != 0;
                    if (r.noFreeName) {
                        ErrMng::LogError(kFileActionSender, TrashFailText() +
                                                      QStringLiteral(" -- err:can't get direction in the Trash:") +
                                                      item.Name());
                    } else {
                        ErrMng::LogError(kFileActionSender, TrashFailText() + QStringLiteral(" -- errcode=") +
                                                      QString::number(r.error) + QStringLiteral(",Path=") +
                                                      item.NativePath());
                    }
                    LogMng::AddToLog(kFileActionSender, QStringLiteral("MoveFilesToTrash -- ") + r.detail);
                }
            }
            if (code && !first) first = code;
            if (code && failures) {
                failure.code = code;
                failures->append(failure);
            }
        }
        return first;
    } catch (const std::exception& e) {
        // An exception ends the whole batch. Items already moved stay in the trash and records
        // already appended stay in the list, but Caught replaces any earlier code.
        QString message = QString::fromLocal8Bit(e.what());
        if (auto* re = dynamic_cast<const RuntimeException*>(&e)) message = re->Message();
        ErrMng::LogError(kFileActionSender, QStringLiteral("MoveFilesToTrash:Error ") + message);
        return Caught;
    }
}

// ---------------------------------------------------------------- renaming

int SetFileNameWithUI(const FolderItem& item, const QString& newName, FolderItem* renamed) {
    // Set before anything can fail, so that a caller gets the unchanged item back from every
    // failing path; `finish` overwrites it on success.
    if (renamed) *renamed = item;
    if (BasicFileInfo::CheckBasicalFileErr(item)) return Failed;
    const QString current = item.Name();
    const QByteArray newBytes = QFile::encodeName(newName);
    // Only identical bytes mean there is nothing to do. A name that differs in case alone is a
    // real rename and goes on.
    if (newName.compare(current, Qt::CaseInsensitive) == 0 && newBytes == item.NameBytes()) return Done;
    // What the system would refuse is told before anything is tried, and so
    // is what it refused when it was tried.
    if (const ItemPermissions::Refusal refused = RenameRefusal(item); refused != ItemPermissions::Refusal::None) {
        Refusals::Tell(MC::Act_Rename(), {{item, Refusals::Text(refused)}});
        return Locked;
    }
    // Explains a failed rename to the user and picks the code. The three permission errors give
    // Locked, as a refusal found beforehand does, and other errors give Failed.
    const auto refusedBySystem = [&item](int e) {
        LogMng::AddToLog(kFileActionSender,
                         QStringLiteral("SetFileNameWithUI -- errcode=%1,Path=%2").arg(e).arg(item.NativePath()));
        Refusals::Tell(MC::Act_Rename(), {{item, Refusals::Why(item, e, RenameRefusal(item))}});
        return e == EACCES || e == EPERM || e == EROFS ? Locked : Failed;
    };
    // The name rules come after the permission test, so an item that cannot be renamed at all is
    // explained as such even if the name is bad too. An empty name fails without a message.
    if (newName.isEmpty()) return Failed;
    if (newName.startsWith(QLatin1Char('.'))) {
        ShowRefusal(MC::Msg_FileAction_CannotStartWithDot());
        return Failed;
    }
    if (newName.contains(QLatin1Char(':'))) {
        ShowRefusal(MC::Msg_FileAction_CannotUseColon());
        return Failed;
    }
    // A slash separates the parts of a path and a zero character ends a C string, so neither can
    // stand in a file name.
    if (newName.contains(QLatin1Char('/')) || newName.contains(QChar(0))) {
        ShowRefusal(QString());
        return Failed;
    }
    FolderItem parent = item.Parent();
    if (parent.IsNull()) return Failed;
    // Identical names have returned already, so this is true for a change such as "Photo.jpg" to
    // "photo.jpg".
    const bool caseOnly = newName.compare(current, Qt::CaseInsensitive) == 0;

    // Successful renames end here, which keeps the trash entry and `renamed` in step with the new
    // name. The candidate may differ from the name asked for, so it is passed in.
    auto finish = [&](const QByteArray& name) {
        const FolderItem now = parent.ChildBytes(name);
        // An item renamed in the trash keeps its trash entry.
        desktop::TrashItemMoved(item, now);
        if (renamed) *renamed = now;
        return Done;
    };

    if (caseOnly) {
        FolderItem target = parent.ChildBytes(newBytes);
        FileStat a = item.Stat(), b = target.Stat();
        if (b.exists && a.device == b.device && a.inode == b.inode) {
            // A file system that ignores case sees one item: rename it in place.
            if (rename(item.PathBytes().constData(), target.PathBytes().constData()) != 0) return refusedBySystem(errno);
            return finish(newBytes);
        }
        // Another item, or another item's trash entry, holds that exact name:
        // the free-name rule below.
        if (!desktop::TrashEntryTaken(parent, newBytes)) {
            int e = item.Rename(newBytes);
            if (e == 0) return finish(newBytes);
            // EEXIST means the name was taken after the stat; control then falls through to the
            // free-name loop instead of failing.
            if (e != EEXIST) return refusedBySystem(e);
        }
    }
    QByteArray body, ext;
    // Splits at the last dot: "a.tar.gz" gives the body "a.tar" and the extension "gz". A leading
    // dot was refused above, so the body is not empty here; "name." gives "name" and an empty
    // extension.
    int dot = int(newBytes.lastIndexOf('.'));
    if (dot >= 0) {
        body = newBytes.left(dot);
        ext = newBytes.mid(dot + 1);
    } else {
        body = newBytes;
    }
    QByteArray splitBody, suffix;
    SplitForFreeName(body, ext, &splitBody, &suffix);
    NameCandidates candidates(splitBody, suffix);
    for (int i = 0; i < kMaxTries; ++i) {
        QByteArray candidate = candidates.Next();
        if (candidate.isEmpty()) return Failed;
        // The item already has this name. NameTaken would find the item itself and pass the name
        // over, and the item would end up with a later candidate for no reason.
        if (candidate == item.NameBytes()) return finish(candidate);
        // In a trash, a name is free only when no entry has it either.
        if (NameTaken(parent, candidate) || desktop::TrashEntryTaken(parent, candidate)) continue;
        // The tests above are only a first look. If the name is taken in between, Rename answers
        // EEXIST and the loop goes on to the next candidate.
        int e = item.Rename(candidate);
        if (e == 0) return finish(candidate);
        if (e != EEXIST) return refusedBySystem(e);
    }
    return Failed;
}

// ---------------------------------------------------------------- text files

TextInputStream::TextInputStream(std::unique_ptr<QFile> file) : file_(std::move(file)) {}
TextInputStream::~TextInputStream() = default;

// A stream that is closed or has no file reads as empty instead of failing.
QByteArray TextInputStream::ReadAll() { return file_ && file_->isOpen() ? file_->readAll() : QByteArray(); }

QByteArray TextInputStream::Read(int64_t maxBytes) {
    return file_ && file_->isOpen() ? file_->read(maxBytes) : QByteArray();
}

// Ends a line at LF, CR or CRLF and leaves the ending out: "a\r\nb\rc" reads as "a", "b" and "c".
// A blank line and the end of the file both give an empty array, so a reading loop has to ask
// EndOfFile.
QByteArray TextInputStream::ReadLine() {
    if (!file_ || !file_->isOpen()) return {};
    QByteArray line;
    char c;
    while (file_->getChar(&c)) {
        if (c == '\n') break;
        if (c == '\r') {
            char next;
            // Peeking takes CRLF as one ending, yet leaves any other byte after a CR for the next
            // line.
            if (file_->peek(&next, 1) == 1 && next == '\n') file_->getChar(&next);
            break;
        }
        line += c;
    }
    return line;
}

bool TextInputStream::EndOfFile() const { return !file_ || !file_->isOpen() || file_->atEnd(); }

// Closes the Qt side only. For a stream from OpenTextFile the descriptor itself is released when
// the stream, and with it the FdFile, is destroyed.
void TextInputStream::Close() {
    if (file_) file_->close();
}

// Takes ownership of the new file. What is written goes there, and the target is not replaced
// before Close.
TextOutputStream::TextOutputStream(std::unique_ptr<files::NewFile> file) : file_(std::move(file)) {}

TextOutputStream::~TextOutputStream() = default;

// The first error sticks: later writes answer false, and Close then discards the new file, so a
// half-written text does not replace the old one.
bool TextOutputStream::Write(const QByteArray& bytes) {
    if (!file_ || file_->Fd() < 0 || error_ != 0) return false;
    error_ = SafeSave::WriteAll(file_->Fd(), bytes);
    return error_ == 0;
}

bool TextOutputStream::Write(const QString& text) { return Write(text.toUtf8()); }

bool TextOutputStream::WriteLine(const QString& text) { return Write(text.toUtf8() + '\n'); }

// Has to be called, and its answer checked: a successful Write alone says nothing about the
// target, since this is the step that replaces it.
bool TextOutputStream::Close() {
    if (!file_ || file_->Fd() < 0) return false;
    // The data is on the disk before the file takes the target's name.
    if (error_ == 0) error_ = file_->Replace();
    if (error_ == 0) return true;
    file_->Discard();
    return false;
}

std::unique_ptr<TextInputStream> OpenTextFile(const FolderItem& file) {
    if (BasicFileInfo::CheckBasicalFileErr(file)) return nullptr;
    auto f = std::make_unique<FdFile>();
    // The path's own bytes: a name that is not UTF-8 still opens.
    int fd = open(file.PathBytes().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    // Opening a folder for reading succeeds on Linux, so it has to be ruled out here. Asking the
    // descriptor rather than the path makes sure the answer is about what was opened.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    // From this call on the descriptor belongs to the FdFile, which closes it on failure too; a
    // second close here could hit a number already reused.
    if (!f->OpenFd(fd, QIODevice::ReadOnly)) return nullptr;
    return std::make_unique<TextInputStream>(std::move(f));
}

std::unique_ptr<TextOutputStream> CreateTextFile(const FolderItem& file, int* error) {
    // Stands as the answer for a null item or a link that leads nowhere; the result of OpenBeside
    // then replaces it, 0 on success.
    if (error) *error = ENOENT;
    if (file.IsNull()) return nullptr;
    // Writing goes to the file a link points to, as a plain write would.
    FolderItem target = file.IsAlias() ? file.ResolveAlias() : file;
    if (target.IsNull()) return nullptr;
    auto newFile = std::make_unique<files::NewFile>();
    const int e = newFile->OpenBeside(target.PathBytes(), ".kavio-write-");
    if (error) *error = e;
    if (e != 0) return nullptr;
    // The replacement is a different file under the same name, so the mode and attributes of the
    // existing one are carried over to it beforehand.
    FileFacts::Keep(target.PathBytes(), newFile->Fd(), FileFacts::What::ModeAndAttributes, kFileActionSender);
    return std::make_unique<TextOutputStream>(std::move(newFile));
}

// A maximum of 0 or less means no limit. The empty result is ambiguous: it stands for an empty
// file, a missing one, one too large and one that cannot be opened, of which only the last two are
// logged here.
QByteArray ReadTextFileBytes(const FolderItem& file, int64_t maximum) {
    if (BasicFileInfo::CheckBasicalFileErr(file)) return {};
    auto tooLarge = [&] {
        ErrMng::LogError(kFileActionSender, QStringLiteral("ReadTextFile:") +
                                      MC::FillMsg(MC::Msg_FileAction_FailToOpenText_TooLarge(),
                                                  {file.Name(), QString::number(maximum)}));
        return QByteArray();
    };
    if (maximum > 0 && file.Length() > maximum) return tooLarge();
    auto stream = OpenTextFile(file);
    if (!stream) {
        ErrMng::LogError(kFileActionSender, QStringLiteral("ReadTextFile:") + MC::FillMsg(MC::Msg_Fail(), {MC::Act_OpenFile()}) +
                                      QLatin1Char(':') + file.Name());
        return {};
    }
    QByteArray bytes;
    if (maximum > 0) {
        // The file may have grown since its length was read: never take more.
        bytes = stream->Read(maximum + 1);
        // With a maximum of 100, 101 bytes were asked for: receiving 101 shows that the file is
        // over the limit, while exactly 100 is still accepted.
        if (bytes.size() > maximum) return tooLarge();
    } else {
        bytes = stream->ReadAll();
    }
    stream->Close();
    return bytes;
}

// Decodes as UTF-8 unless told otherwise. A failed read comes out as an empty string, like an
// empty file.
QString ReadTextFile(const FolderItem& file, std::optional<QStringConverter::Encoding> encoding, int64_t maximum) {
    QByteArray bytes = ReadTextFileBytes(file, maximum);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}

// With `keep`, an existing file makes the call fail and stays as it is. Without it, the content is
// replaced as a whole through CreateTextFile, which follows a link and keeps mode and attributes.
// True also requires that the file is there afterwards.
bool WriteTextFile(const FolderItem& file, const QByteArray& bytes, bool keep) {
    if (file.IsNull()) return false;
    if (keep) {
        if (file.Exists()) return false;
        FolderItem parent = file.Parent();
        if (parent.IsNull()) return false;
        // Written beside the target, then linked in without replacing: a file
        // that appeared meanwhile stays untouched.
        files::NewFile newFile;
        if (newFile.OpenIn(parent.PathBytes(), ".kavio-write-") != 0) {
            ErrMng::LogError(kFileActionSender, QStringLiteral("CreateTextFile:") +
                                          MC::FillMsg(MC::Msg_Fail(), {MC::Act_CreateFile()}) + QLatin1Char('@') +
                                          file.NativePath());
            return false;
        }
        // The Exists test above is just an early way out; it is Place that settles whether the
        // name is still free, and a nonzero answer makes the call fail.
        const bool ok = SafeSave::WriteAll(newFile.Fd(), bytes) == 0 && newFile.Place(file.NameBytes()) == 0;
        return ok && file.Exists();
    }
    auto stream = CreateTextFile(file);
    if (!stream) {
        ErrMng::LogError(kFileActionSender, QStringLiteral("CreateTextFile:") + MC::FillMsg(MC::Msg_Fail(), {MC::Act_CreateFile()}) +
                                      QLatin1Char('@') + file.NativePath());
        return false;
    }
    // After a failed Write, Close is not reached, so the stream goes away without the target
    // having been replaced.
    if (!stream->Write(bytes) || !stream->Close()) return false;
    return file.Exists();
}

// Writes UTF-8, the encoding ReadTextFile assumes by default.
bool WriteTextFile(const FolderItem& file, const QString& text, bool keep) {
    return WriteTextFile(file, text.toUtf8(), keep);
}

} // namespace kavio::FileAction
