// The file services' picture test as the program has it from start-up (the
// file-type table's, which knows no WebP), for the life of the object; the
// built-in list of picture extensions again afterwards. Without it a test
// asks the built-in list, which counts WebP, HEIC and the raw formats too.
#pragma once

#include "export/types/FileTypeMng.h"
#include "platform/files/BasicFileInfo.h"

namespace kavio::test {

class ScopedTypeTable {
public:
    ScopedTypeTable() { FileTypeMng::InstallImageFileTest(); }
    ~ScopedTypeTable() { BasicFileInfo::SetImageFileTest(nullptr); }
    ScopedTypeTable(const ScopedTypeTable&) = delete;
    ScopedTypeTable& operator=(const ScopedTypeTable&) = delete;
};

} // namespace kavio::test
