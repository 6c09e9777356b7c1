/*
 * Keeps one provider function under a lock and turns its answer into a way of reading.
 */
#include "picture/edit/OpenPictureSetting.h"

#include <mutex>

namespace kavio::OpenPictureSetting {

namespace {
std::mutex gMutex;
Provider gProvider;
} // namespace

Provider SetShouldUseDefaultOpenAsPictureProvider(Provider provider) {
    std::lock_guard lock(gMutex);
    std::swap(gProvider, provider);
    return provider;
}

bool ShouldUseDefaultOpenAsPicture() {
    Provider provider;
    {
        // Only the copy is made under the lock, so a provider that installs another one while it
        // runs does not deadlock.
        std::lock_guard lock(gMutex);
        provider = gProvider;
    }
    return provider ? provider() : false;
}

PictureFileReading Reading() {
    return ShouldUseDefaultOpenAsPicture() ? PictureFileReading::AsStored : PictureFileReading::Upright;
}

} // namespace kavio::OpenPictureSetting
