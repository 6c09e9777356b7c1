// A test host of the script engine: records every event of its runs.
#pragma once

#include "runtime/RuntimeException.h"
#include "runtime/script/ScriptEngine.h"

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
    }

    // "line:number" of each compile error, in the order reported.
    QStringList ErrorPlaces() const {
        QStringList l;
        for (const Error& e : errors) l.append(QStringLiteral("%1:%2").arg(e.line).arg(e.number));
        return l;
    }

    QStringList prints;
    std::vector<Error> errors;
    QStringList runtimeErrors;
};

} // namespace kavio::test
