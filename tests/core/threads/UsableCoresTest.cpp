#include "core/threads/UsableCores.h"

#include "support/NarrowAffinity.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace kavio {
namespace {

// The count follows the process's affinity mask, not the machine: a child
// narrowed to one core and to two (when it has two) counts them.
TEST(UsableCoresTest, CountsTheCoresOfTheAffinityMask) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_GE(UsableCores(), 1);
    for (const int cores : {1, 2}) {
        EXPECT_EXIT(
            {
                const int kept = test::NarrowAffinity(cores);
                _exit(kept >= 1 && UsableCores() == kept ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << cores;
    }
}

} // namespace
} // namespace kavio
