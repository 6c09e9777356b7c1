/*
 * Links names to window types, and filter edits to the command table. One factory for each of 21
 * window classes is filed under a string key. A window is built only when its factory is called,
 * so registration itself creates no widgets. The last step sets the function through which folder
 * window commands obtain an edit task for a filter. Both parts must be in place before the first
 * edit that relies on them.
 */
#include "coreimage/dialogs/RegisterCoreImageDialogs.h"

#include "coreimage/dialogs/WinCIBloom.h"
#include "coreimage/dialogs/WinCICHueAdjust.h"
#include "coreimage/dialogs/WinCIColorControls.h"
#include "coreimage/dialogs/WinCIColorPosterize.h"
#include "coreimage/dialogs/WinCICrystallize.h"
#include "coreimage/dialogs/WinCIEdgeWork.h"
#include "coreimage/dialogs/WinCIEdges.h"
#include "coreimage/dialogs/WinCIExposureAdjust.h"
#include "coreimage/dialogs/WinCIGammaAdjust.h"
#include "coreimage/dialogs/WinCIGaussianBlur.h"
#include "coreimage/dialogs/WinCIGloom.h"
#include "coreimage/dialogs/WinCIKaleidoscope.h"
#include "coreimage/dialogs/WinCIMotionBlur.h"
#include "coreimage/dialogs/WinCINoiseReduction.h"
#include "coreimage/dialogs/WinCIPixellate.h"
#include "coreimage/dialogs/WinCIPointillize.h"
#include "coreimage/dialogs/WinCISepiaTone.h"
#include "coreimage/dialogs/WinCITriangleTile.h"
#include "coreimage/dialogs/WinCIUnsharpMask.h"
#include "coreimage/dialogs/WinCIZoomBlur.h"
#include "coreimage/dialogs/WinCustomCIHSVAdjust.h"
#include "coreimage/filters/TPicEditCoreImageFilter.h"
#include "folderview/commands/ofi/ViewerOFIOperations.h"

#include <memory>

namespace kavio {

namespace {

// W is the type to build and dialogClass the key it is filed under. The compiler does not compare
// the two, so a renamed class needs both parts of its call below changed together.
template <class W>
void Register(const char* dialogClass) {
    // The factory captures nothing, so it stays valid after this call returns; each run builds a
    // new window and hands its ownership to the caller.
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
    Register<WinCIGaussianBlur>("WinCIGaussianBlur");
    Register<WinCIMotionBlur>("WinCIMotionBlur");
    Register<WinCIZoomBlur>("WinCIZoomBlur");
    Register<WinCIUnsharpMask>("WinCIUnsharpMask");
    Register<WinCINoiseReduction>("WinCINoiseReduction");
    Register<WinCIBloom>("WinCIBloom");
    Register<WinCIGloom>("WinCIGloom");
    Register<WinCISepiaTone>("WinCISepiaTone");
    Register<WinCIColorPosterize>("WinCIColorPosterize");
    Register<WinCIEdgeWork>("WinCIEdgeWork");
    Register<WinCIEdges>("WinCIEdges");
    Register<WinCICrystallize>("WinCICrystallize");
    Register<WinCIPixellate>("WinCIPixellate");
    Register<WinCIPointillize>("WinCIPointillize");
    Register<WinCIKaleidoscope>("WinCIKaleidoscope");
    Register<WinCITriangleTile>("WinCITriangleTile");

    // Assignment replaces whatever function was set before. Each call makes a new shared task from
    // the editor and filter it is given, and the lambda holds no state between calls.
    ViewerOFIOperations::Current().NewCoreImageFilterTask =
        [](MivoImgEditor* editor, const ViewerOFIOperations::CIFilterRef& filter) -> ViewerOFIOperations::PicEditTaskRef {
        return std::make_shared<TPicEditCoreImageFilter>(editor, filter);
    };
}

} // namespace kavio
