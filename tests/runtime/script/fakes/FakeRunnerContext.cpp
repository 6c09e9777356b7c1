/*
 * Runs scripts nested inside scripts, for tests of re-entrancy, limits and failing members.
 * KS_RunScript is the centre: RunAgain and RunFromEventLoop both go through it, and each run gets
 * a new engine and context but passes on the same log. The log's limits must be set before a run
 * starts, as they are copied to the engine then.
 */
#include "FakeRunnerContext.h"

#include "../ScriptTestSupport.h"

#include "runtime/script/HostBinding.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace kavio::test {

// Itself relies on shared_from_this, so a context used with it must be owned by a shared_ptr.
const script::HostClass& FakeRunnerContext::ScriptClass() {
    using C = FakeRunnerContext;
    static const auto c =
        script::HostClassBuilder<C>(QStringLiteral("FakeRunnerContext"), &FakeGlobalContext::ScriptClass())
            .Method<&C::RunAgain>(QStringLiteral("RunAgain"))
            .Method<&C::RunFromEventLoop>(QStringLiteral("RunFromEventLoop"))
            .Method<&C::Fail>(QStringLiteral("Fail"))
            .Method<&C::FailPlain>(QStringLiteral("FailPlain"))
            .Method<&C::Itself>(QStringLiteral("Itself"))
            .Method<&C::Sleep>(QStringLiteral("Sleep"))
            .Build();
    return *c;
}

QString FakeRunnerContext::KS_RunScript(const QString& text, const QString& contextName) {
    Record("KS_RunScript", text, contextName);
    auto context = std::make_shared<FakeRunnerContext>(log);
    // The copy is needed because replace changes the string in place. The converted text is kept
    // so that RunAgain repeats exactly this script.
    context->source = QString(text).replace(u'\'', u'"');
    RecordingEngine nested;
    nested.SetLimits(log->limits);
    nested.SetContext(context);
    nested.SetSource(context->source);
    ++log->runs;
    nested.Run();
    // Added only once the run has ended, so a run nested deeper adds its prints before those of
    // the run that started it.
    log->prints += nested.prints;
    log->runtimeErrors += nested.runtimeErrors;
    return nested.prints.isEmpty() ? QString() : nested.prints.last();
}

QString FakeRunnerContext::RunFromEventLoop(const QString& text) {
    QEventLoop loop;
    QString printed;
    // The run has to happen inside exec, since a quit before the loop starts would have no effect.
    // The lambda's references stay valid because exec returns only after quit.
    QTimer::singleShot(0, &loop, [&] {
        printed = KS_RunScript(text, QString());
        loop.quit();
    });
    loop.exec();
    return printed;
}

void FakeRunnerContext::Fail(const QString& message) {
    Record("Fail", message);
    throw IOException(message);
}

void FakeRunnerContext::FailPlain(const QString& message) {
    // Recorded before the throw, so the call shows up in `calls` even though it fails.
    Record("FailPlain", message);
    throw std::runtime_error(message.toStdString());
}

// Blocks the thread itself, so no events are handled meanwhile, and leaves no entry in `calls`.
void FakeRunnerContext::Sleep(int64_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

} // namespace kavio::test
