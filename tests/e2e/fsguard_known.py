"""The main-thread file-system calls the journeys tolerate for now
(fsguard.py): each by its site, the first of the program's own functions on
the call's stack below the helpers every caller goes through (fsguard.HELPERS),
grouped by what makes them. An entry goes when its call has moved to a worker;
a call from a site not named here fails the journey. Made from the records of
every journey; an entry no journey meets any more goes too."""

KNOWN = []

# open: opening outside the double-click's route: Open With, a script's or the command line's open, the sample picture the batch and filter dialogs decode before they show, a new window's check of its folder.
_WHAT = "opening outside the double-click's route: Open With, a script's or the command line's open, the sample picture the batch and filter dialogs decode before they show, a new window's check of its folder"
KNOWN += [('open', site, _WHAT) for site in [
    'kavio::FolderViewerMng::ViewerMng_HomeFolder',
    'kavio::FolderViewerMng::{anon}::IsExistingFolder',
    'kavio::KindOfPath',
    'kavio::OSLib::GetImageSourceCopyProperties',
    'kavio::OSLib::LaunchServices::LSCopyApplicationInfo',
    'kavio::OSLib::{anon}::OpenUpright',
    'kavio::OpenRegularStream',
    'kavio::ViewerInterface::Open',
    'kavio::ViewerOptionalFuncsInterface::OpenFirstPicture',
    'kavio::imaging::CheckShowable',
    'kavio::imaging::ReadExifOrientationAt',
    'kavio::imaging::{anon}::AimReader',
]]

# decode: a picture decoded on the main thread (the sample above, a tab's picture outside the reading worker).
_WHAT = "a picture decoded on the main thread (the sample above, a tab's picture outside the reading worker)"
KNOWN += [('decode', site, _WHAT) for site in [
    'DecodeWith',
    'ScaledDecode',
    'kavio::IconMaker::FileThumbnail',
    'kavio::imaging::DecodeFirstImage',
    'kavio::imaging::ReadExifAt',
    'kavio::imaging::SharedDecode::OwnDecode::OwnDecode',
    'kavio::imaging::SharedDecode::Take',
    'kavio::{anon}::DecodedOnce',
]]

# trash: the Trash window: its listing and each entry's name read from its .trashinfo.
_WHAT = "the Trash window: its listing and each entry's name read from its .trashinfo"
KNOWN += [('trash', site, _WHAT) for site in [
    'kavio::KavioTrashFolder::HomeFiles',
    'kavio::KavioTrashFolderLoader::Listing',
    'kavio::KavioTrashPlaces::OriginalName',
    'kavio::KavioTrashedFile::DisplayName',
]]

# folders: folders still made or listed on the main thread: the side preview's and the Trash's folders, the Desktop's item, a pick-up or Computer folder and the entries added to one, the Favorites menu's items, the window sent to the nearest folder left, the folder a script or a drag opens.
_WHAT = "folders still made or listed on the main thread: the side preview's and the Trash's folders, the Desktop's item, a pick-up or Computer folder and the entries added to one, the Favorites menu's items, the window sent to the nearest folder left, the folder a script or a drag opens"
KNOWN += [('folders', site, _WHAT) for site in [
    'ChildrenWithFacts',
    'ForEachEntry<kavio::FolderItem::ChildrenWithFacts(kavio::StatLinks) const::<lambda(int, char const*)> >',
    'Rebuild',
    'StandInFor',
    'kavio::FileMenuItem::IsPresent',
    'kavio::KavioDesktopFolder::DesktopFolderItem',
    'kavio::KavioFolder::Event_Open',
    'kavio::KavioFolder::GetItemNum',
    'kavio::KavioFolder::KavioFolder',
    'kavio::KavioFolder::LoadContents',
    'kavio::KavioFolderListbox::Event_CellTextPaint',
    'kavio::KavioFolderLoader::GetChildren',
    'kavio::KavioFolderLoader::Listing',
    'kavio::KavioPickupFile::Append',
    'kavio::KavioPickupFile::EntryPath',
    'kavio::KavioViewersMng::CreateFavoriteMenu',
    'kavio::{anon}::ExistingFolderOf',
    'kavio::{anon}::MemberFolders',
    'kavio::{anon}::OpenFolders::Get',
]]

# saves: Save As, conversions, batch edits, export, the web gallery, printing, the renamer and labels: the target's checks and the writes made on the main thread before or instead of their workers; a thumbnail made at once for a window.
_WHAT = "Save As, conversions, batch edits, export, the web gallery, printing, the renamer and labels: the target's checks and the writes made on the main thread before or instead of their workers; a thumbnail made at once for a window"
KNOWN += [('saves', site, _WHAT) for site in [
    'WritableFolder',
    'kavio::EditablePicture::SaveNow',
    'kavio::FList::AddFile',
    'kavio::FList::Update',
    'kavio::ImgFormatExchanger::AddFile',
    'kavio::ImgFormatExchanger::IsWritableFolder',
    'kavio::ImgFormatExchanger::SetLocation',
    'kavio::KFList::GetFileList',
    'kavio::MakeThumbnailImage',
    'kavio::PictureViewerMng::SavePictureAs',
    'kavio::Refusals::FactsNow',
    'kavio::Refusals::OnReadOnlyDisk',
    'kavio::SafeSave::WriteFileBytesUnnoted',
    'kavio::SafeSave::WriteFileUnnoted',
    'kavio::TExchangeImgFormat::TExchangeImgFormat',
    'kavio::TKavioFolderHTMLPage::TKavioFolderHTMLPage',
    'kavio::ThumbnailCache::FactsOf',
    'kavio::ThumbnailCache::{anon}::MatchingEntry',
    'kavio::ThumbnailCache::{anon}::WriteEntry',
    'kavio::ViewerOptionalFuncsInterface::ViewerOFI_CreateHTML',
    'kavio::ViewerOptionalFuncsInterface::ViewerOFI_ExportPicture',
    'kavio::ViewerOptionalFuncsInterface::ViewerOFI_SetLabel',
    'kavio::WinExchangeFormat::SetParent',
    'kavio::WinKavioPrinting::UpdatePreview',
    'kavio::copyengine::RenameNoReplaceAt',
    'kavio::imaging::WriteImageFile',
    'kavio::kavioPrintingMng::OpenPrinterSetup',
]]

# search: the folder and history searches: the search itself and what the user types, checked on the main thread, and the home folder Go to Folder starts from without a folder window.
_WHAT = 'the folder and history searches: the search itself and what the user types, checked on the main thread, and the home folder Go to Folder starts from without a folder window'
KNOWN += [('search', site, _WHAT) for site in [
    '{anon}::RunProgram',
    'kavio::CrDirSearchProvider::DoSearch',
    'kavio::FolderHistory::Search',
    'kavio::HisSearchController::EditField1_KeyDown',
    'kavio::HisSearchController::EditField1_TextChange',
    'kavio::HisSearchController::ListBox1_Change',
    'kavio::HisSearchProvider::DoSearch',
    'kavio::PathUtil::SearchRelativeItems',
    'kavio::WinHisSearchSheet::ShowBalloon',
    'kavio::WinSearchResultList::UpdateList',
]]

# scripts: a script's own file functions and the plug-in editor: the user's script asks for those files where it runs.
_WHAT = "a script's own file functions and the plug-in editor: the user's script asks for those files where it runs"
KNOWN += [('scripts', site, _WHAT) for site in [
    'kavio::FileAction::CreateTextFile',
    'kavio::FileAction::OpenTextFile',
    'kavio::FileAction::TextInputStream::Read',
    'kavio::FileAction::TextInputStream::ReadAll',
    'kavio::FileAction::TextOutputStream::Close',
    'kavio::GraphicsPlugin::GraphicsPlugin',
    'kavio::ItemFile::Read',
    'kavio::KSGraphicsPluginMng::CreateNewPlugin',
    'kavio::KavioScriptGlobalContext::KS_OpenTextFile',
]]

# Qt: Qt's own file chooser looks at the folder and name it shows (QFileDialog).
_WHAT = "Qt's own file chooser looks at the folder and name it shows (QFileDialog)"
KNOWN += [('Qt', site, _WHAT) for site in [
    'SaveAsDialogShowQtDialog',
    'kavio::SaveAsDialog::ShowModal',
    'kavio::{anon}::QuestioningSaveDialog::accept',
]]
