/*
 * Lets eight threads ask one masked BundlePicture for its picture at once and checks that they all
 * receive the same one.
 */
#include "model/bundle/BundlePictures.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace kavio {
namespace {

TEST(BundlePicturesThreads, ConcurrentFirstCallsShareOneCompletePicture) {
    BundlePicture mask("RenamerUI_ImgInfoMask.png");
    BundlePicture slot("RenamerUI_ImgInfo.png", &mask);
    constexpr int kThreads = 8;
    std::vector<Picture> got(kThreads);
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so got needs no lock, and the joins come before the
    // first read.
    for (int i = 0; i < kThreads; ++i) threads.emplace_back([&, i] { got[size_t(i)] = slot.Get(); });
    for (std::thread& t : threads) t.join();
    ASSERT_NE(got[0], nullptr);
    for (const Picture& picture : got) {
        EXPECT_EQ(picture, got[0]);
    }
    EXPECT_EQ(got[0]->Width(), 32);
    EXPECT_EQ(got[0]->Image().pixelColor(0, 0).alpha(), 0);
}

} // namespace
} // namespace kavio
