/*
 * Turns the reason a tab's save wrote nothing into a question or a message, then into a new save
 * where one is wanted. The result tells the failed save who reports the end: true means it is
 * handled here, through the save that followed or through LedTo, and false leaves it to the
 * caller. The saves started here may fail in turn and come back through the same handler, so a tab
 * can pass through it several times.
 */
#include "viewers/PictureViewerSaveFailed.h"

#include "core/errors/ModMessage.h"
#include "messages/MC.h"
#include "picture/edit/SaveFailureText.h"
#include "picture/viewer/document/ImgFileSaver.h"

namespace kavio::PictureViewerMng {

namespace {

enum class ChangedAnswer { SaveAs, Overwrite, Cancel };

// The file was replaced or rewritten by another program since the picture
// was read (or last saved). Save As is the default: it loses nothing.
ChangedAnswer AskChangedOnDisk(const FolderItem& file) {
    switch (ModMessage::Msg_ShowMessage_3_Button(MC::FillMsg(MC::Msg_SaveImg_ChangedOnDisk_q(), file.DisplayName()),
                                                 MC::Msg_SaveImg_ChangedOnDiskDet(), MC::SaveAs_r(), MC::Cancel(),
                                                 MC::OverWrite(), 2)) {
    case MessageButton::Action: return ChangedAnswer::SaveAs;
    case MessageButton::Alternate: return ChangedAnswer::Overwrite;
    // A dialog closed without a choice counts as Cancel, so the file is never overwritten by
    // default.
    case MessageButton::Cancel:
    case MessageButton::None: break;
    }
    return ChangedAnswer::Cancel;
}

// A save led on to: one that did not start learns its end here.
bool LedTo(bool started, const SaveEnded& ended) {
    // SavePictureAs returns false without calling `ended`, for instance when its dialog is
    // cancelled. The nil item is then reported here, and true is returned all the same, so that
    // the first save does not report the end again.
    if (!started && ended) ended(FolderItem());
    return true;
}

} // namespace

bool LeadOnAfterFailedSave(const std::weak_ptr<PictureViewerStatus>& tab, bool fallBackToSaveAs,
                           const SaveEnd& end, const SaveEnded& ended) {
    const PictureViewerStatusRef status = tab.lock();
    if (!status) return false;
    switch (end.failure) {
    case SaveEnd::Failure::ChangedOnDisk:
        switch (AskChangedOnDisk(end.target)) {
        case ChangedAnswer::SaveAs: return LedTo(SavePictureAs(status, ended), ended);
        case ChangedAnswer::Overwrite:
            // The state found on disk is accepted before the save is repeated, so that the change
            // just answered for does not raise the same question again.
            if (const EditablePictureRef img = status->Img()) img->AcceptFileOnDisk(end.found);
            return LedTo(SavePicture(status, fallBackToSaveAs, ended), ended);
        case ChangedAnswer::Cancel: return false;
        }
        return false;
    case SaveEnd::Failure::UnwritableType:
    case SaveEnd::Failure::WriteFailed:
        // The reason is told before the fallback is looked at, so the user hears it even when no
        // Save As follows.
        SaveFailureText::TellSaveFailed(end.failure == SaveEnd::Failure::UnwritableType
                                            ? SaveFailureText::UnwritableType(end.target)
                                            : SaveFailureText::For(end.target, end.err, end.why, end.fileRefused));
        if (!fallBackToSaveAs) return false;
        return LedTo(SavePictureAs(status, ended), ended);
    case SaveEnd::Failure::Refused:
        ImgFileSaver::TellCannotWrite(end.target, end.fileRefused);
        if (!fallBackToSaveAs) return false;
        return LedTo(SavePictureAs(status, ended), ended);
    case SaveEnd::Failure::Gone:
        // Moved or deleted by another program: where to save is asked.
        if (!fallBackToSaveAs) return false;
        return LedTo(SavePictureAs(status, ended), ended);
    case SaveEnd::Failure::None:
    // Nothing to tell and nothing to lead on to: the caller reports the end.
    case SaveEnd::Failure::Quiet: break;
    }
    return false;
}

} // namespace kavio::PictureViewerMng
