// TMakeIcon: the background task that gives a list of files custom icons of
// 512 x 512 pixels made by one IconMaker, reports its progress, and at the end
// reveals the last file that still existed in the file manager (handed to the
// main thread). It writes no file of the user: only the desktop's metadata
// and our own icon pictures (IconMaker::ApplyIcon). A file whose icon could
// not be given (its picture not written, a full disk; the desktop keeping no
// custom icons) is told at the end, with the others, in one message.
//
// The maker is shared, not copied, and read afresh for every file, so changes
// made in a new icon window while the task runs reach the files not handled
// yet. The task does not poll for cancellation once running and archives
// nothing. Without a file list it ends with ErrorCode 4.
//
// Threads: made on the main thread, run on a worker; its parameters are set
// only by the constructors.
#pragma once

#include "fileops/icons/IconMaker.h"
#include "model/KavioFile.h"
#include "picture/edit/PicEditTask.h"
#include "tasks/Task.h"

#include <optional>
#include <vector>

namespace kavio {

class TMakeIcon : public Task, public NOTAttachParam {
public:
    static constexpr int ErrorNoList = 4;
    static constexpr int64_t kIconSide = 512;

    // No file list: the run ends with ErrorNoList.
    TMakeIcon();
    // A null maker gives a new maker with the default settings.
    TMakeIcon(std::vector<KavioFileRef> files, IconMakerRef maker);

    QString FullTypeName() const override { return QStringLiteral("TMakeIcon"); }

    const IconMakerRef& ParamMaker() const { return paramMaker_; }
    bool ParamShowAtFin() const { return paramShowAtFin_; }

protected:
    Variant RunTask(const Variant& param) override;

private:
    std::optional<std::vector<KavioFileRef>> paramKF_;
    IconMakerRef paramMaker_;
    bool paramShowAtFin_ = true;
};

} // namespace kavio
