// The exceptions of copy and move planning.
//
// FileActionException: a copy or move that can never succeed, refused while
// it is planned (CopyMoveAction). It carries the file-manager error code
// (FileMngError: 7 the same item, 8 the destination inside the source, 10 a
// folder onto a file) and the two items for the message; its text is empty.
// It travels only inside the executor: CopyMove answers with its code.
//
// InvalidParamException: a list of actions the executor cannot take (empty,
// or copies mixed with moves); raised with an empty message.
//
// Plain values; any thread.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/RuntimeException.h"

#include <cstdint>

namespace kavio {

class FileActionException : public RuntimeException {
public:
    FileActionException(int64_t code, const FolderItem& source, const FolderItem& dest)
        : ErrorCode(code), Source(source), Dest(dest) {}
    QString FullTypeName() const override { return QStringLiteral("FileActionException"); }

    int64_t ErrorCode = 0;
    FolderItem Source;
    FolderItem Dest;
};

KAVIO_DECLARE_EXCEPTION(InvalidParamException, RuntimeException, "InvalidParamException")

} // namespace kavio
