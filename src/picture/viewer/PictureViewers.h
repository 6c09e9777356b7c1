// PictureViewers: the picture viewers' part of the start-up: PictureViewerMng
// makes its new viewers as PictureViewerInterface facades and the tabs'
// editors as PictureViewerPictureEditor, and the
// dispatcher and the menus reach the registry through PictureViewerAccess;
// the viewers' tabs follow the files this program moves
// (PictureViewerMng::FollowItemMoves). Main thread; running it again
// changes nothing.
#pragma once

namespace kavio::PictureViewers {

void Install();

} // namespace kavio::PictureViewers
