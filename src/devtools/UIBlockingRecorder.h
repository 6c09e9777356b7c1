// UIBlockingRecorder: measures how promptly the main thread serves its event
// loop. A repeating precise timer notes, at every tick, the milliseconds
// since the previous tick (or since Start); a busy main thread makes ticks
// late and the intervals grow. A wait of more than two periods is recorded
// as one -1 for each further period and then the remainder, so every value
// stands for about one period.
//
// The values go into a ring (Rec) of count + 1 entries; Plot draws the ring
// as vertical lines at the right edge of a surface, newest at the right,
// light grey for a tick on time to red for one a whole period late, with
// grey tick marks every 50 values that scroll left with the data.
//
// Main thread only: the ticks come from the event loop that is measured.
#pragma once

#include "runtime/Clock.h"

#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <cstdint>
#include <vector>

class QPainter;

namespace kavio {

class UIBlockingRecorder : public QTimer {
    Q_OBJECT
public:
    static constexpr QRgb kOnTimeColor = 0xCCCCCC;
    static constexpr QRgb kLateColor = 0xFF0000;
    static constexpr QRgb kTickMarkColor = 0x808080;
    // Height of the strip above the value lines that holds the tick marks.
    static constexpr int kTickMarkHeight = 20;
    static constexpr int kTickMarkEvery = 50;

    // The clock gives microseconds (only differences are used).
    explicit UIBlockingRecorder(QObject* parent = nullptr, ClockFn clock = SystemClock());

    // Starts a run: the timer ticks every periodMs, the ring holds count + 1
    // values (values that stay in range are kept), the next value goes to
    // index 0 and the first interval is measured from now. A period below
    // 1 ms raises InvalidArgumentException: nothing could ever be recorded
    // for it.
    void Start(int periodMs, int count);
    // Switches the timer off; the ring, the index and the last reading stay.
    void Stop();
    // One tick: records the time since the previous one.
    void Event_Action();
    // Stores a value at the next index of the ring; nothing with an empty ring.
    void RecValue(double value);
    // The longest wait between two ticks among the values the ring still
    // holds, in ms: a run of -1 and the value after it are one wait (a
    // period per -1 plus that value); 0 before the first tick of a run.
    double LongestMs() const;
    // Draws the ring onto a surface of width x height; nothing for no painter.
    void Plot(QPainter* g, int width, int height) const;

    // The colour a recorded value is drawn in at the given period (ms).
    static QColor ValueColor(double value, double periodMs);

    const std::vector<double>& Rec() const { return Rec_; }
    int64_t RecIndex() const { return RecIndex_; }
    double Interval() const { return Interval_; }
    double LastMS() const { return LastMS_; }

Q_SIGNALS:
    // After each tick has been recorded.
    void Action(kavio::UIBlockingRecorder* sender);

private:
    ClockFn clock_;
    double LastMS_ = 0; // microseconds, despite the name
    std::vector<double> Rec_;
    int64_t RecIndex_ = 0;
    double Interval_ = 0;
};

} // namespace kavio
