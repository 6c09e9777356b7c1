// A fake of the global script context whose nested runs really run:
// KS_RunScript runs the source in a new engine on this thread, against a new
// FakeRunnerContext, with apostrophes turned into quotation marks as the
// program's runner does, and answers the text that run printed last. All the
// contexts of one chain of nested runs share one log. Also members that fail,
// for the run-time errors a member causes.
#pragma once

#include "FakeGlobalContext.h"

#include "runtime/script/ScriptLimits.h"

#include <memory>

namespace kavio::test {

class FakeRunnerContext : public FakeGlobalContext {
public:
    // What the nested runs of a chain did.
    struct Log {
        int runs = 0;              // nested runs started
        QStringList prints;        // of every nested run, in order
        QStringList runtimeErrors; // "line: message" of every nested run
        script::ScriptLimits limits; // given to every nested engine
    };

    explicit FakeRunnerContext(std::shared_ptr<Log> log = std::make_shared<Log>()) : log(std::move(log)) {}
    QString FullTypeName() const override { return QStringLiteral("FakeRunnerContext"); }
    static const script::HostClass& ScriptClass();

    QString KS_RunScript(const QString& source, const QString& contextName) override;
    // Runs `source` (the text of the script this context serves) again,
    // nested.
    QString RunAgain() { return KS_RunScript(source, QString()); }
    // Runs the source nested from an event loop of its own, as a modal
    // dialog's would, and answers what it printed last.
    QString RunFromEventLoop(const QString& text);
    // Fail with one of the program's exceptions, or with a plain C++ one.
    void Fail(const QString& message);
    void FailPlain(const QString& message);
    // The context itself, an object of another class than SetOpener takes.
    ObjectRef Itself() { return shared_from_this(); }
    // A member that takes its time.
    void Sleep(int64_t milliseconds);

    std::shared_ptr<Log> log;
    QString source;
};

} // namespace kavio::test
