// PictureViewerMng: opening a list of pictures, one after another.
#include "viewers/PictureViewerMng.h"

#include "core/errors/ErrMng.h"
#include "messages/MC.h"

#include <QtCore/QCoreApplication>

namespace kavio::PictureViewerMng {

TOpenPictureInDefaultViewer::TOpenPictureInDefaultViewer(QList<KavioFileRef> pictures) : files_(std::move(pictures)) {
    SetTaskName(MC::Act_OpenFile());
    SetTaskInfo(MC::Waiting_r());
    if (files_.isEmpty()) ReqCancel();
}

Variant TOpenPictureInDefaultViewer::RunTask(const Variant&) {
    // No icon of the file and no look at the disk: the task runs on the main
    // thread, which a slow disk must never hold.
    const int count = int(files_.size());
    for (int i = 0; i < count && !canceled_.load(); ++i) {
        const KavioFileRef& file = files_[i];
        if (file) {
            SetTaskInfo(MC::FillMsg(MC::Opening_r(), file->LastKnownItem().DisplayName()));
            Open(file);
            // The posted showing of the viewer and other queued work run
            // between two pictures (not after the last: the caller's event
            // loop serves them, timers included).
            if (i + 1 < count) QCoreApplication::processEvents();
        }
        SetProgress(int(double(i) / count * 100.0));
    }
    SetTaskInfo(MC::Finished());
    files_.clear();
    return Variant();
}

void OpenBackground(const QList<KavioFileRef>& pictures) {
    const auto task = std::make_shared<TOpenPictureInDefaultViewer>(pictures);
    task->Run();
    ErrMng::LogError(QStringLiteral("PictureViewerMng.OpenBackground"),
                     QStringLiteral("このメソッドはサポートされません。代わりにメインスレッドで実行します。"));
}

} // namespace kavio::PictureViewerMng
