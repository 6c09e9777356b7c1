// Helpers of the folder-model tests: captured error lines and small trees of
// files on disk.
#pragma once

#include "core/errors/ErrMng.h"
#include "runtime/FolderItem.h"
#include "support/SyslogCapture.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <mutex>

namespace kavio::test {

// Writes a file (and its missing parent folders); true on success.
bool WriteFile(const FolderItem& file, const QByteArray& content = QByteArray("x"));
// Makes a folder and its missing parents.
bool MakeFolder(const FolderItem& folder);
// Sets the modification time, seconds since the epoch.
bool SetModified(const FolderItem& item, qint64 secondsSinceEpoch);
// The names of the items, in order.
QStringList Names(const QList<FolderItem>& items);

} // namespace kavio::test
