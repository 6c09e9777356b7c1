#include "picture/dialogs/PictureEditDialogs.h"

#include "picture/dialogs/WinPicEdit_Turn.h"
#include "picture/edit/PicEditDialogs.h"

namespace kavio {

void RegisterPictureEditDialogs() {
    PicEditDialogs::SetTurnDialogFactory([] { return std::make_unique<WinPicEdit_Turn>(); });
}

} // namespace kavio
