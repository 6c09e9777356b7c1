/*
 * Hands PicEditDialogs a factory for each dialog, so no dialog is built here and each call of a
 * factory makes a new one.
 */
#include "picture/dialogs/PictureEditDialogs.h"

#include "picture/dialogs/WinFilterCustom.h"
#include "picture/dialogs/WinPicEdit_HSV.h"
#include "picture/dialogs/WinPicEdit_Resizer.h"
#include "picture/dialogs/WinPicEdit_Turn.h"
#include "picture/edit/PicEditDialogs.h"

namespace kavio {

void RegisterPictureEditDialogs() {
    PicEditDialogs::SetTurnDialogFactory([] { return std::make_unique<WinPicEdit_Turn>(); });
    // These factories are filed under the edit they serve; the turn and filter dialogs have
    // setters of their own.
    PicEditDialogs::SetSettingDialogFactory(PicEditDialogs::PictureResizer(),
                                            [] { return std::make_unique<WinPicEdit_Resizer>(); });
    PicEditDialogs::SetSettingDialogFactory(PicEditDialogs::ChangeColorHSV(),
                                            [] { return std::make_unique<WinPicEdit_HSV>(); });
    PicEditDialogs::SetFilterDialogFactory([] { return std::make_unique<WinFilterCustom>(); });
}

} // namespace kavio
