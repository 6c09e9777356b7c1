/*
 * Hooks the file operations into the archive, the copy-and-move service and the error log, all
 * inside one guarded call that later callers skip.
 */
#include "fileops/FileOps.h"

#include "core/archive/ArchiveService.h"
#include "core/errors/ErrMng.h"
#include "fileops/TBackupFile.h"
#include "fileops/TMoveFile.h"
#include "fileops/copymove/CopyMoveExecutorService.h"
#include "model/CopyMoveService.h"
#include "runtime/files/FileNotes.h"

#include <mutex>

namespace kavio::FileOps {

void Init() {
    static std::once_flag once;
    // Threads that arrive meanwhile wait here until the first has finished; if a registration
    // throws, the flag stays unset and the next call runs the block again.
    std::call_once(once, [] {
        Task::RegisterTaskClasses();
        ArchiveService::RegisterClass<TBackupFile>(ArchiveService::kTypeNameClassNumber, QStringLiteral("TBackupFile"));
        ArchiveService::RegisterClass<TMoveFile>(ArchiveService::kTypeNameClassNumber, QStringLiteral("TMoveFile"));
        CopyMoveServices::SetService(std::make_shared<CopyMoveExecutorService>());
        FileNotes::SetHandler([](const QString& sender, const QString& message) { ErrMng::LogError(sender, message); });
    });
}

} // namespace kavio::FileOps
