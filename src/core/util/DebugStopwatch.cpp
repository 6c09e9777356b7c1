/*
 * Measures named passes in one process-wide state guarded by a mutex. CheckEnter files an entry
 * time under a name, CheckExit turns it into a split (name plus elapsed microseconds), and
 * ReportText folds the splits into one average per name. StopAndReport shows that text first and
 * empties the state afterwards. Messages are shown with the mutex released, because the sink or a
 * message box may run for long or call back in here.
 */
#include "core/util/DebugStopwatch.h"

#include "core/util/NumberFormat.h"
#include "runtime/Clock.h"
#include "runtime/PlainText.h"
#include "runtime/Variant.h"

#include <QtCore/QDebug>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <mutex>

namespace kavio::DebugStopwatch {

namespace {

struct DebugStopwatchState {
    std::mutex mutex;
    DictionaryRef open; // name -> entry time (microseconds)
    // Parallel to splitTime: entry i of both describes one finished pass, so they must grow and be
    // cleared together.
    std::vector<QString> splitName;
    std::vector<double> splitTime;
    std::function<void(const QString&)> sink;
};

// A function-local static is built on first use, so callers running during static initialisation
// find it ready.
DebugStopwatchState& debugStopwatchState() {
    static DebugStopwatchState s;
    return s;
}

void DebugStopwatchShow(const QString& text) {
    // The sink is copied under the lock and called outside it. std::mutex is not recursive, so a
    // sink that called ReportText would otherwise deadlock.
    std::function<void(const QString&)> sink;
    {
        std::lock_guard lock(debugStopwatchState().mutex);
        sink = debugStopwatchState().sink;
    }
    if (sink) {
        sink(text);
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QMessageBox box(QMessageBox::Information, QString(), text, QMessageBox::Ok);
        PlainText::MessageBox(box);
        box.exec();
    } else {
        qInfo().noquote() << text;
    }
}

} // namespace

void SetMessageSink(std::function<void(const QString&)> sink) {
    std::lock_guard lock(debugStopwatchState().mutex);
    debugStopwatchState().sink = std::move(sink);
}

void Start() {
    DebugStopwatchShow(QStringLiteral("DebugStopwatch : Start Profiling"));
    std::lock_guard lock(debugStopwatchState().mutex);
    debugStopwatchState().open = Dictionary::Create();
}

void CheckEnter(const QString& name) {
    const double now = Clock::Microseconds();
    std::lock_guard lock(debugStopwatchState().mutex);
    DebugStopwatchState& s = debugStopwatchState();
    if (!s.open) s.open = Dictionary::Create();
    // A repeated enter keeps the first time: enter at 100, enter at 150 and exit at 400 give one
    // pass of 300.
    if (!s.open->HasKey(name)) s.open->SetValue(name, now);
}

void CheckExit(const QString& name) {
    // Read before locking, so a wait for the mutex is not added to the pass.
    const double now = Clock::Microseconds();
    std::lock_guard lock(debugStopwatchState().mutex);
    DebugStopwatchState& s = debugStopwatchState();
    // An exit without a matching enter records nothing.
    if (!s.open || !s.open->HasKey(name)) return;
    s.splitName.push_back(name);
    s.splitTime.push_back(now - s.open->Value(name).DoubleValue());
    s.open->Remove(name);
}

QString ReportText() {
    std::lock_guard lock(debugStopwatchState().mutex);
    DebugStopwatchState& s = debugStopwatchState();
    // Passes of 10 and 20 under "a" give count 2 and total 30, hence "a : 15.00microsec (2times)".
    // A name gets in here with count 1, so the division below never meets zero.
    auto counts = Dictionary::Create();
    auto totals = Dictionary::Create();
    for (size_t i = 0; i < s.splitName.size(); ++i) {
        const QString& name = s.splitName[i];
        if (counts->HasKey(name)) {
            counts->SetValue(name, counts->Value(name).IntegerValue() + 1);
            totals->SetValue(name, totals->Value(name).DoubleValue() + s.splitTime[i]);
        } else {
            counts->SetValue(name, 1);
            totals->SetValue(name, s.splitTime[i]);
        }
    }
    QStringList lines;
    for (int64_t i = 0; i < counts->Count(); ++i) {
        const Variant key = counts->Key(i);
        const int64_t count = counts->Value(key).IntegerValue();
        const double average = totals->Value(key).DoubleValue() / double(count);
        lines << key.StringValue() + QStringLiteral(" : ") + FormatNumber(average, QStringLiteral("##,###,###.00")) +
                     QStringLiteral("microsec (") + QString::number(count) + QStringLiteral("times)");
    }
    return lines.join(QChar('\r'));
}

void StopAndReport() {
    // ReportText takes the lock itself, so it has to be called before this function locks.
    const QString text = ReportText();
    DebugStopwatchShow(text);
    std::lock_guard lock(debugStopwatchState().mutex);
    DebugStopwatchState& s = debugStopwatchState();
    s.open.reset();
    s.splitName.clear();
    s.splitTime.clear();
}

} // namespace kavio::DebugStopwatch
