// TGetImgFromClipBoard: the first member of the clipboard viewer's edit
// chain. It ignores its parameter and answers the picture the system
// clipboard holds when it runs (nil when it holds none), so the edit that
// follows works on what is on the clipboard at that moment.
//
// Name "GetClipBoardImg"; not visible: the progress window never shows it
// and a group does not count it. It sets no error, so it never stops its
// group. Archives nothing; stored by type name.
//
// Threads: made on the main thread, run on a worker. The clipboard belongs
// to the main thread: the worker hands the read over
// (MainThreadCallbackExecutor) and waits for it; when the application is
// shutting down the hand-over is refused and the answer is nil. Run on the
// main thread it reads at once.
#pragma once

#include "tasks/Task.h"

namespace kavio {

class TGetImgFromClipBoard : public Task {
public:
    TGetImgFromClipBoard();

    QString FullTypeName() const override { return QStringLiteral("TGetImgFromClipBoard"); }

protected:
    Variant RunTask(const Variant& param) override;
};

} // namespace kavio
