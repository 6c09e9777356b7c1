/*
 * Raises an out-of-range exception on demand: the button's click runs ExceptionTest, which makes a
 * checked store that must fail, and nothing on the way back up catches the result.
 */
#include "devtools/testbench/WinDebugSandBox_Report.h"

#include "devtools/testbench/PlatformBenchSupport.h"
#include "messages/MC.h"
#include "runtime/ImplicitInstance.h"
#include "runtime/RuntimeException.h"

#include <QtWidgets/QPushButton>
#include <cstdint>
#include <vector>

namespace kavio {

namespace {

// The runtime's store into an array: an index outside 0 to the last one
// raises OutOfBoundsException instead of writing anywhere.
void ReportBenchStore(std::vector<int64_t>& values, int64_t index, int64_t value) {
    // The size is made signed so that an index of -1 compares as below zero; against an unsigned
    // size it would turn into a huge number.
    const auto count = int64_t(values.size());
    if (index < 0 || index >= count) {
        throw OutOfBoundsException(QStringLiteral("The index %1 is outside the array's 0 to %2").arg(index).arg(count - 1));
    }
    values[size_t(index)] = value;
}

} // namespace

WinDebugSandBox_Report* WinDebugSandBox_Report::Shared() { return ImplicitInstance<WinDebugSandBox_Report>::Get(); }
WinDebugSandBox_Report* WinDebugSandBox_Report::Instance() { return ImplicitInstance<WinDebugSandBox_Report>::Open(); }

WinDebugSandBox_Report::WinDebugSandBox_Report() {
    platformbench::SetUpBenchWindow(this, MC::Bench_ErrorReport(), 300, 300);
    setFixedSize(300, 300);
    pushButton1_ = new QPushButton(QStringLiteral("Exception"), this);
    pushButton1_->setObjectName(QStringLiteral("PushButton1"));
    pushButton1_->setGeometry(106, 104, 89, 20);
    pushButton1_->setAutoDefault(false);
    connect(pushButton1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
}

void WinDebugSandBox_Report::PushButton1_Action() { ExceptionTest(); }

void WinDebugSandBox_Report::ExceptionTest() {
    // One element means that 0 is the only valid index. Storing at 1 meets 1 >= 1 and throws, with
    // "0 to 0" as the range in the message.
    std::vector<int64_t> values(1);
    ReportBenchStore(values, 1, 1);
}

} // namespace kavio
