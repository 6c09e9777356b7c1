#include "coreimage/dialogs/RegisterCoreImageDialogs.h"

#include "coreimage/dialogs/WinCICHueAdjust.h"
#include "coreimage/dialogs/WinCIColorControls.h"
#include "coreimage/dialogs/WinCIExposureAdjust.h"
#include "coreimage/dialogs/WinCIGammaAdjust.h"
#include "coreimage/dialogs/WinCustomCIHSVAdjust.h"
#include "coreimage/filters/TPicEditCoreImageFilter.h"
#include "folderview/commands/ofi/ViewerOFIOperations.h"

#include <memory>

namespace kavio {

namespace {

template <class W>
void Register(const char* dialogClass) {
    ZbCoreImageSettingDialog::RegisterDialogClass(QString::fromLatin1(dialogClass),
                                                  [] { return std::make_unique<W>(); });
}

} // namespace

void RegisterCoreImageDialogs() {
    Register<WinCICHueAdjust>("WinCICHueAdjust");
    Register<WinCIColorControls>("WinCIColorControls");
    Register<WinCIExposureAdjust>("WinCIExposureAdjust");
    Register<WinCIGammaAdjust>("WinCIGammaAdjust");
    Register<WinCustomCIHSVAdjust>("WinCustomCIHSVAdjust");

    ViewerOFIOperations::Current().NewCoreImageFilterTask =
        [](MivoImgEditor* editor, const ViewerOFIOperations::CIFilterRef& filter) -> ViewerOFIOperations::PicEditTaskRef {
        return std::make_shared<TPicEditCoreImageFilter>(editor, filter);
    };
}

} // namespace kavio
