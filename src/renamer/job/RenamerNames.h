// The naming rules of the rename job, on names as bytes: the test of a new
// name (the rules of the program, which keep names usable on other systems
// too, and those of a Linux file system), the free name in a folder, and the
// rename that never replaces an item.
//
// Pure or file-system functions; main thread (the job's).
#pragma once

#include "renamer/rules/RenamerElement.h"
#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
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
bool IsUtf8(const QByteArray& bytes);

// The first of body+extension, body_2+extension ... that no item of the
// open folder holds; an item that is `self` under another spelling (a file
// system that ignores letter case) does not count. The extension splits the
// body at its last period when empty, as FileAction::FindName does. Empty
// for no folder (folderFd < 0) or when no candidate fits.
QByteArray FreeName(int folderFd, const QByteArray& body, const QByteArray& extension, const FolderItem& self);

// Renames `from` to `to` within the open folder, never replacing an item: 0
// or an errno value (EEXIST for a name taken). A rename that changes only
// letter case on a file system that ignores it goes through a temporary
// name, and back again when the second step fails.
int RenameInFolder(FileSys& sys, int folderFd, const QByteArray& from, const QByteArray& to);

// Why a rename failed, for the user.
QString FailureText(int error);

} // namespace RenamerNames
} // namespace kavio
