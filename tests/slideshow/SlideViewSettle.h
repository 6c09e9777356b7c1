// Waits, turning the event loop, until a slide view has nothing under way:
// the slide of its latest change has been made and the frame of its current
// time has been drawn (both happen on workers).
#pragma once

#include "slideshow/MivoSlideView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

namespace kavio::test {

// True when the view settled within `limitMs`.
inline bool SettleSlideView(MivoSlideView& view, int limitMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    view.Redraw(); // asks for the frame of the current time
    while (view.IsMakingSlide() || !view.IsFrameCurrent()) {
        if (timer.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

} // namespace kavio::test
