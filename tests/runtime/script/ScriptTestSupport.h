// Helpers of the script engine's tests: a test host that records every event
// of its runs, a run of a source with what it gave, and the places of a
// source's compile errors.
#pragma once

#include "runtime/RuntimeException.h"
#include "runtime/script/ScriptEngine.h"
#include "runtime/script/ScriptParser.h"

#include <QtCore/QStringList>
#include <vector>

namespace kavio::test {

class RecordingEngine : public ScriptEngine {
public:
    struct Error {
        int line;
        int number;
        QString message;
    };

    void Print(const QString& text) override { prints.append(text); }
    void CompilerError(int line, int number, const QString& message) override {
        errors.push_back({line, number, message});
    }
    void RuntimeError(int line, const RuntimeException& error) override {
        runtimeErrors.append(QStringLiteral("%1: %2").arg(line).arg(error.Message()));
        runtimeErrorTypes.append(error.FullTypeName());
    }
    QString Input() override { return inputs.isEmpty() ? ScriptEngine::Input() : inputs.takeFirst(); }

    // "line:number" of each compile error, in the order reported.
    QStringList ErrorPlaces() const {
        QStringList l;
        for (const Error& e : errors) l.append(QStringLiteral("%1:%2").arg(e.line).arg(e.number));
        return l;
    }

    QStringList prints;
    std::vector<Error> errors;
    QStringList runtimeErrors;     // "line: message"
    QStringList runtimeErrorTypes; // the exceptions' full type names
    QStringList inputs;            // what Input answers, in turn (then the engine's answer)
};

// What a run of a source printed and the errors it met: the compile errors'
// places, each run-time error as "line: message".
struct RunOutcome {
    QStringList prints;
    QStringList compileErrors;
    QStringList runtimeErrors;
    QStringList runtimeErrorTypes;
};

inline RunOutcome RunSource(const QString& source, ObjectRef context = nullptr,
                            const script::ScriptLimits& limits = {}) {
    RecordingEngine engine;
    engine.SetLimits(limits);
    engine.SetContext(std::move(context));
    engine.SetSource(source);
    engine.Run();
    return {engine.prints, engine.ErrorPlaces(), engine.runtimeErrors, engine.runtimeErrorTypes};
}

// "line:number" of every compile error of the source, in the order reported.
inline QStringList ErrorPlaces(const QString& source) {
    QStringList l;
    for (const script::CompileError& e : script::ParseScript(source).errors)
        l.append(QStringLiteral("%1:%2").arg(e.line).arg(e.number));
    return l;
}

} // namespace kavio::test
