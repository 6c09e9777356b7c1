// A developer's stopwatch for named stretches of code: CheckEnter/CheckExit
// pairs are passes; StopAndReport shows the average time of each name.
#pragma once

#include <QtCore/QString>
#include <functional>

namespace kavio::DebugStopwatch {

void Start();
void CheckEnter(const QString& name);
void CheckExit(const QString& name);
void StopAndReport();

// The report text StopAndReport would show now (lines joined by CR).
QString ReportText();

// Where Start and StopAndReport show their messages; by default a simple
// message box (or the console without a GUI). Tests replace it.
void SetMessageSink(std::function<void(const QString&)> sink);

} // namespace kavio::DebugStopwatch
