/*
 * Sorts errno values into the runtime's coarser codes without keeping state; several values share
 * a code, and those the switch does not list come out as Other.
 */
#include "runtime/files/FileErrors.h"

#include <cerrno>

namespace kavio::FileErrors {

int FromErrno(int err) {
    switch (err) {
    case 0: return None;
    case ENOENT: return NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOSPC:
    case EDQUOT: return AccessDenied;
    case ENOMEM: return NoMemory;
    case EBUSY:
    case ETXTBSY: return InUse;
    case ENAMETOOLONG:
    case EINVAL: return InvalidName;
    default: return Other;
    }
}

bool IsVolumeFull(int err) { return err == ENOSPC || err == EDQUOT; }

} // namespace kavio::FileErrors
