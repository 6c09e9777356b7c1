// TSetImgToClipBoard: the last member of the clipboard viewer's edit chain.
// Given a picture it puts a copy of it on the system clipboard; given
// anything else (nil when the chain found no picture or the edit made none)
// it leaves the clipboard as it is. Its answer is always nil.
//
// Name "SetImgtoClipBoard"; visible (the progress window shows
// ":SetImgtoClipBoard" while a nameless group runs it). It sets no error, so
// it never stops its group. Archives nothing; stored by type name.
//
// Threads: made on the main thread, run on a worker, which hands the write
// over to the main thread (MainThreadCallbackExecutor) and waits for it; the
// pixels are copied there, so the clipboard never shares them with the
// worker. When the application is shutting down nothing is written.
#pragma once

#include "tasks/Task.h"

namespace kavio {

class TSetImgToClipBoard : public Task {
public:
    TSetImgToClipBoard();

    QString FullTypeName() const override { return QStringLiteral("TSetImgToClipBoard"); }

protected:
    Variant RunTask(const Variant& param) override;
};

} // namespace kavio
