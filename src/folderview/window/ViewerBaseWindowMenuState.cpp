// The folder window's items whose command is not there yet stay disabled.
#include "folderview/window/ViewerBaseWindow.h"

#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "runtime/menus/Menus.h"

#include <QtCore/QSet>
#include <functional>
#include <vector>

namespace kavio {

namespace {

using Table = ViewerOFIOperations::Table;
using ViewerOFIOperations::IsThere;

// One row pairs a test on the command table with the menu items that depend on it. When the test
// answers false, the row's items are disabled together.
struct Needs {
    std::function<bool(const Table&)> there;
    std::vector<const char*> items;
};

// Shared by the picture rows: the plugin and Core Image rows join it with a test of their own, so
// without PostPicEditTask their items are disabled even when their own task is there.
bool CanEdit(const Table& t) { return IsThere(t.PostPicEditTask); }

// What each item's command needs of the table.
const std::vector<Needs>& Rows() {
    // Built on the first call and then kept. The rows hold tests, not results, so each pass asks
    // the table it is given afresh.
    static const std::vector<Needs> rows = {
        {[](const Table& t) { return IsThere(t.ExchangeTo); }, {"FileExchangeTo"}},
        {[](const Table& t) { return IsThere(t.CreateHTML); }, {"FileExportHTML"}},
        {[](const Table& t) { return IsThere(t.ExportPicture); }, {"FileExportPic"}},
        {[](const Table& t) { return IsThere(t.PrintSelection); }, {"FilePrintPic"}},
        {[](const Table& t) { return IsThere(t.PrintKavioFolder); }, {"FilePrintWin"}},
        {[](const Table& t) { return IsThere(t.OpenRenamer); }, {"OptionRenamer"}},
        {CanEdit,
         {"MPicColorHSV", "MPicFilterEdit", "MPicFilterItem", "MPicLastAction", "MPicRefH", "MPicRefV", "MPicResize",
          "MPicRotateWithAngle", "MPicTurnL", "MPicTurnR", "MPicClop"}},
        {[](const Table& t) { return CanEdit(t) && IsThere(t.NewPluginTask); }, {"MPicPluginItem"}},
        {[](const Table& t) { return CanEdit(t) && IsThere(t.NewCoreImageFilterTask); },
         {"MPicCICrystallize", "MPicCIBloom", "MPicCIColorControls", "MPicCIEdges", "MPicCIExposureAdjust",
          "MPicCIGammaAdjust", "MPicCIGaussianBlur", "MPicCIGloom", "MPicCIKaleidoscope", "MPicCIMotionBlur",
          "MPicCINoiseReduction", "MPicCIPixellate", "MPicCIPointillize", "MPicCIUnsharpMask", "MPicCIZoomBlur",
          "MPicCustomCIHSVAdjust"}},
    };
    return rows;
}

} // namespace

void ViewerBaseWindow::PrDisableMissingCommands() {
    const MenuBar* bar = Menus::CurrentBar();
    if (!bar) return;
    const Table& table = ViewerOFIOperations::Current();
    QSet<QString> missing; // case-folded item names
    for (const Needs& row : Rows()) {
        if (row.there(table)) continue;
        for (const char* name : row.items) missing.insert(QString::fromLatin1(name).toCaseFolded());
    }
    if (missing.isEmpty()) return;
    // This pass only disables: an item whose command is there keeps the state it had, and a listed
    // name the bar does not carry changes nothing. Both sides are case-folded, so "MPicTurnL" also
    // matches an item named "mpicturnl".
    for (MenuItem* item : bar->AllItems()) {
        if (missing.contains(item->Name().toCaseFolded())) item->setEnabled(false);
    }
}

} // namespace kavio
