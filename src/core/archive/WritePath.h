// What the calling thread is archiving right now: the objects and
// dictionaries on the path from the outermost call. Objects archive
// themselves by calling back into the archive code, so the path spans calls;
// the writer uses it to refuse anything inside itself and to keep the nesting
// within what the reader accepts.
#pragma once

#include "runtime/Object.h"

namespace kavio::ArchiveWritePath {

bool Contains(const Object* item);
// The number of dictionary bodies on the path.
int DictionaryDepth();

// Puts an object (or, with isDictionary, a dictionary) on the path for the
// scope's lifetime.
class Scope {
public:
    explicit Scope(const Object* item, bool isDictionary = false);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    bool isDictionary_;
};

} // namespace kavio::ArchiveWritePath
