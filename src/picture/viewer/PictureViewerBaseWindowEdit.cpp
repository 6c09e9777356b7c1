// The picture window's commands on the current tab's picture: undo and redo,
// saving over its file or under a new name, and printing it.
#include "picture/viewer/PictureViewerBaseWindow.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/errors/ModMessage.h"
#include "export/print/PicturePagePrinter.h"
#include "export/print/kavioPrintingMng.h"
#include "folderview/commands/ofi/ViewerOFIHooks.h"
#include "messages/MC.h"
#include "picture/viewer/PictureViewerInterface.h"
#include "tasks/AppQuitLocker.h"
#include "viewers/PictureViewerMng.h"

#include <QtCore/QTimer>

namespace kavio {

namespace {

// The tab's editable picture; none without a file, or when it cannot be
// read (told to the developer log).
EditablePictureRef PicEditImgOf(const PictureViewerStatusRef& tab) {
    if (!tab->File) return nullptr;
    try {
        return tab->GetImg();
    } catch (const std::exception& e) {
        LogMng::AddToLog(QStringLiteral("PictureViewerBaseWindow"), QStringLiteral("no picture: ") + ErrMng::MessageOf(e));
        return nullptr;
    }
}

// Saves the tab over its file once no edit holds its picture: Ctrl+S
// pressed while a turn or a filter still runs saves what that edit makes
// instead of doing nothing. The wait holds a quit lock, so that a quit
// meanwhile waits for the save too.
void SaveWhenNoEditRuns(const std::weak_ptr<PictureViewerStatus>& tab, const std::weak_ptr<PictureViewerInterface>& vif,
                        const std::shared_ptr<AppQuitLocker>& hold) {
    const PictureViewerStatusRef me = tab.lock();
    if (!me || !me->File) return;
    const EditablePictureRef img = PicEditImgOf(me);
    if (!img) return;
    if (img->IsLocked()) {
        QTimer::singleShot(30, [tab, vif, hold] { SaveWhenNoEditRuns(tab, vif, hold); });
        return;
    }
    // A save over the file that does not go ahead asks for another place.
    if (PictureViewerMng::SavePicture(me, true)) {
        if (const std::shared_ptr<PictureViewerInterface> window = vif.lock()) window->Redraw();
    }
}

} // namespace

bool PictureViewerBaseWindow::_EditUndo_Action() {
    const std::shared_ptr<PictureViewerInterface> vif = vif_;
    if (!vif) return true;
    const EditablePictureRef img = PicEditImgOf(CurrentStatus());
    if (!img || !img->EnableUndo()) return true;
    img->Undo(); // refused and logged while an edit holds the picture
    vif->Redraw();
    return true;
}

bool PictureViewerBaseWindow::_EditRedo_Action() {
    const std::shared_ptr<PictureViewerInterface> vif = vif_;
    if (!vif) return true;
    const EditablePictureRef img = PicEditImgOf(CurrentStatus());
    if (!img || !img->EnableRedo()) return true;
    img->Redo();
    vif->Redraw();
    return true;
}

bool PictureViewerBaseWindow::_FileSaveSeve_Action() {
    const std::shared_ptr<PictureViewerInterface> vif = vif_;
    if (!vif) return true;
    const PictureViewerStatusRef tab = CurrentStatus();
    if (!tab->File) return true;
    SaveWhenNoEditRuns(tab, vif, AppQuitLocker::Create());
    return true;
}

bool PictureViewerBaseWindow::_FileSaveSeveAs_Action() {
    const std::shared_ptr<PictureViewerInterface> vif = vif_;
    if (!vif) return true;
    const PictureViewerStatusRef tab = CurrentStatus();
    if (!tab->File) return true;
    if (PictureViewerMng::SavePictureAs(tab)) vif->Redraw();
    return true;
}

// Shows the file-information window when it is hidden, closes it when it is
// shown; it follows the current tab's file by itself.
bool PictureViewerBaseWindow::_FileInfo_Action() {
    ViewerOFIHooks::SetInfoWindowVisible(!ViewerOFIHooks::IsInfoWindowVisible());
    return true;
}

bool PictureViewerBaseWindow::_FilePrintPic_Action() {
    const EditablePictureRef img = PicEditImgOf(CurrentStatus());
    const Picture picture = img ? img->Picture(false) : nullptr;
    if (!picture) {
        ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_Fail(), MC::Act_PrintImg()),
                                    MC::FillMsg(MC::Msg_NotFound(), MC::Img()), MC::OK(), QString(), 1);
        return true;
    }
    // Cancelled: no graphics, and the page printer prints nothing.
    PicturePagePrinter printer(kavioPrintingMng::GetPrinter(), 1, 1);
    printer.MinResolution = 72;
    printer.ShouldTurnImg = true;
    printer.DrawPicture(picture);
    printer.Print();
    return true;
}

} // namespace kavio
