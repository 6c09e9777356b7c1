// deps: kavio_runtime_script
// The script lexer and parser on arbitrary text: never crash nor overflow the
// stack; report only the numbers they use, on lines of the source, in line
// order; and hand out a tree that can be walked whole (the dump visits every
// node), with every node on a line of the source. A first byte 0xFF makes
// the rest UTF-16, so lone surrogates reach the lexer too.
#include "runtime/script/ScriptLines.h"
#include "runtime/script/ScriptParser.h"
#include "runtime/script/TreeDump.h"

#include <cstdint>
#include <cstdlib>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kavio::script;
    QString source;
    if (size > 0 && data[0] == 0xFF) {
        source = QString(reinterpret_cast<const QChar*>(data + 1), qsizetype((size - 1) / 2));
    } else {
        source = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    const ParseResult r = ParseScript(source);
    const int lines = int(SplitScriptLines(source).size());
    if (!r.program || r.program->lineCount != lines) std::abort();

    static const std::set<int> numbers = {1, 4, 5, 12, 32, 33, 34, 41};
    int last = 0;
    for (const CompileError& e : r.errors) {
        if (e.line < last || e.line >= lines || !numbers.count(e.number)) std::abort();
        if (!e.message.startsWith(CompileErrorMeaning(e.number))) std::abort();
        last = e.line;
    }

    const QString dump = DumpSyntaxTree(*r.program);
    for (QStringView line : QStringView(dump).split(u'\n', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int at = line.left(3).trimmed().toInt(&ok);
        if (!ok || at < 0 || at >= lines) std::abort();
    }
    return 0;
}
