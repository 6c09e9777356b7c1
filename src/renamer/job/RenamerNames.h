// The naming rules of the rename job, on names as bytes: the test of a new
// name (the rules of the program, which keep names usable on other systems
// too, and those of a Linux file system), the free name in a folder, and the
// rename that never replaces an item.
//
// Pure or file-system functions; any thread (the file-system ones are the
// job's workers').
#pragma once

#include "renamer/rules/RenamerElement.h"
#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <cstddef>
#include <vector>
#include <QtCore/QString>

namespace kavio {

class FileSys;

namespace RenamerNames {

// The longest name a Linux file system takes, in bytes.
constexpr int kMaxNameBytes = 255;

// The first rule that a new name breaks, or none: empty, over 255
// characters, a leading period, a "/" or NUL, over 255 bytes (stop errors),
// then one of the nine characters another system forbids (information).
RenamerErrorRef Validate(const QByteArray& name);

// True when a folder could hold the name at all: not empty, no "/" or NUL,
// within 255 bytes. Other names are not looked up.
bool Usable(const QByteArray& name);
// True when the bytes are well-formed UTF-8.
bool IsUtf8(QByteArrayView bytes);

// The first of body+extension, body_2+extension ... that no item of the
// open folder holds; an item that is `self` under another spelling (a file
// system that ignores letter case) does not count. The extension splits the
// body at its last period when empty, as FileAction::FindName does. Empty
// for no folder (folderFd < 0) or when no candidate fits.
QByteArray FreeName(int folderFd, const QByteArray& body, const QByteArray& extension, const FolderItem& self);

// The names of an open folder, listed once, to tell without a lookup that a
// name is free there. Only a listing of a file system that compares names
// byte for byte is of use (not one that ignores letter case, nor a folder
// set to fold case); for any other, or a folder that cannot be listed,
// nothing is surely free and every name is looked up.
class FolderNames {
public:
    explicit FolderNames(int folderFd);
    // True when the listing lacks the name: no item of the folder holds it.
    bool SurelyFree(QByteArrayView name) const;

private:
    bool listed_ = false;
    std::vector<size_t> hashes_; // of every name, sorted
};

// FreeName for a name asked for that is body + "." + extension: that name
// alone is checked when it is free, as it mostly is, without the candidates
// being made; `names` (may be null) answers that without a lookup.
QByteArray FreeNameFor(int folderFd, const FolderNames* names, const QByteArray& asked, const QByteArray& body,
                       const QByteArray& extension, const FolderItem& self);

// Renames `from` to `to` within the open folder, never replacing an item: 0
// or an errno value (EEXIST for a name taken). A rename that changes only
// letter case on a file system that ignores it goes through a temporary
// name, and back again when the second step fails.
int RenameInFolder(FileSys& sys, int folderFd, const QByteArray& from, const QByteArray& to);

// Why a rename failed, for the user.
QString FailureText(int error);

} // namespace RenamerNames
} // namespace kavio
