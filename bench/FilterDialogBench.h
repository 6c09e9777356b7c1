// What the benchmarks of the Core Image setting windows share: the windows
// and the filter each edits (KAVIO_CORE_IMAGE_DIALOGS(X) calls X(window
// class, filter class) once a window), the photo of PhotoBench.h at 24 or 18 MP,
// and the viewer's picture view that shows it fitted, which the windows
// preview into. Main thread only, as the windows are.
#pragma once

#include "PhotoBench.h"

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
#include "coreimage/filters/CellFilters.h"
#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/EdgeFilters.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/MotionFilters.h"
#include "coreimage/filters/TileFilters.h"
#include "coreimage/filters/ZbCustomCIHSVAdjust.h"
#include "folderview/panels/single/MivoImgViewEdit.h"

#include <QtCore/QSize>

#define KAVIO_CORE_IMAGE_DIALOGS(X)                                                                               \
    X(WinCICHueAdjust, ZbCIHueAdjust)                                                                             \
    X(WinCICrystallize, ZbCICrystallize)                                                                          \
    X(WinCIColorControls, ZbCIColorControls)                                                                      \
    X(WinCIExposureAdjust, ZbCIExposureAdjust)                                                                    \
    X(WinCIGammaAdjust, ZbCIGammaAdjust)                                                                          \
    X(WinCustomCIHSVAdjust, ZbCustomCIHSVAdjust)                                                                  \
    X(WinCIBloom, ZbCIBloom)                                                                                      \
    X(WinCIGloom, ZbCIGloom)                                                                                      \
    X(WinCIEdgeWork, ZbCIEdgeWork)                                                                                \
    X(WinCIEdges, ZbCIEdges)                                                                                      \
    X(WinCIPixellate, ZbCIPixellate)                                                                              \
    X(WinCIPointillize, ZbCIPointillize)                                                                          \
    X(WinCISepiaTone, ZbCISepiaTone)                                                                              \
    X(WinCIColorPosterize, ZbCIColorPosterize)                                                                    \
    X(WinCIKaleidoscope, ZbCIKaleidoscope)                                                                        \
    X(WinCITriangleTile, ZbCITriangleTile)                                                                        \
    X(WinCIUnsharpMask, ZbCIUnsharpMask)                                                                          \
    X(WinCIGaussianBlur, ZbCIGaussianBlur)                                                                        \
    X(WinCIMotionBlur, ZbCIMotionBlur)                                                                            \
    X(WinCINoiseReduction, ZbCINoiseReduction)                                                                    \
    X(WinCIZoomBlur, ZbCIZoomBlur)

namespace kavio::bench {

// The picture view's size: a 1024 × 683 view.
inline const QSize kPreview(1024, 683);

// The photo of about that many megapixels: 24 (6000 × 4000) or 18 (the same
// scaled to 5184 × 3456, 17.9 MP).
inline const Picture& PhotoOf(int64_t megapixels) {
    if (megapixels != 18) return Photo().photo;
    static const Picture scaled = PictureObject::FromImage(
        Photo().photo->Image().scaled(5184, 3456, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 72, 72, 32,
        false);
    return scaled;
}

// The picture view of the viewer, shown, with the photo fitted and painted
// once, as the viewer shows it before the user chooses a filter: its fitted
// copy of the photo is made then, not during what is measured after.
struct FittedView {
    MivoImgViewEdit view;
    explicit FittedView(const Picture& photo) {
        view.setGeometry(0, 0, kPreview.width(), kPreview.height());
        view.show();
        view.SetImage(photo);
        view.SetScalAuto(1);
        (void)view.grab();
    }
};

} // namespace kavio::bench
