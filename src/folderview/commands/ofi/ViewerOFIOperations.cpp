// The table of the folder-window commands and its defaults.
#include "folderview/commands/ofi/ViewerOFIOperations.h"

#include "core/errors/ErrMng.h"
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"

namespace kavio::ViewerOFIOperations {

namespace OFI = ViewerOptionalFuncsInterface;

// Builds, holds and resets the table through which callers reach the folder-window commands.
// Defaults makes a fresh table by value, Current keeps the one shared copy that callers read and
// fill, and Reset overwrites that copy. OpenRenamer, NewCoreImageFilterTask and NewPluginTask get
// no value here, so they stay empty until filled through Current.
Table Defaults() {
    Table t;
    t.PasteImg = &OFI::ViewerOFI_PasteImg;
    t.AddtoFavorite = &OFI::ViewerOFI_AddtoFavorite;
    t.DelFromPickup = &OFI::ViewerOFI_DelFromPickup;
    t.ShowInFinder = &OFI::ViewerOFI_ShowInFinder;
    t.SetLabel = &OFI::ViewerOFI_SetLabel;
    // CreateFolder is overloaded, so its bare address would be ambiguous for std::function; the
    // lambda picks the form without a name.
    t.CreateFolder = [](const Viewer& viewer) { return OFI::ViewerOFI_CreateFolder(viewer); };
    t.Open = &OFI::ViewerOFI_Open;
    t.QuickLook = &OFI::ViewerOFI_QuickLook;
    t.ShowRoot = &OFI::ViewerOFI_ShowRoot;
    t.TrashAll = &OFI::ViewerOFI_TrashAll;
    t.Duplicate = &OFI::ViewerOFI_Duplicate;
    t.CreateIcon = &OFI::ViewerOFI_CreateIcon;
    t.SlideShow = &OFI::ViewerOFI_SlideShow;
    t.SetViewerAsDefault = &OFI::ViewerOFI_SetViewerAsDefault;
    t.Info_Open = &OFI::ViewerOFI_Info_Open;
    t.Info_Close = &OFI::ViewerOFI_Info_Close;
    t.GoFolder = &OFI::ViewerOFI_GoFolder;
    t.ExchangeTo = &OFI::ViewerOFI_ExchangeTo;
    t.ExportPicture = &OFI::ViewerOFI_ExportPicture;
    t.CreateHTML = &OFI::ViewerOFI_CreateHTML;
    t.PrintSelection = &OFI::ViewerOFI_PrintSelection;
    t.PrintKavioFolder = &OFI::ViewerOFI_PrintKavioFolder;
    t.PostPicEditTask = &OFI::ViewerOFI_PostPicEditTask;
    return t;
}

Table& Current() {
    // Built on the first call only, so entries filled later persist.
    static Table table = Defaults();
    return table;
}

// Assigns in place: references from Current() stay valid, but entries filled since are lost.
void Reset() { Current() = Defaults(); }

void LogMissing(const char* name) {
    ErrMng::LogError(QStringLiteral("ViewerOptionalFuncsInterface"),
                     QString::fromLatin1(name) + QStringLiteral(": not available, nothing done"));
}

} // namespace kavio::ViewerOFIOperations
