// Helpers of the checker's tests: compiling a source against a host class and
// reading what the checker decided.
#pragma once

#include "runtime/script/CheckedDump.h"
#include "runtime/script/ScriptCompiler.h"

#include <QtCore/QStringList>

namespace kavio::test {

// "line:number" of each compile error, in the order reported, joined by "|".
inline QString CheckPlaces(const QString& source, const script::HostClass* context) {
    QStringList l;
    for (const script::CompileError& e : script::CompileScript(source, context).errors)
        l.append(QStringLiteral("%1:%2").arg(e.line).arg(e.number));
    return l.join(u'|');
}

// The checked dump of a source that must compile, without the line column
// and the indentation, one node a line.
inline QStringList CheckedLines(const QString& source, const script::HostClass* context) {
    const script::CompiledScript c = script::CompileScript(source, context);
    if (!c.errors.empty()) return {QStringLiteral("errors: ") + CheckPlaces(source, context)};
    QStringList lines = script::DumpCheckedTree(*c.program, c.checked).split(u'\n', Qt::SkipEmptyParts);
    for (QString& l : lines) l = l.mid(4).trimmed();
    return lines;
}

// The checked dump's line of the first node whose text starts with `node`
// ("Call Vof"), or what went wrong.
inline QString FactsOf(const QString& source, const script::HostClass* context, const QString& node) {
    const QStringList lines = CheckedLines(source, context);
    for (const QString& l : lines) {
        if (l.startsWith(node + u' ') || l == node) return l;
    }
    return lines.value(0).startsWith(QStringLiteral("errors")) ? lines.value(0) : QStringLiteral("no node ") + node;
}

} // namespace kavio::test
