// Core Foundation's URL is Foundation's NSURL here: one value type with the
// operations of both (CFURLCreateWithString, CopyPath, CopyFileSystemPath).
#pragma once

#include "platform/cocoa/Foundation.h"

namespace kavio::OSLib {

using CFURL = CocoaLibMod::NSURL;

// Core Foundation's path style numbers.
enum CFURLPathStyle : int { kCFURLPOSIXPathStyle = 0, kCFURLHFSPathStyle = 1, kCFURLWindowsPathStyle = 2 };

} // namespace kavio::OSLib
