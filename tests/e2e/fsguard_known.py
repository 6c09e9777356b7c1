"""The main-thread file-system calls the journeys tolerate for now
(fsguard.py): each by its site, the first of the program's own functions on
the call's stack below the helpers every caller goes through (fsguard.HELPERS),
with the developer whose mend takes it away and what the calls are. An entry
goes when main has the mend; a call from a site not named here fails the
journey. Made from the records of every journey, then grouped by hand."""

KNOWN = []

# w701-route: the open's route (viewer or application) decided on the main thread.
_WHAT = "the open's route (viewer or application) decided on the main thread"
KNOWN += [('w701-route', site, _WHAT) for site in [
    'MimeTypeOf',
    'kavio::FolderViewerMng::{anon}::IsExistingFolder',
    'kavio::FolderViewerMng::{anon}::RealPathOf',
    'kavio::KindOfPath',
    'kavio::OSLib::LaunchServices::ContentTypeForURL',
    'kavio::OSLib::LaunchServices::LSCopyApplicationInfo',
    'kavio::OSLib::LaunchServices::LSCopyApplicationURLsForURL',
    'kavio::OSLib::LaunchServices::LSGetApplicationForURL',
    'kavio::OSLib::{anon}::OpenUpright',
    'kavio::OpenApp::{anon}::AppsOf',
    'kavio::OpenRegularStream',
    'kavio::ViewerOptionalFuncsInterface::OpenFirstPicture',
    'kavio::imaging::CheckShowable',
    'kavio::imaging::{anon}::AimReader',
]]

# w701-route: the picture viewer's plan read from the file on the main thread.
_WHAT = "the picture viewer's plan read from the file on the main thread"
KNOWN += [('w701-route', site, _WHAT) for site in [
    'kavio::OSLib::GetImageSourceCopyProperties',
    'kavio::imaging::ReadExifOrientationAt',
]]

# w701-panels: Quick Preview and the information window read the file on the main thread.
_WHAT = 'Quick Preview and the information window read the file on the main thread'
KNOWN += [('w701-panels', site, _WHAT) for site in [
    'PaintPicture',
    'PropertiesOf',
    'kavio::FileInfoProps::ImagePropertiesOf',
    'kavio::FileInfoViewerMng::FInfoViewer_SetTarget',
    'kavio::OSLib::MDItem::MDItem',
    'kavio::WinInfoViewer::FillName',
    'kavio::WinInfoViewer::MakeIcon',
    'kavio::WinInfoViewer::SetInfo',
    'kavio::WinInfoViewer::UpdateInfo',
    'kavio::imaging::ReadExifAt',
]]

# w701-mounts: the trash volumes and the quit.
_WHAT = 'the trash volumes and the quit'
KNOWN += [('w701-mounts', site, _WHAT) for site in [
    'AppendTrash',
    'kavio::KavioTrashFolder::HomeFiles',
    'kavio::KavioTrashFolder::Update',
    'kavio::KavioTrashFolderLoader::Listing',
    'kavio::KavioTrashPlaces::OriginalName',
    'kavio::KavioTrashedFile::DisplayName',
    'kavio::TempFolderItem::~TempFolderItem',
    'kavio::ViewerOFIMenuFacts::Read',
]]

# w705-decode: a decode on the main thread.
_WHAT = 'a decode on the main thread'
KNOWN += [('w705-decode', site, _WHAT) for site in [
    'DecodeWith',
    'ScaledDecode',
    'kavio::imaging::DecodeFirstImage',
    'kavio::imaging::DecodePngRows',
    'kavio::imaging::PageCount',
    'kavio::imaging::SharedDecode::Announce',
    'kavio::imaging::SharedDecode::OwnDecode::OwnDecode',
    'kavio::imaging::SharedDecode::Take',
    'kavio::{anon}::DecodedOnce',
]]

# Qt: Qt's own file chooser and widgets look at the folder they show (QFileDialog, QFileSystemModel): kept while the program uses Qt's chooser.
_WHAT = "Qt's own file chooser and widgets look at the folder they show (QFileDialog, QFileSystemModel): kept while the program uses Qt's chooser"
KNOWN += [('Qt', site, _WHAT) for site in [
    'Qt: ?',
    'Qt: QFSFileEngine::open(QFlags<QIODeviceBase::OpenModeFlag>, std::optional<QFlags<QFileDevice::Permission> >)',
    'Qt: QFSFileEngine::read(char*, long long)',
    'Qt: kavio::FolderItem::IsAlias() const',
    'Qt: kavio::FolderItem::IsFolder() const',
    'Qt: kavio::FolderItem::StatAt(int, char const*, kavio::StatLinks)',
    'SaveAsDialogShowQtDialog',
    'kavio::HistorySearch::OpenSelector',
    'kavio::SaveAsDialog::ShowModal',
    'kavio::{anon}::QtDialogPrompter::ShowMessage',
    'kavio::{anon}::QuestioningSaveDialog::accept',
]]

# w701-guard: not moved yet: the folder window, its grid, tabs, folder tree, side preview and toolbar, the menus, the picture windows' other paths, the saves and file commands, the dialogs.
_WHAT = "not moved yet: the folder window, its grid, tabs, folder tree, side preview and toolbar, the menus, the picture windows' other paths, the saves and file commands, the dialogs"
KNOWN += [('w701-guard', site, _WHAT) for site in [
    'ChildrenWithFacts',
    'FollowIn',
    'ForEachEntry<kavio::FolderItem::Children() const::<lambda(int, char const*)> >',
    'ForEachEntry<kavio::FolderItem::ChildrenWithFacts(kavio::StatLinks) const::<lambda(int, char const*)> >',
    'PicEditTarget',
    'StandInFor',
    'WritableFolder',
    'kavio::CrDirSearchProvider::DoSearch',
    'kavio::DictionaryServices::ArchiveAParm',
    'kavio::EditablePicture::SaveNow',
    'kavio::ExchangeGroup::Make',
    'kavio::FList::AddFile',
    'kavio::FList::Update',
    'kavio::FileAction::CreateTextFile',
    'kavio::FileAction::FindNameBytes',
    'kavio::FileAction::OpenTextFile',
    'kavio::FileAction::TextInputStream::Read',
    'kavio::FileAction::TextInputStream::ReadAll',
    'kavio::FileAction::TextOutputStream::Close',
    'kavio::FileAction::{anon}::NameTaken',
    'kavio::FileMenuItem::IsPresent',
    'kavio::FolderHistory::Search',
    'kavio::FolderViewerMng::ViewerMng_HomeFolder',
    'kavio::GraphicsPlugin::GraphicsPlugin',
    'kavio::GridHeadLine::Value',
    'kavio::HisSearchController::EditField1_KeyDown',
    'kavio::HisSearchController::EditField1_TextChange',
    'kavio::HisSearchController::ListBox1_Change',
    'kavio::HisSearchProvider::DoSearch',
    'kavio::ImgFormatExchanger::AddFile',
    'kavio::ImgFormatExchanger::IsWritableFolder',
    'kavio::ImgFormatExchanger::SetLocation',
    'kavio::ItemFile::Read',
    'kavio::KFList::GetFileList',
    'kavio::KSGraphicsPluginMng::CreateNewPlugin',
    'kavio::KavioDesktopFolder::DesktopFolderItem',
    'kavio::KavioFileView::ChoosePicture',
    'kavio::KavioFolder::Event_Open',
    'kavio::KavioFolder::GetItemNum',
    'kavio::KavioFolder::KavioFolder',
    'kavio::KavioFolder::LoadContents',
    'kavio::KavioFolder::Update',
    'kavio::KavioFolderListbox::Event_CellTextPaint',
    'kavio::KavioFolderLoader::GetChildren',
    'kavio::KavioFolderLoader::Listing',
    'kavio::KavioScriptGlobalContext::KS_OpenTextFile',
    'kavio::LeftOutFiles::WhyUnreadable',
    'kavio::MakeThumbnailImage',
    'kavio::PathUtil::SearchRelativeItems',
    'kavio::PictureViewerMng::SavePictureAs',
    'kavio::Refusals::FactsNow',
    'kavio::Refusals::OnReadOnlyDisk',
    'kavio::SafeSave::WriteFileBytesUnnoted',
    'kavio::SafeSave::WriteFileUnnoted',
    'kavio::TExchangeImgFormat::TExchangeImgFormat',
    'kavio::TKavioFolderHTMLPage::TKavioFolderHTMLPage',
    'kavio::TSavePicture::TargetRefusal',
    'kavio::ThumbnailCache::FactsOf',
    'kavio::ThumbnailCache::{anon}::MatchingEntry',
    'kavio::ThumbnailCache::{anon}::WriteEntry',
    'kavio::ThumbnailService::MakeNow',
    'kavio::ViewerInterface::Open',
    'kavio::ViewerOptionalFuncsInterface::ViewerOFI_CreateHTML',
    'kavio::ViewerOptionalFuncsInterface::ViewerOFI_ExchangeTo',
    'kavio::ViewerOptionalFuncsInterface::ViewerOFI_ExportPicture',
    'kavio::ViewerOptionalFuncsInterface::ViewerOFI_PostPicEditTask',
    'kavio::ViewerOptionalFuncsInterface::ViewerOFI_SetLabel',
    'kavio::ViewerOptionalFuncsInterface::ViewerOFI_SetMenu',
    'kavio::WinExchangeFormat::SetParent',
    'kavio::WinHisSearchSheet::ShowBalloon',
    'kavio::WinKavioPrinting::UpdatePreview',
    'kavio::WinSearchResultList::UpdateList',
    'kavio::copyengine::RenameNoReplaceAt',
    'kavio::imaging::WriteImageFile',
    'kavio::kavioPrintingMng::OpenPrinterSetup',
    'kavio::{anon}::CanonicalPath',
    'kavio::{anon}::ExistingFolderOf',
    'kavio::{anon}::MemberFolders',
    'kavio::{anon}::OpenFolders::Get',
    'kavio::{anon}::TargetObject',
]]
