// The picture window's menu bindings: item names of the application's bar
// and the window base's commands that serve them while the window is in
// front.
#include "picture/viewer/WinPictureViewer.h"

#include "runtime/menus/MenuWindow.h"

#include <vector>

namespace kavio {

namespace {

struct PicMenuBinding {
    const char* name;
    bool (PictureViewerBaseWindow::*plain)();
};

const std::vector<PicMenuBinding>& PicMenuBindings() {
    using W = PictureViewerBaseWindow;
    static const std::vector<PicMenuBinding> bindings = {
        {"ViewOrgsize", &W::_ViewOrgsize_Action},
        {"ViewLarge", &W::_ViewLarge_Action},
        {"EditCopy", &W::_EditCopy_Action},
        {"EditSelectAll", &W::_EditSelectAll_Action},
        {"ViewReSize", &W::_ViewReSize_Action},
        {"ViewInputSize", &W::_ViewInputSize_Action},
        {"FileClose", &W::_FileClose_Action},
        {"FileCloseAll", &W::_FileCloseAll_Action},
        {"EditUndo", &W::_EditUndo_Action},
        {"EditRedo", &W::_EditRedo_Action},
        {"FileSaveSeve", &W::_FileSaveSeve_Action},
        {"FileSaveSeveAs", &W::_FileSaveSeveAs_Action},
        {"FilePrintPic", &W::_FilePrintPic_Action},
        {"FileInfo", &W::_FileInfo_Action},
        {"FileAddtoFavorite", &W::_FileAddtoFavorite_Action},
        {"SlideStart", &W::_SlideStart_Action},
        {"WindowFullScreen", &W::_WindowFullScreen_Action},
        {"ViewToolbar", &W::_ViewToolbar_Action},
        {"ViewGuide", &W::_ViewGuide_Action},
        {"EditSelectNone", &W::_EditSelectNone_Action},
        {"ViewSmall", &W::_ViewSmall_Action},
        {"EditSelectInput", &W::_EditSelectInput_Action},
    };
    return bindings;
}

} // namespace

void WinPictureViewer::AddMenuHandlers() {
    MenuHandlers& handlers = MenuWindow::For(this)->Handlers;
    PictureViewerBaseWindow* w = this; // the handlers live as long as the window
    for (const PicMenuBinding& b : PicMenuBindings())
        handlers.Add(QString::fromLatin1(b.name), [w, h = b.plain] { return (w->*h)(); });
}

QStringList WinPictureViewer::MenuHandlerNames() {
    QStringList names;
    for (const PicMenuBinding& b : PicMenuBindings()) names << QString::fromLatin1(b.name);
    return names;
}

} // namespace kavio
