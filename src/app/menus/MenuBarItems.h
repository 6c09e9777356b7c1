// Items: the accessors of the Go, Picture, Option, Window and Help menus'
// items, each named like its item (Items::MPicLastAction()). Each looks the
// item up on the application's bar (Menus::CurrentBar) every time and
// answers it as its class; nullptr when there is no bar or the bar holds no
// item of that name (and index). An item of another class than the accessor
// answers raises IllegalCastException.
//
// Main thread only.
#pragma once

#include "runtime/menus/MenuItem.h"

#include <cstdint>

namespace kavio {

class FileMenuItem;
class PictureFilterMenu;
class PicturePluginMenu;

namespace Items {

#define KAVIO_MENU_ITEMS(X)                                                                                        \
    X(MMove) X(ViewBack) X(ViewPrev) X(ViewComputer) X(ViewDesktop) X(ViewGoHome) X(ViewGoTrash)                   \
    X(ViewPickupFolder) X(ViewFavorite) X(ViewFavoriteFolder) X(ViewPlace) X(ViewRecentFolder) X(ViewGoFolder)     \
    X(PicMenu) X(MPicLastAction) X(MPicRefH) X(MPicRefV) X(MPicTurnR) X(MPicTurnL) X(MPicRotateWithAngle)          \
    X(MPicResize) X(MPicClop) X(MPicCustomCIHSVAdjust) X(MPicCIColorControls) X(MPicCIExposureAdjust)              \
    X(MPicCIGammaAdjust) X(MPicCIGaussianBlur) X(MPicCIUnsharpMask) X(MPicCINoiseReduction) X(MPicCIMotionBlur)    \
    X(MPicCIZoomBlur) X(MPicCICrystallize) X(MPicCIBloom) X(MPicCIGloom) X(MPicCIEdges) X(MPicCIPixellate)         \
    X(MPicCIPointillize) X(MPicCIKaleidoscope) X(MPicColorHSV) X(MPicFilter) X(MPicFilterEdit) X(MPicPlugin)      \
    X(MPicPluginFolder) X(MPicPluginCreate) X(MPicPluginEdit) X(Option) X(MOptionOpenWith) X(OptionRenamer)        \
    X(OptionCreateIcon) X(OptionSep2) X(SlidePrefe) X(SlideStart) X(OptionOpenKavioLib) X(OptionDebugMenutitle)   \
    X(OptionOpenSandbox) X(ShowLog) X(ShowMemWin) X(ShowCashView) X(OptionKavioScript) X(WindowMenu)              \
    X(WindowShowAll) X(WindowFullScreen) X(UntitledMenu0) X(UntitledMenu1) X(AppleAbout) X(AppleVerCheck)         \
    X(HelpShowWeb) X(HelpSendComment)

#define KAVIO_MENU_ITEM_ACCESSOR(name) MenuItem* name();
KAVIO_MENU_ITEMS(KAVIO_MENU_ITEM_ACCESSOR)
#undef KAVIO_MENU_ITEM_ACCESSOR

// The Location submenu's placeholder.
FileMenuItem* MPlaceDir();
// Members of the two item sets by index; 0 is the set's template.
PictureFilterMenu* MPicFilterItem(int64_t index);
PicturePluginMenu* MPicPluginItem(int64_t index);

// Installs a new member of an item set in the application's bar
// (MenuBar::InstallClone). Raises NilObjectException when there is no bar or
// no template of the member's name.
void InstallInApplicationBar(MenuItem* member);

} // namespace Items
} // namespace kavio
