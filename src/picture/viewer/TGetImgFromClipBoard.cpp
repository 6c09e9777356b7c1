#include "picture/viewer/TGetImgFromClipBoard.h"

#include "core/archive/ArchiveService.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "runtime/Picture.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <mutex>
#include <optional>

namespace kavio {

namespace {

// Rebuilt by type name (Task::Copy).
void RegisterGetImgFromClipBoardClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        Task::RegisterTaskClasses();
        ArchiveService::RegisterClass<TGetImgFromClipBoard>(ArchiveService::kTypeNameClassNumber,
                                                            QStringLiteral("TGetImgFromClipBoard"));
    });
}

// Main thread: the clipboard's picture, a null image when it holds none.
QImage ClipBoardImageNow() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasImage()) return QImage();
    // A copy of our own: nothing of it stays shared with the clipboard.
    return clipboard->image().copy();
}

} // namespace

TGetImgFromClipBoard::TGetImgFromClipBoard() {
    RegisterGetImgFromClipBoardClass();
    SetTaskName(QStringLiteral("GetClipBoardImg"));
    SetVisible(false);
}

Variant TGetImgFromClipBoard::RunTask(const Variant&) {
    const std::optional<QImage> image = MainThreadCallbackExecutor::Call<QImage>([] { return ClipBoardImageNow(); });
    if (!image || image->isNull()) return Variant();
    return Variant(PictureObject::FromImage(*image));
}

} // namespace kavio
