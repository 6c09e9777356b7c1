/*
 * Maps a severity number to a picture, large or small, and turns a picture into a pixmap for
 * widgets to draw. The default branch covers 0 as well as unknown numbers, so both functions
 * return a picture for every input.
 */
#include "renamer/ui/RenamerIcons.h"

#include "model/bundle/BundlePictures.h"

namespace kavio::RenamerIcons {

Picture StatusIcon(int64_t type) {
    switch (type) {
    case 1: return RenamerUI_ImgInfo();
    case 2: return RenamerUI_ImgWarn();
    case 3: return RenamerUI_ImgStop();
    default: return RenamerUI_ImgOk();
    }
}

Picture SmallIcon(int64_t type) {
    switch (type) {
    case 1: return RenamerUI_ImgInfo16();
    case 2: return RenamerUI_ImgWarn16();
    case 3: return RenamerUI_ImgStop16();
    default: return RenamerUI_ImgOK16();
    }
}

QPixmap ToPixmap(const Picture& picture) {
    return picture ? QPixmap::fromImage(picture->Image()) : QPixmap();
}

} // namespace kavio::RenamerIcons
