/*
 * Checks that a wrapped call reaches its target while it lives, does not keep it alive, and then
 * does nothing.
 */
#include "core/threads/WeakCall.h"

#include <gtest/gtest.h>

namespace kavio {
namespace {

TEST(WeakCall, CallsOnlyWhileTheTargetLives) {
    auto target = std::make_shared<int>(0);
    auto call = WeakCall(target, [](const std::shared_ptr<int>& t) { ++*t; });
    call();
    EXPECT_EQ(*target, 1);
    std::weak_ptr<int> weak = target;
    target.reset();
    EXPECT_TRUE(weak.expired());
    call(); // nothing to call, no crash
}

} // namespace
} // namespace kavio
