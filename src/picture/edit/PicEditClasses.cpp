/*
 * Registers the task classes and then the picture edits with the archive service, once per process
 * however often it is called.
 */
#include "picture/edit/PicEditClasses.h"

#include "core/archive/ArchiveService.h"
#include "picture/edit/TCopyPicture.h"
#include "picture/edit/TOpenImage.h"
#include "picture/edit/TPicEditChangeColor.h"
#include "picture/edit/TPicEditClop.h"
#include "picture/edit/TPicEditFilter.h"
#include "picture/edit/TPicEditReflect.h"
#include "picture/edit/TPicEditResizer.h"
#include "picture/edit/TPicEditRotate.h"
#include "picture/edit/TPicEditTurn.h"
#include "picture/edit/TSavePicture.h"

#include <mutex>

namespace kavio::PicEditClasses {

void RegisterClasses() {
    static std::once_flag once;
    // Concurrent callers wait here until the first has finished, so none goes on with half the
    // classes registered. If a registration throws, the flag stays unset and the next call starts
    // again from the top.
    std::call_once(once, [] {
        Task::RegisterTaskClasses();
        using ArchiveService::RegisterClass;
        RegisterClass<TPicEditChangeColor>(2000, QStringLiteral("TPicEditChangeColor"));
        RegisterClass<TPicEditFilter>(2002, QStringLiteral("TPicEditFilter"));
        RegisterClass<TPicEditReflect>(2003, QStringLiteral("TPicEditReflect"));
        RegisterClass<TPicEditRotate>(2005, QStringLiteral("TPicEditRotate"));
        RegisterClass<TPicEditTurn>(2006, QStringLiteral("TPicEditTurn"));
        RegisterClass<TPicEditResizer>(2008, QStringLiteral("TPicEditResizer"));
        // These four share one class number, so only the name string tells them apart; it must
        // stay unique and match the name in edits already stored.
        RegisterClass<TPicEditClop>(ArchiveService::kTypeNameClassNumber, QStringLiteral("TPicEditClop"));
        RegisterClass<TOpenImage>(ArchiveService::kTypeNameClassNumber, QStringLiteral("TOpenImage"));
        RegisterClass<TCopyPicture>(ArchiveService::kTypeNameClassNumber, QStringLiteral("TCopyPicture"));
        RegisterClass<TSavePicture>(ArchiveService::kTypeNameClassNumber, QStringLiteral("TSavePicture"));
    });
}

} // namespace kavio::PicEditClasses
