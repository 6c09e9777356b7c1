// TCopyPicture: the task that answers a copy of the picture it is given, put
// in front of an edit that changes its input (the clipboard viewer's chain),
// so the edit works on the copy.
//
// Run: a picture parameter gives an independent copy (progress 100; error
// code 5 when no copy was made); anything else gives nullptr and success, so
// the next member of a chain receives nullptr. Archives nothing; stored by
// type name. Threads: made on the main thread, run once on a worker.
#pragma once

#include "tasks/Task.h"

namespace kavio {

class TCopyPicture : public Task {
public:
    static constexpr int ErrorNoCopy = 5;

    TCopyPicture();

    QString FullTypeName() const override { return QStringLiteral("TCopyPicture"); }

protected:
    Variant RunTask(const Variant& param) override;
};

} // namespace kavio
