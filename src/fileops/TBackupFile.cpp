/*
 * Copies one file next to itself and hands the original on, so that later work may change it.
 * RunTask settles which file is meant, compares it with a file already under the backup name and,
 * unless the bytes match, looks for a free name and copies through the engine. Failures come out
 * as an error code and an empty result. The item is kept under a mutex, and its path is all that
 * the archive methods store beside the marker.
 */
#include "fileops/TBackupFile.h"

#include "core/archive/DictionaryServices.h"
#include "fileops/TaskArchive.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/FileAction.h"
#include "runtime/FolderItemObject.h"
#include "runtime/files/CopyEngine.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kavio {

namespace {

const QString kMarker = QStringLiteral("Class:TBackupFile");
const QString kParamF = QStringLiteral("ParamF");

// Reads up to `size` bytes; fewer only at the end of the file or on an error.
ssize_t ReadFull(int fd, char* buffer, size_t size) {
    // A single read may stop short of the request. Filling the buffer keeps both files in step in
    // SameBytes; otherwise 4096 bytes from one and 1000 from the other would count as a
    // difference.
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += size_t(n);
    }
    return ssize_t(got);
}

// Two plain files (links not followed) with equal lengths and equal bytes.
bool SameBytes(const FolderItem& a, const FolderItem& b, const Task& task) {
    // O_NOFOLLOW makes a link fail to open, and O_NONBLOCK keeps a FIFO from holding the worker
    // before S_ISREG turns it down.
    int fa = open(a.PathBytes().constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    int fb = open(b.PathBytes().constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    bool same = fa >= 0 && fb >= 0;
    struct stat sa {}, sb {};
    same = same && fstat(fa, &sa) == 0 && fstat(fb, &sb) == 0 && S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) &&
           sa.st_size == sb.st_size;
    std::vector<char> ba(size_t(1) << 20), bb(ba.size());
    while (same && !task.IsCanceled()) {
        ssize_t na = ReadFull(fa, ba.data(), ba.size()), nb = ReadFull(fb, bb.data(), bb.size());
        // Two equal files of 2.5 MiB take four rounds: 1, 1 and 0.5 MiB, then 0 bytes, which ends
        // the loop with `same` still true. A file that grows meanwhile shows as na and nb
        // differing.
        same = na >= 0 && na == nb && memcmp(ba.data(), bb.data(), size_t(na)) == 0;
        if (na <= 0) break;
    }
    if (fa >= 0) close(fa);
    if (fb >= 0) close(fb);
    return same && !task.IsCanceled();
}

} // namespace

TBackupFile::TBackupFile() {
    SetTaskName(MC::Act_CreateFile());
    SetTaskInfo(MC::Waiting_r());
}

TBackupFile::TBackupFile(const FolderItem& file) : TBackupFile() { paramF_ = file; }

FolderItem TBackupFile::ParamF() const {
    std::lock_guard lock(paramMutex_);
    return paramF_;
}

void TBackupFile::SetParamF(const FolderItem& file) {
    std::lock_guard lock(paramMutex_);
    paramF_ = file;
}

QByteArray TBackupFile::BackupName(const QByteArray& name) {
    return BasicFileInfo::FInfo_GetNameBody(name) + "_old." + BasicFileInfo::FInfo_GetNameExtension(name);
}

bool TBackupFile::IsSameFile(const FolderItem& first, const FolderItem& second) const {
    if (first.IsNull() || second.IsNull() || !first.Exists() || !second.Exists()) return false;
    if (first.IsFolder() || second.IsFolder()) return false;
    // Equal lengths are not enough: a stale backup of the same size would
    // stand while the edit overwrites the original.
    return SameBytes(first, second, *this);
}

Variant TBackupFile::RunTask(const Variant& param) {
    FolderItem file = ParamF();
    if (BasicFileInfo::CheckBasicalFileErr(file)) {
        const FolderItem handed = FolderItemObject::FromVariant(param);
        // The file found in the parameter is stored too, so ParamF and an archive made later name
        // the file worked on.
        if (!handed.IsNull()) SetParamF(file = handed);
    }
    if (BasicFileInfo::CheckBasicalFileErr(file)) {
        SetErrorCode(ErrorMissing);
        return Variant();
    }
    SetTaskInfo(MC::FillMsg(MC::CopyX(), file.DisplayName()));
    const FolderItem folder = file.Parent();
    const QByteArray name = BackupName(file.NameBytes());
    if (IsSameFile(file, folder.ChildBytes(name))) {
        SetProgress(100);
        return FolderItemObject::ToVariant(file);
    }
    // A cancel during the comparison also answers false, so it must be caught here before a copy
    // starts.
    if (IsCanceled()) return Variant();
    const QByteArray freeName = FileAction::FindNameBytes(folder, name, QByteArray());
    const FolderItem target = freeName.isEmpty() ? FolderItem() : folder.ChildBytes(freeName);
    if (target.IsNull() || target.Exists()) {
        SetErrorCode(ErrorNameTaken);
        return Variant();
    }
    // Flushed before the task ends: the edit that follows must not be able
    // to outlive its backup in a crash.
    CopyEngine engine(&Progress(), Sys());
    int e = engine.Copy(file, target);
    // Finish runs even after a failed copy, but its error counts only when Copy had none: the
    // first cause decides the code. With e still 0 and no target, FailWith falls to ErrorNoBackup.
    const int flushed = engine.Finish();
    if (!e) e = flushed;
    if (e || !target.Exists()) {
        FailWith(e, ErrorNoBackup);
        return Variant();
    }
    SetProgress(100);
    return FolderItemObject::ToVariant(file);
}

DictionaryRef TBackupFile::ArchiveTask() const {
    const FolderItem file = ParamF();
    if (file.IsNull()) return nullptr;
    DictionaryRef d = Dictionary::Create();
    d->SetValue(Variant(kMarker), Variant(true));
    d->SetValue(Variant(kParamF), TaskArchive::PathValue(file));
    return d;
}

void TBackupFile::InitTaskWithArchive(const DictionaryRef& settings) {
    if (!settings || !settings->HasKey(Variant(kMarker))) return;
    // A marker without "ParamF" (never written) leaves the file as it is.
    if (settings->HasKey(Variant(kParamF))) SetParamF(TaskArchive::ItemFromValue(settings->Value(Variant(kParamF))));
}

} // namespace kavio
