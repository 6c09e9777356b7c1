// The job's preview, for tests: WaitForPreview waits until its entries are
// done (the job looks at their folders on a worker); Preview sets the script
// and waits.
#pragma once

#include "renamer/job/Renamer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace kavio::test {

inline void WaitForPreview(const RenamerRef& job) {
    ASSERT_TRUE(WaitUntil([&] { return !job->IsPreviewing(); })) << "the preview never came";
}

inline void Preview(const RenamerRef& job, const QString& script) {
    job->SetScript(script);
    WaitForPreview(job);
}

} // namespace kavio::test
