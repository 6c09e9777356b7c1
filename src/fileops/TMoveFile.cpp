/*
 * Moves one item to a wished path, or to a free variant of its name, and hands on the item at its
 * new place. RunTask takes the source from the task or else from the parameter, checks the
 * destination's folder, then lets the engine move and flush before it judges the outcome. Source
 * and destination share one mutex, and the archive methods reach them through the same locking
 * accessors.
 */
#include "fileops/TMoveFile.h"

#include "core/archive/DictionaryServices.h"
#include "fileops/TaskArchive.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/FileAction.h"
#include "runtime/FolderItemObject.h"
#include "runtime/files/CopyEngine.h"

namespace kavio {

namespace {

const QString kTMoveFileMarker = QStringLiteral("Class:TMoveFile");
const QString kParamSource = QStringLiteral("ParamSource");
const QString kParamDest = QStringLiteral("ParamDest");

} // namespace

TMoveFile::TMoveFile() {
    SetTaskName(MC::Act_Move());
    SetTaskInfo(MC::Waiting_r());
}

TMoveFile::TMoveFile(const FolderItem& source, const FolderItem& destination) : TMoveFile() {
    // Written without the lock: no other thread can hold the object while it is being constructed.
    source_ = source;
    dest_ = destination;
}

FolderItem TMoveFile::ParamSource() const {
    std::lock_guard lock(paramMutex_);
    return source_;
}

FolderItem TMoveFile::ParamDest() const {
    std::lock_guard lock(paramMutex_);
    return dest_;
}

void TMoveFile::SetParamSource(const FolderItem& source) {
    std::lock_guard lock(paramMutex_);
    source_ = source;
}

void TMoveFile::SetParamDest(const FolderItem& destination) {
    std::lock_guard lock(paramMutex_);
    dest_ = destination;
}

Variant TMoveFile::RunTask(const Variant& param) {
    // Items are paths: the task works on whatever lies there when it runs.
    FolderItem source = ParamSource();
    const FolderItem dest = ParamDest();
    if (BasicFileInfo::CheckBasicalFileErr(source)) {
        const FolderItem handed = FolderItemObject::FromVariant(param);
        if (!handed.IsNull()) SetParamSource(source = handed);
    }
    if (BasicFileInfo::CheckBasicalFileErr(source)) {
        SetErrorCode(ErrorMissing);
        return Variant();
    }
    const FolderItem folder = dest.Parent();
    // The destination itself need not exist, only its folder; a bad destination gets the same code
    // as a missing source.
    if (dest.IsNull() || folder.IsNull() || !folder.IsFolder()) {
        SetErrorCode(ErrorMissing);
        return Variant();
    }
    SetTaskInfo(MC::Move());
    const QByteArray freeName = FileAction::FindNameBytes(folder, dest.NameBytes(), QByteArray());
    const FolderItem target = freeName.isEmpty() ? FolderItem() : folder.ChildBytes(freeName);
    if (target.IsNull() || target.Exists()) {
        SetErrorCode(ErrorNameTaken);
        return Variant();
    }
    CopyEngine engine(&Progress(), Sys());
    const int e = engine.Move(source, target);
    const int flushed = engine.Finish();
    // The item has arrived, so it is handed on although an error code is set. This must be tested
    // before the general failure below, which hands on nothing.
    if (!e && !engine.SourcesLeft().isEmpty()) {
        // Moved across file systems, but the source stays beside its copy.
        SetErrorCode(ErrorSourceLeft);
        return FolderItemObject::ToVariant(target);
    }
    if (e || flushed || !target.Exists()) {
        // The move's own error wins over the flush's; when both are 0 the target is missing and
        // ErrorNotMoved is set, unless the task was cancelled.
        FailWith(e ? e : flushed, ErrorNotMoved);
        return Variant();
    }
    SetProgress(100);
    return FolderItemObject::ToVariant(target);
}

DictionaryRef TMoveFile::ArchiveTask() const {
    // Unlike the backup task, a move with no items set still archives: the marker alone is
    // written.
    DictionaryRef d = Dictionary::Create();
    d->SetValue(Variant(kTMoveFileMarker), Variant(true));
    const FolderItem source = ParamSource(), dest = ParamDest();
    if (!source.IsNull()) d->SetValue(Variant(kParamSource), TaskArchive::PathValue(source));
    if (!dest.IsNull()) d->SetValue(Variant(kParamDest), TaskArchive::PathValue(dest));
    return d;
}

void TMoveFile::InitTaskWithArchive(const DictionaryRef& settings) {
    if (!settings || !settings->HasKey(Variant(kTMoveFileMarker))) return;
    // Each key is optional; one that is absent leaves the item already set.
    if (settings->HasKey(Variant(kParamSource)))
        SetParamSource(TaskArchive::ItemFromValue(settings->Value(Variant(kParamSource))));
    if (settings->HasKey(Variant(kParamDest)))
        SetParamDest(TaskArchive::ItemFromValue(settings->Value(Variant(kParamDest))));
}

} // namespace kavio
