// The sort keys and orders of folders, kept by every folder and by the viewer
// status of each folder window tab. Stored as plain integers: a value outside
// the named ones is an unknown key, which a sort reports and ignores.
#pragma once

#include <cstdint>

namespace kavio::KavioFolderMng {

enum class KavioFolderSortKey : int64_t {
    None = 0,      // the folder's own key
    Name = 1,      // display name
    Ext = 4,       // name extension
    Size = 5,      // length in bytes
    CDate = 7,     // creation date
    ModfDate = 8,  // modification date
    Dir = 9,       // path
    Label = 10,    // label number
    Rnd = 1000,    // a random number per item and per sort
};

enum class KavioFolderSortOrder : int64_t {
    None = 0, // the folder's own order
    Asc = 1,
    Desc = 2, // the ascending result read backwards; any other value sorts ascending
};

} // namespace kavio::KavioFolderMng
