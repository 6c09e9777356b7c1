/*
 * Holds a picture that can come once: listeners queue until Give hands it to them, and those added
 * later run at once.
 */
#include "runtime/PictureLater.h"

#include <QtCore/QObject>

namespace kavio {

PictureLaterRef PictureLater::Coming() { return std::make_shared<PictureLater>(); }

PictureLaterRef PictureLater::Now(Picture picture) {
    auto later = Coming();
    later->Give(std::move(picture));
    return later;
}

void PictureLater::Give(Picture picture) {
    if (came_) return;
    // Set before any listener runs, so one that calls WhenCame from inside its call is answered
    // directly instead of queueing.
    came_ = true;
    picture_ = std::move(picture);
    // A listener may add another or drop the last holder of this object.
    const auto waiting = std::move(waiting_);
    waiting_.clear();
    const Picture given = picture_;
    for (const Waiting& w : waiting)
        if (w.receiver && w.then) w.then(given);
}

void PictureLater::WhenCame(QObject* receiver, Listener then) {
    if (!then || !receiver) return;
    if (came_) {
        then(picture_);
        return;
    }
    waiting_.push_back({QPointer<QObject>(receiver), std::move(then)});
}

} // namespace kavio
