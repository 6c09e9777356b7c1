/*
 * Gives the existing files of a list their icons, one after the other. For each file the shared
 * maker first creates the picture and then applies it, and refusals that come with a reason are
 * gathered on the way. Revealing the last file and telling the refusals belong to the main thread,
 * so both are posted there after the loop and the task does not wait for them.
 */
#include "fileops/icons/TMakeIcon.h"

#include "core/errors/LeftOutFiles.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "platform/files/NSWorkSpace.h"
#include "runtime/RuntimeException.h"

namespace kavio {

TMakeIcon::TMakeIcon() : paramMaker_(std::make_shared<IconMaker>()) { SetTaskName(MC::Act_CreateIcon()); }

TMakeIcon::TMakeIcon(std::vector<KavioFileRef> files, IconMakerRef maker)
    : paramKF_(std::move(files)), paramMaker_(maker ? std::move(maker) : std::make_shared<IconMaker>()) {
    SetTaskName(MC::Act_CreateIcon());
}

Variant TMakeIcon::RunTask(const Variant&) {
    // An empty list is not an error: the loop is skipped, so nothing is divided by n = 0, and the
    // task finishes normally.
    if (!paramKF_) {
        SetErrorCode(ErrorNoList);
        throw RuntimeException(QStringLiteral("TMakeIcon: no file list"));
    }
    SetTaskInfo(MC::FillMsg(MC::Msg_Doing_r(), MC::Act_CreateIcon()));
    const std::vector<KavioFileRef>& files = *paramKF_;
    const int64_t n = int64_t(files.size());
    KavioFileRef last;
    auto leftOut = std::make_shared<LeftOutFiles>();
    for (int64_t i = 1; i <= n; ++i) {
        const KavioFileRef& file = files[size_t(i - 1)];
        if (file && file->Exists()) {
            // Noted before the icon is made, so a file that got no icon can still be the one
            // revealed.
            last = file;
            if (const Picture icon = paramMaker_->CreateIconImg(file, kIconSide)) {
                QString why;
                if (!paramMaker_->ApplyIcon(file, icon, &why) && !why.isEmpty())
                    leftOut->Add(file->DisplayName(), LeftOutFiles::Why::NotWritten, why);
            }
        }
        // Three files give 33, 66 and 100; skipped files count too.
        SetProgress(int(i * 100 / n));
    }
    if (paramShowAtFin_ && last) {
        const FolderItem item = last->GetFolderItem();
        MainThreadCallbackExecutor::Post([item] {
            CocoaLibMod::NSWorkSpace::sharedWorkspace().selectFileInFileViewerRootedAtPath(item, FolderItem());
        });
    }
    // Every icon that could not be given is told once, with its reason.
    if (!leftOut->IsEmpty())
        MainThreadCallbackExecutor::Post([leftOut] { leftOut->Tell(MC::Act_CreateIcon()); });
    SetTaskInfo(MC::Finished());
    SetProgress(100);
    return Variant();
}

} // namespace kavio
