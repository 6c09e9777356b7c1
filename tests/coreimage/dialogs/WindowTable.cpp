// The table of setting windows the tests run over.
#include "DialogFixtures.h"

#include "coreimage/dialogs/WinCICHueAdjust.h"
#include "coreimage/dialogs/WinCIColorControls.h"
#include "coreimage/dialogs/WinCIExposureAdjust.h"
#include "coreimage/dialogs/WinCIGammaAdjust.h"
#include "coreimage/dialogs/WinCustomCIHSVAdjust.h"
#include "coreimage/filters/ColorFilters.h"
#include "messages/MC.h"

namespace kavio::test {

namespace {

template <class W, class F>
WindowRow Row(const char* name, int height, CIDialogs::TextKey title,
              std::vector<std::pair<const char*, const char*>> texts, QStringList order) {
    return {name,
            [] { return std::unique_ptr<CIDialogFrame>(new W); },
            [] { return ZbCoreImage::ZbCIFilterRef(std::make_shared<F>()); },
            height,
            title,
            std::move(texts),
            std::move(order)};
}

} // namespace

const std::vector<WindowRow>& Windows() {
    static const std::vector<WindowRow> rows{
        Row<WinCICHueAdjust, ZbCIHueAdjust>("WinCICHueAdjust", 161, &MC::Act_HueAdjust, {{"LbHue", "0"}},
                                            {"inputAngle"}),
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
    };
    return rows;
}

} // namespace kavio::test
