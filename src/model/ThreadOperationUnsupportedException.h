// Raised, without a message, by the folder operations that run on the main
// thread only (replacing or copying a folder's contents) when another thread
// calls them.
#pragma once

#include "runtime/RuntimeException.h"

namespace kavio {

KAVIO_DECLARE_EXCEPTION(ThreadOperationUnsupportedException, RuntimeException, "ThreadOperationUnsupportedException")

} // namespace kavio
