// PictureViewerMng: opening a list of pictures, one after another.
#include "viewers/PictureViewerMng.h"

#include "core/errors/ErrMng.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"

#include <QtCore/QCoreApplication>

namespace kavio::PictureViewerMng {

TOpenPictureInDefaultViewer::TOpenPictureInDefaultViewer(const FList* pictures) {
    SetTaskName(MC::Act_OpenFile());
    SetTaskInfo(MC::Waiting_r());
    if (pictures && pictures->Count() > 0) {
        files_ = std::make_unique<FList>(*pictures);
    } else {
        ReqCancel();
    }
}

QImage TOpenPictureInDefaultViewer::GetIcon() const { return icon_.isNull() ? Task::GetIcon() : icon_; }

Variant TOpenPictureInDefaultViewer::RunTask(const Variant&) {
    if (files_) {
        files_->Update();
        const int count = files_->Count();
        for (int i = 0; i < count && !canceled_.load(); ++i) {
            const FolderItem item = files_->GetFileAtIndex(i);
            if (!BasicFileInfo::CheckBasicalFileErr(item)) {
                SetTaskInfo(MC::FillMsg(MC::Opening_r(), item.DisplayName()));
                const KavioFileRef file = KavioFile::New(item);
                file->IconSize = 32;
                if (const Picture icon = file->Icon(true)) icon_ = icon->Image();
                Open(file);
                // The posted showing of the viewer and other queued work run
                // between two pictures (not after the last: the caller's
                // event loop serves them, timers included).
                if (i + 1 < count) QCoreApplication::processEvents();
            }
            SetProgress(int(double(i) / count * 100.0));
        }
    }
    SetTaskInfo(MC::Finished());
    files_.reset();
    return Variant();
}

void OpenBackground(const FList& pictures) {
    const auto task = std::make_shared<TOpenPictureInDefaultViewer>(&pictures);
    task->Run();
    ErrMng::LogError(QStringLiteral("PictureViewerMng.OpenBackground"),
                     QStringLiteral("このメソッドはサポートされません。代わりにメインスレッドで実行します。"));
}

} // namespace kavio::PictureViewerMng
