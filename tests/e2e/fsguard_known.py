"""The main-thread file-system calls the journeys tolerate for now
(fsguard.py): each by its site, the first of the program's own functions on
the call's stack below the helpers every caller goes through (fsguard.HELPERS),
grouped by what makes them. An entry goes when its call has moved to a worker;
a call from a site not named here fails the journey. Made from the records of
every journey; an entry no journey meets any more goes too."""

KNOWN = []

# favorites: the Favorites menu and Add to Favorites: the menu's entries looked at as it is built at each enabling pass, an entry added looked at as the list takes it.
_WHAT = "the Favorites menu and Add to Favorites: the menu's entries looked at as it is built at each enabling pass, an entry added looked at as the list takes it"
KNOWN += [('favorites', site, _WHAT) for site in [
    'Rebuild',
    'kavio::FileMenuItem::IsPresent',
    'kavio::KavioPickupFile::Append',
    'kavio::KavioPickupFile::EntryPath',
    'kavio::KavioViewersMng::CreateFavoriteMenu',
]]

# decode: the Create Icon dialog's thumbnail of the selected file, looked up in the thumbnail cache and decoded on the main thread as the dialog paints.
_WHAT = "the Create Icon dialog's thumbnail of the selected file, looked up in the thumbnail cache and decoded on the main thread as the dialog paints"
KNOWN += [('decode', site, _WHAT) for site in [
    'ScaledDecode',
    'kavio::IconMaker::FileThumbnail',
    'kavio::KindOfPath',
    'kavio::MakeThumbnailImage',
    'kavio::OpenRegularStream',
    'kavio::ThumbnailCache::FactsOf',
    'kavio::ThumbnailCache::{anon}::MatchingEntry',
    'kavio::ThumbnailCache::{anon}::WriteEntry',
    'kavio::imaging::SharedDecode::OwnDecode::OwnDecode',
    'kavio::imaging::SharedDecode::Take',
    'kavio::{anon}::DecodedOnce',
]]

