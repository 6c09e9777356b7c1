/*
 * The constructor registers the class before an instance can be copied by type name. RunTask then
 * drops everything but a picture with pixels and does the write in a blocking main-thread call.
 */
#include "picture/viewer/TSetImgToClipBoard.h"

#include "core/archive/ArchiveService.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "runtime/Picture.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <mutex>

namespace kavio {

namespace {

// Rebuilt by type name (Task::Copy).
void RegisterSetImgToClipBoardClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        Task::RegisterTaskClasses();
        ArchiveService::RegisterClass<TSetImgToClipBoard>(ArchiveService::kTypeNameClassNumber,
                                                          QStringLiteral("TSetImgToClipBoard"));
    });
}

} // namespace

TSetImgToClipBoard::TSetImgToClipBoard() {
    RegisterSetImgToClipBoardClass();
    SetTaskName(QStringLiteral("SetImgtoClipBoard"));
}

Variant TSetImgToClipBoard::RunTask(const Variant& param) {
    // Nil and plain values never reach the cast; they become a null picture and end at the next
    // check.
    const Picture picture = param.IsObject() ? param.ObjectAs<PictureObject>() : nullptr;
    if (!picture || picture->Image().isNull()) return Variant();
    // The worker waits while the main thread copies the pixels and writes.
    MainThreadCallbackExecutor::Call<bool>([&picture] {
        // The captured reference to the caller's local stays valid because Call does not return
        // before this body ends.
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard) return false;
        clipboard->setImage(picture->Image().copy());
        return true;
    });
    return Variant();
}

} // namespace kavio
