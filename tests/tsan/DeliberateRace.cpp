// A real data race, one side of it inside Qt's event dispatch: a plain
// std::thread writes a counter while a QTimer::singleShot lambda, called by
// the event loop, writes it too, with nothing ordering the two. The program
// itself ends with 0; ThreadSanitizer must report the race, so it ends with
// a report and ThreadSanitizer's exit code. This keeps the suppression file
// honest: an entry that matches any frame inside Qt's libraries would hide
// this race, as it hid every race between a worker and a timer, a queued
// slot or a main-thread callback.
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

int g_counter = 0; // deliberately unguarded

void __attribute__((noinline)) WriteFromWorker() { g_counter = g_counter + 1; }
void __attribute__((noinline)) WriteFromTimer() { g_counter = g_counter + 10; }

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::thread worker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        WriteFromWorker();
    });
    QTimer::singleShot(0, &app, [] { WriteFromTimer(); });
    QTimer::singleShot(200, &app, [] { QCoreApplication::quit(); });
    app.exec();
    worker.join();
    std::printf("deliberate race ran: counter %d\n", g_counter);
    return 0;
}
