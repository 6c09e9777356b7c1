// WhenModal: acts on a modal window once its own event loop runs it, for
// tests of windows whose opening call returns when they have closed. It
// waits for the window to show (the call may run an event loop of its own
// before, while a worker reads what the window shows).
//
// Main thread only. Header-only.
#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace kavio::test {

// Runs `act` on the next shown modal window of type T. A window that does
// not come within the time is a failure (and the modal window then open is
// closed, so that the test goes on).
template <class T>
void WhenModal(std::function<void(T*)> act, int timeoutMs = 20000) {
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act, timeoutMs] {
        auto* window = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (window && window->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(window);
            return;
        }
        if (clock->elapsed() < timeoutMs) return;
        timer->stop();
        timer->deleteLater();
        ADD_FAILURE() << "the modal window did not come";
        if (QWidget* open = QApplication::activeModalWidget()) open->close();
    });
    timer->start();
}

} // namespace kavio::test
