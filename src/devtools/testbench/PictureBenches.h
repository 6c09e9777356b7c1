// The launcher's openers of the picture benches: "Rect", "Picture",
// "KFView", "PictureResizer" and "OpenPicture", each bringing up the one
// window of its bench (made when none is open). Main thread, at start-up.
#pragma once

namespace kavio::TestBenches {

void InstallPictureBenches();

} // namespace kavio::TestBenches
