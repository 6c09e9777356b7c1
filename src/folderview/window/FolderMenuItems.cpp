// The names of the folder window's menu bar.
#include "folderview/window/FolderMenuItems.h"

#include "runtime/RuntimeException.h"

#include <array>

namespace kavio::FolderMenuItems {

// Gives the names as one list built on first use and shared by all callers. Entries are string
// literals, so the pointers stay valid for the whole run and nobody has to free them.
const std::vector<const char*>& Names() {
    // The order carries meaning: each block is one menu of the bar, its title first, then its
    // entries from top to bottom, with submenu entries following the submenu's name. A new item
    // therefore belongs at its place in the menu, not at the end. A group name such as
    // FileLabelItem stands here once however many items share it; the index given to Find tells
    // those apart.
    static const std::vector<const char*> names = {
        // File
        "UntitledMenu23", "FileNew", "FileAddTab", "FileNewPick", "UntitledMenu32", "FileOpen", "FileClose",
        "FileCloseAll", "FileNewFolder", "FileInfo", "UntitledMenu31", "FileExport", "FileSaveSeve",
        "FileSaveSeveAs", "UntitledMenu29", "FileExchangeTo", "UntitledMenu28", "FileExportPic", "FileExportHTML",
        "UntitledMenu27", "FileLabel", "FileLabelItem", "UntitledMenu26", "FileAddtoFavorite", "FileInFinder",
        "FileDuplicate", "FileRoot", "FileQuickLook", "FileFind", "FileDelPick", "FileTrash", "UntitledMenu25",
        "FilePaper", "FilePrintPic", "FilePrintWin", "UntitledMenu24", "FileQuit",
        // Edit
        "UntitledMenu20", "EditUndo", "EditRedo", "UntitledMenu22", "EditCut", "EditCopy", "EditPaste",
        "EditPasteSpecial", "EditClear", "UntitledSeparator0", "EditSelectNone", "EditSelectAll", "EditSelectInput",
        "UntitledMenu21", "EditClipBoard", "MAppPref",
        // View
        "View", "ViewSidebar", "ViewToolbar", "ViewGuide", "ViewCustomiseToolBar", "UntitledMenu19", "ViewSort",
        "ViewSortName", "ViewSortDir", "ViewSortCDate", "ViewSortModfDate", "ViewSortLabel", "ViewSortExt",
        "ViewSortSize", "UntitledMenu18", "ViewSortSmall", "ViewSortBig", "UntitledMenu17", "ViewSortRnd",
        "ViewTheme", "UntitledMenu16", "ViewZoom", "ViewSmall", "ViewOrgsize", "ViewLarge", "UntitledMenu15",
        "ViewReSize", "ViewInputSize", "UntitledMenu14", "WindowSetDef",
        // Go
        "MMove", "ViewBack", "ViewPrev", "UntitledMenu13", "ViewComputer", "ViewDesktop", "ViewGoHome",
        "ViewGoTrash", "ViewPickupFolder", "UntitledMenu12", "ViewFavorite", "UntitledMenu11", "ViewFavoriteFolder",
        "ViewPlace", "MPlaceDir", "ViewRecentFolder", "UntitledMenu10", "ViewGoFolder",
        // Picture
        "PicMenu", "MPicLastAction", "UntitledMenu9", "MPicRefH", "MPicRefV", "UntitledMenu8", "MPicTurnR",
        "MPicTurnL", "MPicRotateWithAngle", "UntitledMenu7", "MPicResize", "MPicClop", "UntitledSeparator1",
        "MPicCustomCIHSVAdjust", "MPicCIColorControls", "MPicCIExposureAdjust", "MPicCIGammaAdjust",
        "UntitledSeparator3", "MPicCIGaussianBlur", "MPicCIUnsharpMask", "MPicCINoiseReduction", "MPicCIMotionBlur",
        "MPicCIZoomBlur", "UntitledSeparator4", "MPicCICrystallize", "MPicCIBloom", "MPicCIGloom", "MPicCIEdges",
        "MPicCIPixellate", "MPicCIPointillize", "MPicCIKaleidoscope", "UntitledMenu6", "MPicColorHSV", "MPicFilter",
        "MPicFilterItem", "UntitledMenu5", "MPicFilterEdit", "MPicPlugin", "MPicPluginItem", "UntitledMenu4",
        "MPicPluginFolder", "MPicPluginCreate", "MPicPluginEdit",
        // Option
        "Option", "MOptionOpenWith", "UntitledSeparator", "OptionRenamer", "OptionCreateIcon", "OptionSep2",
        "SlidePrefe", "SlideStart", "UntitledMenu2", "OptionOpenKavioLib", "OptionDebugMenutitle",
        "OptionOpenSandbox", "ShowLog", "ShowMemWin", "ShowCashView", "OptionKavioScript",
        // Window
        "WindowMenu", "WindowShowAll", "WindowFullScreen", "UntitledMenu0",
        // Help
        "UntitledMenu1", "AppleAbout", "AppleVerCheck", "HelpShowWeb", "HelpSendComment",
    };
    return names;
}

// Compares the name with the five group names in turn and stops at the first match, so
// "filelabelitem" is found at the second entry. A name that matches none of them is an ordinary
// single item.
bool IsGroup(const QString& name) {
    // The size is written out, so a sixth name does not compile until the 5 is raised. Raising it
    // without adding a name would leave a null entry at the end.
    static const std::array<const char*, 5> groups = {"FileExchangeTo", "FileLabelItem", "MPicFilterItem",
                                                      "MPicPluginItem", "MPlaceDir"};
    for (const char* group : groups) {
        if (SameItemName(name, QString::fromLatin1(group))) return true;
    }
    return false;
}

// Serves the null-bar branch of the Find template. Being an ordinary function, it keeps the
// exception type out of the header, and since it does not return, Find can use the bar right after
// calling it.
void ThrowNoBar(const QString& name) {
    // The requested name ends the message, for example "No menu bar to look up FileOpen", so the
    // error tells which lookup failed.
    throw NilObjectException(QStringLiteral("No menu bar to look up ") + name);
}

} // namespace kavio::FolderMenuItems
