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
    'kavio::OSLib::LaunchServices::LSCopyApplicationInfo',
    'kavio::OpenRegularStream',
    'kavio::ViewerInterface::Open',
]]

# decode: a picture decoded on the main thread (the sample above, a tab's picture outside the reading worker).
_WHAT = "a picture decoded on the main thread (the sample above, a tab's picture outside the reading worker)"
KNOWN += [('decode', site, _WHAT) for site in [
    'ScaledDecode',
    'kavio::imaging::SharedDecode::OwnDecode::OwnDecode',
    'kavio::imaging::SharedDecode::Take',
    'kavio::{anon}::DecodedOnce',
]]

# folders: folders still made or listed on the main thread: the side preview's and the Trash's folders, the Desktop's item, a pick-up or Computer folder, the window sent to the nearest folder left, the folder a script or a drag opens.
_WHAT = "folders still made or listed on the main thread: the side preview's and the Trash's folders, the Desktop's item, a pick-up or Computer folder, the window sent to the nearest folder left, the folder a script or a drag opens"
KNOWN += [('folders', site, _WHAT) for site in [
    'ForEachEntry<kavio::FolderItem::ChildrenWithFacts(kavio::StatLinks) const::<lambda(int, char const*)> >',
    'kavio::KavioDesktopFolder::DesktopFolderItem',
    'kavio::{anon}::OpenFolders::Get',
]]

# saves: Save As, conversions, batch edits, export, the web gallery, printing, the renamer and labels: the target's checks and the writes made on the main thread before or instead of their workers; a thumbnail made at once for a window.
_WHAT = "Save As, conversions, batch edits, export, the web gallery, printing, the renamer and labels: the target's checks and the writes made on the main thread before or instead of their workers; a thumbnail made at once for a window"
KNOWN += [('saves', site, _WHAT) for site in [
    'kavio::MakeThumbnailImage',
    'kavio::Refusals::FactsNow',
    'kavio::ThumbnailCache::FactsOf',
    'kavio::ThumbnailCache::{anon}::MatchingEntry',
    'kavio::ThumbnailCache::{anon}::WriteEntry',
    'kavio::imaging::WriteImageFile',
]]
