// PictureLater: a picture a worker is still reading, for a window that shows
// at once and fills the picture in when it comes (the sample of a settings
// dialog, read from a disk that may be slow or not answer at all). It comes
// once, possibly as nil (no picture could be had); until then Came() is
// false and Get() nil.
//
// Main thread only: the worker that reads hands its answer to the main
// thread (MainThreadCallbackExecutor) and gives it there. A listener runs
// once, when the picture comes (at once when it has come already), and never
// after its receiver was destroyed. A PictureLater that nobody holds any more
// takes no picture: the worker's late answer is dropped.
#pragma once

#include "runtime/Picture.h"

#include <QtCore/QPointer>
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace kavio {

class PictureLater;
using PictureLaterRef = std::shared_ptr<PictureLater>;

class PictureLater {
public:
    using Listener = std::function<void(const Picture&)>;

    // One still to come.
    static PictureLaterRef Coming();
    // One come already (nil: none came).
    static PictureLaterRef Now(Picture picture);

    bool Came() const { return came_; }
    const Picture& Get() const { return picture_; }

    // The picture comes: kept, then each listener runs in the order added.
    // A second call is ignored.
    void Give(Picture picture);
    // `then` runs with the picture once it came, while `receiver` lives.
    void WhenCame(QObject* receiver, Listener then);

private:
    struct Waiting {
        QPointer<QObject> receiver;
        Listener then;
    };
    bool came_ = false;
    Picture picture_;
    std::vector<Waiting> waiting_;
};

} // namespace kavio
