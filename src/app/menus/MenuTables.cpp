#include "app/menus/MenuTables.h"

#include "messages/MC.h"

namespace kavio::MenuTables {

namespace {

using C = ItemClass;

Row Item(const char* name, QString (*caption)(const QString&), const char* shortcut = "", bool autoEnable = false,
         C itemClass = C::Plain) {
    return Row{name, caption, nullptr, shortcut, autoEnable, -1, nullptr, itemClass, false};
}

Row Separator(const char* name, bool autoEnable = false) {
    return Row{name, nullptr, "-", "", autoEnable, -1, nullptr, C::Plain, false};
}

Row Submenu(const char* name, QString (*caption)(const QString&), C itemClass = C::Plain) {
    return Row{name, caption, nullptr, "", false, -1, nullptr, itemClass, true};
}

// The rows given, placed in a submenu.
std::vector<Row> In(const char* submenu, std::vector<Row> rows) {
    for (Row& row : rows) row.submenu = submenu;
    return rows;
}

Row Indexed(Row row, int64_t index) {
    row.index = index;
    return row;
}

Row Label(const char* placeholder, int64_t index) {
    return Row{"FileLabelItem", nullptr, placeholder, "", false, index, nullptr, C::Plain, false};
}

std::vector<Row> Join(std::initializer_list<std::vector<Row>> parts) {
    std::vector<Row> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

const Table& FileMenu() {
    static const Table table{"UntitledMenu23", &MC::File, Join({
        {Item("FileNew", &MC::NewFolderViewer, "Cmd+N"),
         Item("FileAddTab", &MC::NewTab, "Cmd+T", true),
         Item("FileNewPick", &MC::NewPickup, "Cmd+U"),
         Separator("UntitledMenu32"),
         Item("FileOpen", &MC::Open, "Cmd+O"),
         Item("FileClose", &MC::Close, "Cmd+W", true),
         Item("FileCloseAll", &MC::CloseAll, "Cmd+Option+W", false, C::AutoHidden),
         Item("FileNewFolder", &MC::NewFolder, "Cmd+Shift+N"),
         Item("FileInfo", &MC::ShowInfo, "Cmd+I"),
         Separator("UntitledMenu31"),
         Submenu("FileExport", &MC::SaveAndExchange)},
        In("FileExport", {
            Item("FileSaveSeve", &MC::SaveImg, "Cmd+S"),
            Item("FileSaveSeveAs", &MC::SaveImgAs_r, "Cmd+Shift+S"),
            Separator("UntitledMenu29"),
            Indexed(Item("FileExchangeTo", &MC::ExchangeJpeg_r), 0),
            Indexed(Item("FileExchangeTo", &MC::ExchangeTiff_r), 1),
            Indexed(Item("FileExchangeTo", &MC::ExchangePng_r), 2),
            Separator("UntitledMenu28", true),
            Item("FileExportPic", &MC::ExportImg_r),
            Item("FileExportHTML", &MC::ExportHTML_r, "", true)}),
        {Separator("UntitledMenu27"),
         Submenu("FileLabel", &MC::Label)},
        In("FileLabel", {
            Indexed(Item("FileLabelItem", &MC::None), 0),
            Separator("UntitledMenu26"),
            Label("(Label 7)", 7), Label("(Label 6)", 6), Label("(Label 5)", 5), Label("(Label 4)", 4),
            Label("(Label 3)", 3), Label("(Label 2)", 2), Label("(Label 1)", 1)}),
        {Item("FileAddtoFavorite", &MC::AddToFavorite, "Cmd+Option+F", true),
         Item("FileInFinder", &MC::ShowInFinder, "Cmd+E"),
         Item("FileDuplicate", &MC::Duplicate, "Cmd+D"),
         Item("FileRoot", &MC::ShowOrg, "Cmd+R"),
         Item("FileQuickLook", &MC::Quicklook, "Cmd+Y"),
         Item("FileFind", &MC::Search, "Cmd+F", true),
         Item("FileDelPick", &MC::RemoveFromPickup),
         Item("FileTrash", &MC::MoveToTrash),
         Separator("UntitledMenu25"),
         Item("FilePaper", &MC::PageSetting_r),
         Item("FilePrintPic", &MC::PrintImg_r, "Cmd+P"),
         Item("FilePrintWin", &MC::PrintList_r, "Cmd+Shift+P"),
         Separator("UntitledMenu24"),
         Item("FileQuit", &MC::QuitKavio, "Cmd+Q", false, C::Quit)},
    })};
    return table;
}

const Table& EditMenu() {
    static const Table table{"UntitledMenu20", &MC::Edit, {
        Item("EditUndo", &MC::Undo, "Cmd+Z"),
        Item("EditRedo", &MC::Redo, "Cmd+Shift+Z", true),
        Separator("UntitledMenu22"),
        Item("EditCut", &MC::Cut, "Cmd+X"),
        Item("EditCopy", &MC::Copy, "Cmd+C"),
        Item("EditPaste", &MC::Paste, "Cmd+V"),
        Item("EditPasteSpecial", &MC::Act_PasteSpecial_r, "Cmd+Shift+V"),
        Item("EditClear", &MC::Clear),
        Separator("UntitledSeparator0", true),
        Item("EditSelectNone", &MC::Disselect),
        Item("EditSelectAll", &MC::SelectAll, "Cmd+A"),
        Item("EditSelectInput", &MC::SelectionArea_r, "Cmd+Shift+A", true),
        Separator("UntitledMenu21"),
        Item("EditClipBoard", &MC::ClipboardEditor),
        Item("MAppPref", &MC::Preference_r, "Cmd+,", false, C::Prefs),
    }};
    return table;
}

const Table& ViewMenu() {
    static const Table table{"View", &MC::View, Join({
        {Item("ViewSidebar", &MC::ShowSidebar, "Cmd+Option+S"),
         Item("ViewToolbar", &MC::ShowToolbar, "Cmd+Option+T", true),
         Item("ViewGuide", &MC::ShowGuide, "Cmd+Option+G", true),
         Item("ViewCustomiseToolBar", &MC::CustomizeToolbar),
         Separator("UntitledMenu19"),
         Submenu("ViewSort", &MC::Reorder)},
        In("ViewSort", {
            Item("ViewSortName", &MC::Name),
            Item("ViewSortDir", &MC::Location),
            Item("ViewSortCDate", &MC::CreationDate),
            Item("ViewSortModfDate", &MC::ModificationDate),
            Item("ViewSortLabel", &MC::Label),
            Item("ViewSortExt", &MC::Extension),
            Item("ViewSortSize", &MC::FileSize),
            Separator("UntitledMenu18"),
            Item("ViewSortSmall", &MC::Asc, "", true),
            Item("ViewSortBig", &MC::Desc, "", true),
            Separator("UntitledMenu17"),
            Item("ViewSortRnd", &MC::Shuffle)}),
        {Submenu("ViewTheme", &MC::Theme, C::Theme),
         Separator("UntitledMenu16"),
         Submenu("ViewZoom", &MC::ViewScale)},
        In("ViewZoom", {
            Item("ViewSmall", &MC::ZoomOut, "Cmd+-"),
            Item("ViewOrgsize", &MC::OrgSize, "Cmd+="),
            Item("ViewLarge", &MC::ZoomUp, "Cmd++"),
            Separator("UntitledMenu15"),
            Item("ViewReSize", &MC::FitToWindow, "Cmd+0"),
            Item("ViewInputSize", &MC::Other_r, "Cmd+*")}),
        {Separator("UntitledMenu14"),
         Item("WindowSetDef", &MC::SetCurrentStyleToDefault_r)},
    })};
    return table;
}

} // namespace kavio::MenuTables
