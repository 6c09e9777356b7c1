#include "picture/dialogs/PictureEditDialogs.h"

#include "picture/dialogs/WinPicEdit_Resizer.h"
#include "picture/dialogs/WinPicEdit_Turn.h"
#include "picture/edit/PicEditDialogs.h"

namespace kavio {

void RegisterPictureEditDialogs() {
    PicEditDialogs::SetTurnDialogFactory([] { return std::make_unique<WinPicEdit_Turn>(); });
    PicEditDialogs::SetSettingDialogFactory(PicEditDialogs::PictureResizer(),
                                            [] { return std::make_unique<WinPicEdit_Resizer>(); });
}

} // namespace kavio
