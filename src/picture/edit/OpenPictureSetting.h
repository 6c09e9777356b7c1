// The one setting of another part that picture editing reads: whether files
// are opened with the runtime's own picture reader (the image as stored)
// rather than the platform reader that turns it upright by its EXIF
// orientation. It belongs to the picture-viewer settings, which register
// their provider at start-up; until then the answer is false.
//
// Threads: any thread; the provider is called on the caller's thread, each
// time the setting is read, and must be safe to call there.
#pragma once

#include "runtime/PictureFileReading.h"

#include <functional>

namespace kavio::OpenPictureSetting {

using Provider = std::function<bool()>;

// Installs the provider (an empty function removes it); returns the old one.
Provider SetShouldUseDefaultOpenAsPictureProvider(Provider provider);
// The provider's answer; false when none is registered.
bool ShouldUseDefaultOpenAsPicture();
// The same as a way of reading: AsStored when true, else Upright.
PictureFileReading Reading();

} // namespace kavio::OpenPictureSetting
