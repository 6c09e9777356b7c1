// TempFolderItem: a temporary file of the program's own. Making one reserves
// a new, empty file "tmp<n>" (n a random number below 10000000) with mode
// 0600; destroying it deletes the file.
//
// The files lie in a private folder of this process: made once, exclusively
// and with mode 0700, under the system's temporary folder and named after
// the subfolder name given ("cpicture-XXXXXX"; "kavio-XXXXXX" for an empty
// name), and removed with what is left in it when the process ends. Another
// user can neither read the snapshots there nor plant a link under a name
// the program is about to write. Names are reserved with O_EXCL, so two
// threads never get the same file.
//
// Failures are logged, never raised: a file that cannot be made logs
// "Fail to create tempfile : <path>" under "TempFolderItem" (the object keeps
// the path, whose later writes then fail), one that cannot be deleted "Fail
// to delete : <path>".
//
// Threads: any thread; one object is used by one thread at a time.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QString>

namespace kavio {

class TempFolderItem {
public:
    explicit TempFolderItem(const QString& subfolderName);
    ~TempFolderItem();
    TempFolderItem(const TempFolderItem&) = delete;
    TempFolderItem& operator=(const TempFolderItem&) = delete;

    const FolderItem& Item() const { return item_; }
    QString Name() const { return item_.Name(); }
    QString NativePath() const { return item_.NativePath(); }
    bool Exists() const { return item_.Exists(); }

    // The private folder for the subfolder name, made on first need; the
    // system's temporary folder itself when it cannot be made.
    static FolderItem PrivateFolder(const QString& subfolderName);

private:
    FolderItem item_;
};

} // namespace kavio
