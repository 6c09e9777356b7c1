// The UI-latency recorder: what a tick records for a wait, the ring, the
// plot's colours and tick marks, and its window measuring a blocked event
// loop on the real clock.
#include "devtools/UIBlockingRecorder.h"
#include "devtools/WinDebugSandBox_CheckUIBlocking.h"

#include "runtime/RuntimeException.h"
#include "support/TestSupport.h"

#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <vector>

namespace kavio {
namespace {

// A clock the test moves, in microseconds.
struct RecorderFakeClock {
    double now = 5e6;
    ClockFn Fn() {
        return [this] { return now; };
    }
    void AdvanceMs(double ms) { now += ms * 1000.0; }
};

QImage PlotRecorder(const UIBlockingRecorder& recorder, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    recorder.Plot(&g, width, height);
    g.end();
    return image;
}

std::vector<double> RecordedPrefix(const UIBlockingRecorder& recorder) {
    return std::vector<double>(recorder.Rec().begin(), recorder.Rec().begin() + recorder.RecIndex());
}

TEST(UIBlockingRecorderTest, AWaitRecordsOneValuePerPeriodAndTheRemainderInItsColour) {
    struct Case {
        double waitMs;
        std::vector<double> recorded;
        QRgb lastColour;
    };
    const std::vector<double> eight(8, -1.0);
    std::vector<double> longWait(eight);
    longWait.push_back(200);
    std::vector<double> longerWait(9, -1.0);
    longerWait.push_back(150);
    const Case cases[] = {
        {100, {100}, 0xCCCCCC}, {150, {150}, 0xE56666},       {200, {200}, 0xFF0000},
        {80, {80}, 0xCCCCCC},   {210, {-1, 110}, 0xD1B7B7},   {250, {-1, 150}, 0xE56666},
        {1000, longWait, 0xFF0000}, {1050, longerWait, 0xE56666},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waitMs);
        RecorderFakeClock clock;
        UIBlockingRecorder recorder(nullptr, clock.Fn());
        int actions = 0;
        QObject::connect(&recorder, &UIBlockingRecorder::Action, [&](UIBlockingRecorder* sender) {
            EXPECT_EQ(sender, &recorder);
            ++actions;
        });
        recorder.Start(100, 1000);
        ASSERT_EQ(recorder.Rec().size(), 1001u);
        EXPECT_TRUE(recorder.isActive());
        EXPECT_EQ(recorder.interval(), 100);
        clock.AdvanceMs(c.waitMs);
        recorder.Event_Action();
        EXPECT_EQ(RecordedPrefix(recorder), c.recorded);
        EXPECT_EQ(actions, 1);
        EXPECT_EQ(UIBlockingRecorder::ValueColor(c.recorded.back(), 100).rgb() & 0xFFFFFF, c.lastColour);
        // -1 stands for a period in which no tick came: on time.
        EXPECT_EQ(UIBlockingRecorder::ValueColor(-1, 100).rgb() & 0xFFFFFF, 0xCCCCCCu);
        recorder.Stop();
    }
}

TEST(UIBlockingRecorderTest, TheRingWrapsAndStopAndStartKeepOldValuesButRestartTheIndex) {
    RecorderFakeClock clock;
    UIBlockingRecorder recorder(nullptr, clock.Fn());
    // Before any start: nothing is stored and nothing drawn.
    recorder.RecValue(5);
    EXPECT_EQ(recorder.RecIndex(), 0);
    const QImage blank = PlotRecorder(recorder, 50, 40);
    EXPECT_EQ(blank.pixel(49, 30), qRgb(255, 255, 255));
    recorder.Plot(nullptr, 50, 40);

    recorder.Start(100, 1000);
    for (int i = 1; i <= 1002; ++i) recorder.RecValue(i);
    EXPECT_EQ(recorder.Rec()[0], 1002);
    EXPECT_EQ(recorder.Rec()[1], 2);
    EXPECT_EQ(recorder.RecIndex(), 1002);

    recorder.Stop();
    EXPECT_FALSE(recorder.isActive());
    EXPECT_EQ(recorder.RecIndex(), 1002);
    clock.AdvanceMs(5000);
    recorder.Start(100, 1000);
    EXPECT_EQ(recorder.RecIndex(), 0);
    EXPECT_EQ(recorder.Rec()[1], 2); // kept until overwritten
    // The first interval counts from the new start, not the old run.
    clock.AdvanceMs(100);
    recorder.Event_Action();
    EXPECT_EQ(recorder.Rec()[0], 100);
    EXPECT_EQ(recorder.RecIndex(), 1);

    // A period that could never be measured is refused, and nothing changes.
    EXPECT_THROW(recorder.Start(0, 1000), InvalidArgumentException);
    EXPECT_EQ(recorder.interval(), 100);
    EXPECT_EQ(recorder.RecIndex(), 1);
}

// The longest wait joins a run of late periods with the remainder after it,
// counts only what the ring still holds, and starts afresh with a run.
TEST(UIBlockingRecorderTest, TheLongestWaitJoinsLatePeriodsWithTheirRemainderOverTheValuesHeld) {
    RecorderFakeClock clock;
    UIBlockingRecorder recorder(nullptr, clock.Fn());
    EXPECT_EQ(recorder.LongestMs(), 0); // never started
    recorder.Start(10, 20);
    EXPECT_EQ(recorder.LongestMs(), 0); // no tick yet
    for (double waitMs : {10.0, 12.0, 95.0, 9.0}) {
        clock.AdvanceMs(waitMs);
        recorder.Event_Action();
    }
    EXPECT_DOUBLE_EQ(recorder.LongestMs(), 95); // recorded as eight -1 and 15
    // Twenty on-time ticks and the 9 fill the ring of 21 past the long wait.
    for (int i = 0; i < 20; ++i) {
        clock.AdvanceMs(11);
        recorder.Event_Action();
    }
    EXPECT_DOUBLE_EQ(recorder.LongestMs(), 11);
    clock.AdvanceMs(40);
    recorder.Event_Action();
    EXPECT_DOUBLE_EQ(recorder.LongestMs(), 40);
    recorder.Start(10, 20);
    clock.AdvanceMs(10);
    recorder.Event_Action();
    EXPECT_DOUBLE_EQ(recorder.LongestMs(), 10);
}

TEST(UIBlockingRecorderTest, ThePlotPutsTheNewestAtTheRightEdgeAndItsTickMarksScrollLeft) {
    RecorderFakeClock clock;
    UIBlockingRecorder recorder(nullptr, clock.Fn());
    recorder.Start(100, 1000);
    const int w = 339;
    const int h = 100;
    const auto tickColumns = [&](const QImage& image) {
        std::vector<int> columns;
        for (int x = 0; x < w; ++x)
            if (image.pixel(x, 10) == qRgb(0x80, 0x80, 0x80)) columns.push_back(x);
        return columns;
    };

    // Fresh ring: 1001 zeros, all on time, filling the whole width.
    QImage image = PlotRecorder(recorder, w, h);
    EXPECT_EQ(image.pixel(0, 50), qRgb(0xCC, 0xCC, 0xCC));
    EXPECT_EQ(image.pixel(w - 1, 99), qRgb(0xCC, 0xCC, 0xCC));

    for (double v : {100.0, 150.0, 200.0}) recorder.RecValue(v);
    image = PlotRecorder(recorder, w, h);
    EXPECT_EQ(image.pixel(w - 1, 50), qRgb(0xFF, 0x00, 0x00));
    EXPECT_EQ(image.pixel(w - 2, 50), qRgb(0xE5, 0x66, 0x66));
    EXPECT_EQ(image.pixel(w - 3, 50), qRgb(0xCC, 0xCC, 0xCC));
    EXPECT_EQ(image.pixel(w - 1, 10), qRgb(255, 255, 255)); // above the line: background
    const std::vector<int> before = tickColumns(image);
    ASSERT_GE(before.size(), 6u);
    for (size_t i = 1; i < before.size(); ++i) EXPECT_EQ(before[i] - before[i - 1], 50);

    recorder.RecValue(100);
    const std::vector<int> after = tickColumns(PlotRecorder(recorder, w, h));
    ASSERT_FALSE(after.empty());
    // Each mark moved one column to the left; one may have entered at the right.
    EXPECT_EQ(after.front(), before.front() - 1);
    for (size_t i = 1; i < after.size(); ++i) EXPECT_EQ(after[i] - after[i - 1], 50);
    EXPECT_EQ(image.pixel(before.front(), 50), qRgb(0xCC, 0xCC, 0xCC));
}

class UICheckerWindowTest : public ::testing::Test {
protected:
    void TearDown() override { delete WinDebugSandBox_CheckUIBlocking::Instance(); }
};

TEST_F(UICheckerWindowTest, TheButtonStartsAndStopsAndTheCanvasWidensWithTheWindow) {
    auto* window = WinDebugSandBox_CheckUIBlocking::Shared();
    window->show();
    EXPECT_EQ(WinDebugSandBox_CheckUIBlocking::Shared(), window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("UIChecker"));
    EXPECT_EQ(window->size(), QSize(361, 164));
    EXPECT_FALSE(window->UIRec()->isActive());
    EXPECT_TRUE(window->UIRec()->Rec().empty());

    window->PushButton1()->click();
    EXPECT_EQ(window->PushButton1()->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(window->UIRec()->isActive());
    EXPECT_EQ(window->UIRec()->interval(), 100);
    EXPECT_EQ(window->UIRec()->Rec().size(), 1001u);
    window->PushButton1()->click();
    EXPECT_EQ(window->PushButton1()->text(), QStringLiteral("Start"));
    EXPECT_FALSE(window->UIRec()->isActive());

    window->resize(900, 300); // the height stays
    EXPECT_EQ(window->size(), QSize(900, 164));
    EXPECT_EQ(window->Canvas1()->geometry(), QRect(11, 12, 878, 100));
    EXPECT_EQ(window->PushButton1()->geometry(), QRect(270, 124, 619, 20));
}

TEST_F(UICheckerWindowTest, AHandlerThatBlocksTheMainThreadShowsAsLateTicks) {
    auto* window = WinDebugSandBox_CheckUIBlocking::Shared();
    window->show();
    UIBlockingRecorder* recorder = window->UIRec();
    window->PushButton1()->click();
    // Let a few ticks come first, then block the event loop for 450 ms.
    ASSERT_TRUE(test::WaitUntil([&] { return recorder->RecIndex() >= 2; }, 10000));
    bool blocked = false;
    QTimer::singleShot(0, window, [&] {
        QThread::msleep(450);
        blocked = true;
    });
    const auto findLateRun = [&](int64_t& valueIndex) {
        const std::vector<double> values = RecordedPrefix(*recorder);
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i] != -1) continue;
            size_t k = 0;
            while (i + k < values.size() && values[i + k] == -1) ++k;
            if (i + k == values.size()) return false;
            const double v = values[i + k];
            if (v > 100 && v <= 200 && double(k) * 100 + v >= 450) {
                valueIndex = int64_t(i + k);
                return true;
            }
            i += k;
        }
        return false;
    };
    int64_t valueIndex = -1;
    ASSERT_TRUE(test::WaitUntil([&] { return blocked && findLateRun(valueIndex); }, 20000));
    window->PushButton1()->click(); // stop: the plot keeps its state
    const double v = recorder->Rec()[size_t(valueIndex)];

    QWidget* canvas = window->Canvas1();
    const QImage shot = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int column = canvas->width() - int(recorder->RecIndex() - valueIndex);
    ASSERT_GE(column, 0);
    EXPECT_EQ(shot.pixel(column, 60) & 0xFFFFFF, UIBlockingRecorder::ValueColor(v, 100).rgb() & 0xFFFFFF)
        << "value " << v << " in column " << column;
}

} // namespace
} // namespace kavio
