// The exiv2 headers, and the one-time set-up every user of exiv2 needs.
// exiv2 0.27 still declares std::auto_ptr, which C++20 marks deprecated: the
// warning is silenced for its headers only.
#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <mutex>

namespace kavio::imaging {

// Initialises exiv2 for use from several threads (XMP parser set-up) and
// silences its console messages. Cheap after the first call; any thread.
void EnsureExiv2();

// The lock that exiv2 takes around its XMP toolkit, held for a whole piece
// of exiv2 work that carries metadata from one file into another, so that
// two such pieces on two workers never overlap inside exiv2 (whose own
// locking covers the XMP parser only). Recursive: exiv2 takes it again
// inside. Any thread; after EnsureExiv2.
std::unique_lock<std::recursive_mutex> LockExiv2();

} // namespace kavio::imaging
