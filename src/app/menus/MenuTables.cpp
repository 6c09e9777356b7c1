/*
 * Holds the menus as data, one Table per menu with its title, mnemonic letter and rows in display
 * order. Small helpers fill in a Row for one kind of item, In marks rows as belonging to a
 * submenu, and Join flattens the groups into one list. Menu::Build walks the rows from first to
 * last, so a submenu's title must stand before its rows. Catalogue captions are stored as MC
 * functions, not as text, so the language is chosen when the bar is built, not when the table is
 * made.
 */
#include "app/menus/MenuTables.h"

#include "messages/MC.h"

namespace kavio::MenuTables {

namespace {

using C = ItemClass;

// A row with a catalogue caption. With no further arguments it has no shortcut, is not
// auto-enabled and becomes a plain MenuItem; it sits directly in the menu until In gives it a
// submenu.
Row Item(const char* name, QString (*caption)(const QString&), const char* shortcut = "", bool autoEnable = false,
         C itemClass = C::Plain) {
    // The values are positional: the first nullptr is the literal, -1 means no index, the second
    // nullptr means no submenu, and the last value tells a submenu title. A change to the order of
    // Row's fields has to be repeated in Separator, Submenu, Literal and Label.
    return Row{name, caption, nullptr, shortcut, autoEnable, -1, nullptr, itemClass, false};
}

// Has no caption function, so Build falls back on the literal "-", and that caption makes the item
// a separator. The name still matters: OptionSep2 is hidden by name during enabling passes.
Row Separator(const char* name, bool autoEnable = false) {
    return Row{name, nullptr, "-", "", autoEnable, -1, nullptr, C::Plain, false};
}

// The closing true marks a submenu title, for which Build sets no shortcut at all. The rows of the
// submenu are not held here; they follow in the table and refer to this name.
Row Submenu(const char* name, QString (*caption)(const QString&), C itemClass = C::Plain, bool autoEnable = false) {
    return Row{name, caption, nullptr, "", autoEnable, -1, nullptr, itemClass, true};
}

// For text that is not in the catalogue and so stays the same in every language. autoEnable has no
// default because the two set templates differ in it: false for the filter, true for the plug-in.
Row Literal(const char* name, const char* caption, bool autoEnable, C itemClass = C::Plain) {
    return Row{name, nullptr, caption, "", autoEnable, -1, nullptr, itemClass, false};
}

// The rows given, placed in a submenu.
std::vector<Row> In(const char* submenu, std::vector<Row> rows) {
    // Works on its own copy of the rows and overwrites the submenu in each. A row holds a single
    // submenu name, so an In around another In would replace the inner one.
    for (Row& row : rows) row.submenu = submenu;
    return rows;
}

// Tells apart items that share a name: the three FileExchangeTo rows get 0 for JPEG, 1 for TIFF
// and 2 for PNG. Without an index they would carry the same name with nothing between them.
Row Indexed(Row row, int64_t index) {
    row.index = index;
    return row;
}

// The placeholder is what the menu shows until InitLabelMenu sets the label's own name. The item
// is found by index, not by its text, so the number in the placeholder is for the reader while the
// index does the work.
Row Label(const char* placeholder, int64_t index) {
    return Row{"FileLabelItem", nullptr, placeholder, "", false, index, nullptr, C::Plain, false};
}

// Keeps the order of the parts and of the rows within them, which becomes the display order. Parts
// are needed because In returns a vector, which cannot stand among single rows in one braced list.
std::vector<Row> Join(std::initializer_list<std::vector<Row>> parts) {
    std::vector<Row> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

// Like the other tables, made once at the first call and kept until the program ends, so the
// returned reference stays valid.
const Table& FileMenu() {
    // The label rows run from 7 down to 1 for display alone, as InitLabelMenu asks for them by
    // index; it raises if one of 1 to 7 is missing. FileCloseAll has to stay AutoHidden for Build
    // to store its caption as DefaultText. The rows of FileExport and FileLabel follow their
    // titles directly, but as they go into the submenus they do not affect the order of the menu
    // around them.
    static const Table table{"UntitledMenu23", 'F', &MC::File, Join({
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

// Has no submenus, so its rows are listed directly without Join. MAppPref uses the Prefs class to
// get Qt's preferences role; it and EditClipBoard are the two items here that the application's
// enabling step switches on.
const Table& EditMenu() {
    static const Table table{"UntitledMenu20", 'E', &MC::Edit, {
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

// ViewTheme is given no rows: its class is Theme, and MIThemeItem fills the submenu from the theme
// menu during enabling passes. ViewCustomiseToolBar is hidden in every pass, yet its row must
// stay, because the lookup that hides it raises when the item is missing.
const Table& ViewMenu() {
    // In "Cmd++" the first plus joins and the second is the key, just as the minus is in "Cmd+-".
    // ViewSortLabel shares its caption function with the File menu's FileLabel, so a new wording
    // in the catalogue changes both.
    static const Table table{"View", 'V', &MC::View, Join({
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

// Part of this menu is filled later: the enabling step hands the submenus of ViewFavorite and
// ViewRecentFolder to KavioViewersMng, so the table holds two fixed rows for the first and none
// for the second.
const Table& GoMenu() {
    // MPlaceDir needs both its index 0 and its FileItem class: Items::MPlaceDir() searches with
    // that index and expects a FileMenuItem, and another class would raise IllegalCastException.
    static const Table table{"MMove", 'G', &MC::Go, Join({
        {Item("ViewBack", &MC::Back, "Cmd+["),
         Item("ViewPrev", &MC::Prev, "Cmd+]"),
         Separator("UntitledMenu13"),
         Item("ViewComputer", &MC::Computer, "Cmd+Shift+C"),
         Item("ViewDesktop", &MC::Desktop, "Cmd+Shift+D"),
         Item("ViewGoHome", &MC::Home, "Cmd+Shift+H"),
         Item("ViewGoTrash", &MC::Trash, "Cmd+Shift+T"),
         Item("ViewPickupFolder", &MC::WorkingPickup, "Cmd+Shift+U"),
         Separator("UntitledMenu12"),
         Submenu("ViewFavorite", &MC::Favorite)},
        In("ViewFavorite", {
            Separator("UntitledMenu11", true),
            Item("ViewFavoriteFolder", &MC::OpenFavorite, "Cmd+Shift+F", true)}),
        {Submenu("ViewPlace", &MC::Location)},
        In("ViewPlace", {
            Indexed(Literal("MPlaceDir", "(Place)", false, C::FileItem), 0)}),
        {Submenu("ViewRecentFolder", &MC::RecentFolder, C::Plain, true),
         Separator("UntitledMenu10"),
         Item("ViewGoFolder", &MC::GoToFolder_r, "Cmd+Shift+G")},
    })};
    return table;
}

// The rows of MPicFilterItem and MPicPluginItem are the templates of their sets, with index 0. New
// members are installed by the template's name, so without these rows the constructors of the two
// item classes would raise.
const Table& PictureMenu() {
    // MPicCIMotionBlur, MPicColorHSV and MPicFilter are hidden in every enabling pass but looked
    // up by name for it, so taking out a row would end the pass with an exception. The auto-enable
    // values of the two templates, false and true, agree with those that MPicFilterItem and
    // MPicPluginItem set for themselves.
    static const Table table{"PicMenu", 'I', &MC::Img, Join({
        {Item("MPicLastAction", &MC::LastAction, "Cmd+/"),
         Separator("UntitledMenu9", true),
         Item("MPicRefH", &MC::Act_ReflectY),
         Item("MPicRefV", &MC::Act_ReflectX),
         Separator("UntitledMenu8"),
         Item("MPicTurnR", &MC::Act_TurnRight),
         Item("MPicTurnL", &MC::Act_TurnLeft),
         Item("MPicRotateWithAngle", &MC::Act_RotateByAngle_r),
         Separator("UntitledMenu7"),
         Item("MPicResize", &MC::Act_AdjustSize_r, "Cmd+Option+R"),
         Item("MPicClop", &MC::Act_ClipBySelection, "Cmd+Option+C"),
         Separator("UntitledSeparator1", true),
         Item("MPicCustomCIHSVAdjust", &MC::Act_AdjustColor_r, "Cmd+Option+A"),
         Item("MPicCIColorControls", &MC::Act_BrightnessAndContrast_r),
         Item("MPicCIExposureAdjust", &MC::Act_ExposureAdjust_r),
         Item("MPicCIGammaAdjust", &MC::Act_GammaAdjust_r),
         Separator("UntitledSeparator3", true),
         Item("MPicCIGaussianBlur", &MC::Act_SoftFocus_r),
         Item("MPicCIUnsharpMask", &MC::Act_Sharp_r),
         Item("MPicCINoiseReduction", &MC::Act_NoiseReduction_r),
         Item("MPicCIMotionBlur", &MC::Act_MotionBlur_r),
         Item("MPicCIZoomBlur", &MC::Act_ZoomBlur_r),
         Separator("UntitledSeparator4", true),
         Item("MPicCICrystallize", &MC::Act_Crystallize_r),
         Item("MPicCIBloom", &MC::Act_Bloom_r),
         Item("MPicCIGloom", &MC::Act_Gloom_r),
         Item("MPicCIEdges", &MC::Act_FindEdge_r),
         Item("MPicCIPixellate", &MC::Act_Pixellate_r),
         Item("MPicCIPointillize", &MC::Act_Pointillize_r),
         Item("MPicCIKaleidoscope", &MC::Act_Kaleidoscope_r),
         Separator("UntitledMenu6"),
         Item("MPicColorHSV", &MC::Act_AdjustColor),
         Submenu("MPicFilter", &MC::Act_ApplyFilter)},
        In("MPicFilter", {
            Indexed(Literal("MPicFilterItem", "(Filter)", false, C::Filter), 0),
            Separator("UntitledMenu5", true),
            Item("MPicFilterEdit", &MC::CustomFilter_r, "", true)}),
        {Submenu("MPicPlugin", &MC::Plugin, C::Plain, true)},
        In("MPicPlugin", {
            Indexed(Literal("MPicPluginItem", "(Plugin)", true, C::Plugin), 0),
            Separator("UntitledMenu4", true),
            Item("MPicPluginFolder", &MC::OpenPluginFolder, "", true),
            Item("MPicPluginCreate", &MC::CreateNewPlugin_r, "", true),
            Item("MPicPluginEdit", &MC::EditPlugin_r, "", true)}),
    })};
    return table;
}

// The rows from OptionDebugMenutitle on are the developer items, shown while the Option key is
// held. Their names are repeated in AppMenuEnabling, so a renamed row has to be renamed there as
// well.
const Table& OptionMenu() {
    // OptionSep2 is hidden together with OptionRenamer outside Japanese; OptionCreateIcon then
    // stands in one group with the slideshow items. MOptionOpenWith has no rows in this table.
    static const Table table{"Option", 'O', &MC::Option, {
        Submenu("MOptionOpenWith", &MC::OpenWith, C::Plain, true),
        Separator("UntitledSeparator", true),
        Item("OptionRenamer", &MC::EditNameBatch_r, "", true),
        Item("OptionCreateIcon", &MC::Act_CreateIcon_r, "", true),
        Separator("OptionSep2"),
        Item("SlidePrefe", &MC::SlideShow_Setting_r),
        Item("SlideStart", &MC::StartSlideShow),
        Separator("UntitledMenu2", true),
        Item("OptionOpenKavioLib", &MC::OpenKavioLibrary, "", true),
        Item("OptionDebugMenutitle", &MC::DebugTools),
        Item("OptionOpenSandbox", &MC::OpenDebugTools, "", true),
        Item("ShowLog", &MC::RecordDebugLog, "Cmd+Shift+Option+L"),
        Item("ShowMemWin", &MC::ShowDebugObjectViewer, "Cmd+Shift+Option+O"),
        Item("ShowCashView", &MC::ShowDebugDiskCacheStatus, "Cmd+Shift+Option+M", true),
        Item("OptionKavioScript", &MC::ShowDebugKavioScriptPrompt, "Cmd+Shift+Option+R", true),
    }};
    return table;
}

// The title's name doubles as the key by which the enabling step finds this menu and passes it to
// CreateWindowMenu, so the rows here are just its fixed part, closed by a separator.
const Table& WindowMenu() {
    static const Table table{"WindowMenu", 'W', &MC::Window, {
        Item("WindowShowAll", &MC::BringAllToFront),
        Item("WindowFullScreen", &MC::FullScreen, "Cmd+Shift+M", true),
        Separator("UntitledMenu0", true),
    }};
    return table;
}

// The true after the rows is the title's auto-enable flag, which Build copies to the title item.
// The other tables leave it out and so take the default of Table.
const Table& HelpMenu() {
    // The about and update items stay in this menu: Linux has no application
    // menu to move them to.
    static const Table table{"UntitledMenu1", 'H', &MC::Help, {
        Item("AppleAbout", &MC::AboutKavio_r, "", true),
        Item("AppleVerCheck", &MC::CheckUpdate_r, "", true),
        Item("HelpShowWeb", &MC::OpenKavioWebsite, "", true),
        Item("HelpSendComment", &MC::SendCommentAndRequest_r, "", true),
    }, true};
    return table;
}

} // namespace kavio::MenuTables
