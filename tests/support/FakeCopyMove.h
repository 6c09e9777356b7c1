// A copy-and-move service that records every call and answers a fixed code
// (or raises), for tests of drops. Main thread.
#pragma once

#include "model/CopyMoveService.h"
#include "runtime/RuntimeException.h"

#include <vector>

namespace kavio::test {

class FakeCopyMove : public CopyMoveService {
public:
    struct Call {
        QList<FolderItem> sources;
        FolderItem destination;
        bool copy, rename, showError;
    };
    int CopyMove(const QList<FolderItem>& sources, const FolderItem& destination, bool copy, bool rename,
                 bool showError) override {
        calls.push_back({sources, destination, copy, rename, showError});
        if (raise) throw IOException(QStringLiteral("disk on fire"));
        return answer;
    }
    std::vector<Call> calls;
    int answer = 0;
    bool raise = false;
};

} // namespace kavio::test
