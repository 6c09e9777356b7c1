// KavioImgSaveFileTypes: the four file types a picture can be saved as, in
// the runtime's registry of file types so that save dialogs can list them by
// name: JPEG ("image/jpeg", ".jpg;.jpeg"), PNG ("image/png", ".png"), TIFF
// ("image/tiff", ".tif;.tiff") and BMP ("image/x-bmp", ".bmp"), with their
// Mac type and creator codes and type identifiers.
//
// Start-up calls _Initialize once, before the default file types; the
// accessors make the types on first need as well, so a caller never sees a
// missing one. Threads: any thread; the types are not changed after they
// are made.
#pragma once

#include "runtime/FileType.h"

#include <vector>

namespace kavio::KavioImgSaveFileTypes {

// Makes and registers the four types (once).
void _Initialize();

FileTypeRef Jpeg();
FileTypeRef Png();
FileTypeRef ImageTiff();
FileTypeRef ImageXBmp();
// The four in creation order: JPEG, PNG, TIFF, BMP.
std::vector<FileTypeRef> AllFileTypes();

} // namespace kavio::KavioImgSaveFileTypes
