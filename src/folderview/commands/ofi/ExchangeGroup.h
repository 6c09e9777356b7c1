// ExchangeGroup: the task group that converts one picture file in place for
// the format conversion command: open the file, write the picture in the new
// format to a temporary file beside it (an invisible name), rename that file
// without replacing anything to the new name (a name taken meanwhile gets
// the next free variant), then remove the original. The converted file
// takes the original's permission bits and user attributes before its
// rename (runtime/files/FileFacts.h).
//
// The original is removed only once the converted file exists under its new
// name. Whatever step fails (an unreadable picture, a refused write, a
// rename or a removal the file system refuses, a cancel), the original stays
// byte for byte and the temporary file is gone when the group ends; the group
// ends with the failing step's error code.
//
// Threads: made on the main thread, run once on a worker (or directly, in
// tests). The writer is only read while the group runs.
#pragma once

#include "runtime/FolderItem.h"
#include "tasks/TaskGroup.h"

#include <QtCore/QString>
#include <memory>

namespace kavio {

class FileSys;
class KavioGraphicsExporter;
class LeftOutFiles;

namespace ExchangeGroup {

// Error codes of the finishing step.
constexpr int ErrorNotRenamed = 120;   // the converted file could not take a free name
constexpr int ErrorNotRemoved = 121;   // converted, but the original could not be removed

// The group for `file` (which must exist) written by `writer` and renamed to
// `newName` in the file's folder; named "<body> >> <format>". `sys`: the
// system calls of the rename and the removal (tests); null for the kernel's.
// With `leftOut`, a file that cannot be converted is noted there with its
// reason (the group still ends with the failing step's code).
std::shared_ptr<TaskGroup> Make(const FolderItem& file, const QString& newName,
                                const std::shared_ptr<KavioGraphicsExporter>& writer, const QString& body,
                                const QString& format, FileSys* sys = nullptr,
                                std::shared_ptr<LeftOutFiles> leftOut = nullptr);

// The temporary file a group for `file` writes to (tests look for leftovers:
// every such name starts with "." + the file's name + ".convert-").
QString TemporaryPrefix(const FolderItem& file);

} // namespace ExchangeGroup
} // namespace kavio
