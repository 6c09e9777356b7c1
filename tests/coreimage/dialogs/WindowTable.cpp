// The table of setting windows the tests run over.
#include "DialogFixtures.h"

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
#include "messages/MC.h"

namespace kavio::test {

namespace {

// Builds one table row from a window class W and the filter class F it edits. Both must be named
// at the call, since no argument tells them; the other arguments are what the tests expect of the
// window: its height, its title, the label texts it opens with, and the keys in the order an
// update sets them. The title is passed as the address of a message function, so its text is
// looked up when a test asks for it and not when the table is built.
template <class W, class F>
WindowRow Row(const char* name, int height, CIDialogs::TextKey title,
              std::vector<std::pair<const char*, const char*>> texts, QStringList order) {
    // The values are matched to WindowRow's members by position, so their order here must follow
    // the struct. The two lambdas capture nothing and make a new object at each call: a row owns
    // no live window, and a test can't leave a changed slider or filter behind for the next one.
    // The name is passed as a string because C++ gives no portable way to get it from W.
    return {name,
            [] { return std::unique_ptr<CIDialogFrame>(new W); },
            [] { return ZbCoreImage::ZbCIFilterRef(std::make_shared<F>()); },
            height,
            title,
            std::move(texts),
            std::move(order)};
}

} // namespace

// Label texts also fix the number of decimals: "0" for the hue window, "0.0" for the HSV window's
// hue, "0.50" for a centre. The key list is about order, not about labels: the kaleidoscope window
// has three labels but two keys, because LbX and LbY go together into inputCenter, which is set
// before inputAngle. The HSV row takes a logging chain as its filter, and its keys carry the index
// of the chain member: saturation and brightness on member 1, then the angle on member 0.
const std::vector<WindowRow>& Windows() {
    // A local static is built once, at the first call, so the table is ready even for a test that
    // asks for it while other static objects are still being set up. When adding a row, take the
    // title and the opening texts from the window and not from the filter: the colour-control
    // window is titled Act_BrightnessAndContrast although its filter's display name is
    // Act_AdjustColor.
    static const std::vector<WindowRow> rows{
        Row<WinCICHueAdjust, ZbCIHueAdjust>("WinCICHueAdjust", 161, &MC::Act_HueAdjust, {{"LbHue", "0"}},
                                            {"inputAngle"}),
        Row<WinCICrystallize, ZbCICrystallize>("WinCICrystallize", 161, &MC::Act_Crystallize, {{"LbRadius", "20.0"}},
                                               {"inputRadius"}),
        Row<WinCIColorControls, ZbCIColorControls>(
            "WinCIColorControls", 187, &MC::Act_BrightnessAndContrast,
            {{"LbSat", "1.00"}, {"LbBri", "0.00"}, {"LbCont", "1.00"}},
            {"inputSaturation", "inputBrightness", "inputContrast"}),
        Row<WinCIExposureAdjust, ZbCIExposureAdjust>("WinCIExposureAdjust", 161, &MC::Act_ExposureAdjust,
                                                     {{"LbEV", "0.00"}}, {"inputEV"}),
        Row<WinCIGammaAdjust, ZbCIGammaAdjust>("WinCIGammaAdjust", 161, &MC::Act_GammaAdjust, {{"LbPow", "0.75"}},
                                               {"inputPower"}),
        Row<WinCustomCIHSVAdjust, LoggedHsvChain>(
            "WinCustomCIHSVAdjust", 261, &MC::Act_AdjustColor, {{"LbHue", "0.0"}, {"LbSat", "1.00"}, {"LbBri", "0.00"}},
            {"1:inputSaturation", "1:inputBrightness", "0:inputAngle"}),
        Row<WinCIBloom, ZbCIBloom>("WinCIBloom", 204, &MC::Act_Bloom, {{"LbRad", "10.0"}, {"LbInt", "1.00"}},
                                   {"inputRadius", "inputIntensity"}),
        Row<WinCIGloom, ZbCIGloom>("WinCIGloom", 204, &MC::Act_Gloom, {{"LbRad", "10.0"}, {"LbInt", "1.00"}},
                                   {"inputRadius", "inputIntensity"}),
        Row<WinCIEdgeWork, ZbCIEdgeWork>("WinCIEdgeWork", 152, &MC::Act_EdgeWork, {{"LbRad", "3.0"}}, {"inputRadius"}),
        Row<WinCIEdges, ZbCIEdges>("WinCIEdges", 147, &MC::Act_FindEdge, {{"LbInt", "1.00"}}, {"inputIntensity"}),
        Row<WinCIPixellate, ZbCIPixellate>("WinCIPixellate", 147, &MC::Act_Pixellate, {{"LbSize", "8.0"}},
                                           {"inputScale", "inputCenter"}),
        Row<WinCIPointillize, ZbCIPointillize>("WinCIPointillize", 147, &MC::Act_Pointillize, {{"LbRad", "20.0"}},
                                               {"inputRadius"}),
        Row<WinCISepiaTone, ZbCISepiaTone>("WinCISepiaTone", 147, &MC::Act_SepiaTone, {{"LbInt", "1.00"}},
                                           {"inputIntensity"}),
        Row<WinCIColorPosterize, ZbCIColorPosterize>("WinCIColorPosterize", 147, &MC::Act_Posterize,
                                                     {{"LbLevel", "6.00"}}, {"inputLevels"}),
        Row<WinCIKaleidoscope, ZbCIKaleidoscope>("WinCIKaleidoscope", 261, &MC::Act_Kaleidoscope,
                                                 {{"LbAngle", "0.0"}, {"LbX", "0.50"}, {"LbY", "0.50"}},
                                                 {"inputCenter", "inputAngle"}),
        Row<WinCITriangleTile, ZbCITriangleTile>(
            "WinCITriangleTile", 323, &MC::Act_TriangleTile,
            {{"LbAngle", "0.0"}, {"LbWidth", "100.0"}, {"LbX", "0.50"}, {"LbY", "0.50"}},
            {"inputCenter", "inputAngle", "inputWidth"}),
        Row<WinCIUnsharpMask, ZbCIUnsharpMask>("WinCIUnsharpMask", 204, &MC::Act_Sharp,
                                               {{"LbRad", "2.5"}, {"LbInt", "1.00"}}, {"inputRadius", "inputIntensity"}),
        Row<WinCIGaussianBlur, ZbCIGaussianBlur>("WinCIGaussianBlur", 147, &MC::Act_SoftFocus, {{"LbRad", "10.0"}},
                                                 {"inputRadius"}),
        Row<WinCIMotionBlur, ZbCIMotionBlur>("WinCIMotionBlur", 212, &MC::Act_MotionBlur,
                                             {{"LbAngle", "0.0"}, {"LbRad", "20.0"}}, {"inputAngle", "inputRadius"}),
        Row<WinCINoiseReduction, ZbCINoiseReduction>("WinCINoiseReduction", 212, &MC::Act_NoiseReduction,
                                                     {{"LbLevel", "0.00"}, {"LbSharp", "0.40"}},
                                                     {"inputNoiseLevel", "inputSharpness"}),
        Row<WinCIZoomBlur, ZbCIZoomBlur>("WinCIZoomBlur", 261, &MC::Act_ZoomBlur,
                                         {{"LbAmt", "20.00"}, {"LbX", "0.50"}, {"LbY", "0.50"}},
                                         {"inputCenter", "inputAmount"}),
    };
    // The reference stays valid until the program ends, so callers may keep it or pointers to
    // single rows.
    return rows;
}

} // namespace kavio::test
