/*
 * Reads a picture on a detached thread and posts the outcome to the main thread, where the
 * caller's PictureLater takes it.
 */
#include "core/threads/PictureFromWorker.h"

#include "core/errors/ErrMng.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/threads/WaitForWorker.h"

#include <exception>

namespace kavio {

PictureLaterRef PictureFromWorker(const QString& sender, std::function<Picture()> read) {
    PictureLaterRef later = PictureLater::Coming();
    StartDetachedThread([sender, read = std::move(read), weak = std::weak_ptr<PictureLater>(later)] {
        Picture picture;
        try {
            picture = read();
        } catch (const std::exception& e) {
            ErrMng::LogError(sender, e);
        } catch (...) {
            ErrMng::LogError(sender, QStringLiteral("the picture could not be read"));
        }
        // Posted after a failed read too, with the picture still default-made, so a caller in
        // WaitForPicture is not left waiting.
        MainThreadCallbackExecutor::Post([weak, picture = std::move(picture)] {
            if (const PictureLaterRef held = weak.lock()) held->Give(picture);
        });
    });
    return later;
}

bool WaitForPicture(const PictureLaterRef& picture) {
    // A null reference answers true at once, without entering the event loop.
    return !picture || WaitInEventLoopUntil([&] { return picture->Came(); });
}

} // namespace kavio
