// deps: kavio_runtime_script
// The script lexer, parser and checker on arbitrary text: never crash nor
// overflow the stack; report only the numbers they use, on lines of the
// source, in line order; and hand out a tree that can be walked whole (the
// dump visits every node), with every node on a line of the source. A source
// that parses is checked against a small host class, with the same demands,
// and one that checks is run against it with a step budget and small limits:
// it ends, and a run-time error names a line of the source. A first byte
// 0xFF makes the rest UTF-16, so lone surrogates reach the lexer too.
#include "runtime/RuntimeException.h"
#include "runtime/script/CheckedDump.h"
#include "runtime/script/HostBinding.h"
#include "runtime/script/HostRegistry.h"
#include "runtime/script/ScriptChecker.h"
#include "runtime/script/ScriptEngine.h"
#include "runtime/script/ScriptLines.h"
#include "runtime/script/ScriptNumbers.h"
#include "runtime/script/ScriptParser.h"
#include "runtime/script/TreeDump.h"

#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

// The limits of a fuzz run: enough to reach every construct, small enough
// that no input runs long.
kavio::script::ScriptLimits FuzzLimits() {
    kavio::script::ScriptLimits l;
    l.callDepth = 64;
    l.nestedRuns = 4;
    l.arrayElements = 1000;
    l.stringBytes = 4096;
    l.steps = 5000;
    return l;
}

// An engine that checks what it reports.
class FuzzEngine : public kavio::ScriptEngine {
public:
    explicit FuzzEngine(int lines) : lines_(lines) { SetLimits(FuzzLimits()); }
    void Print(const QString& text) override { last = text; }
    void CompilerError(int, int, const QString&) override { std::abort(); } // it checked before
    void RuntimeError(int line, const kavio::RuntimeException&) override {
        if (line < 0 || line >= lines_) std::abort();
    }
    QString last;

private:
    int lines_;
};

// Members of the forms scripts call: readers, assignment forms, overloads by
// count and type, a ByRef parameter, a field, an array; one that fails and
// one that runs a script nested.
class FuzzHost : public kavio::Object {
public:
    QString FullTypeName() const override { return QStringLiteral("FuzzHost"); }
    int64_t Width() { return width_; }
    void SetWidth(int64_t w) { width_ = w; }
    int64_t Rof(int64_t x, int64_t y) { return x ^ y; }
    void SetRof(int64_t, int64_t, int64_t v) { width_ = v; }
    void SetVof(kavio::Color& c, double v) { c.r = uint8_t(kavio::script::ToInteger(v) & 255); }
    void DrawString(const QString&, int64_t, int64_t) {}
    void DrawStringWrapped(const QString&, int64_t, int64_t, int64_t) {}
    QString Pick(double) { return QStringLiteral("é"); }
    QString PickText(const QString& t) { return t; }
    int64_t Sum(const std::vector<int64_t>& v) { return int64_t(v.size()); }
    void Boom(const QString& message) { throw kavio::IOException(message); }
    // Runs "Print Nest()" nested, which nests again up to the limit.
    QString Nest() {
        nested_.SetContext(shared_from_this());
        nested_.SetSource(QStringLiteral("Print Nest()"));
        nested_.Run();
        nested_.SetContext(nullptr);
        return nested_.last;
    }
    int64_t Size = 0;

    static const kavio::script::HostClass& ScriptClass() {
        using C = FuzzHost;
        static const auto c = kavio::script::HostClassBuilder<C>(QStringLiteral("FuzzHost"))
                                  .Method<&C::Width>(QStringLiteral("Width"))
                                  .Assign<&C::SetWidth>(QStringLiteral("Width"))
                                  .Method<&C::Rof>(QStringLiteral("Rof"))
                                  .Assign<&C::SetRof>(QStringLiteral("Rof"))
                                  .Method<&C::SetVof>(QStringLiteral("Vof"))
                                  .Method<&C::DrawString>(QStringLiteral("DrawString"))
                                  .Method<&C::DrawStringWrapped>(QStringLiteral("DrawString"))
                                  .Method<&C::Pick>(QStringLiteral("Pick"))
                                  .Method<&C::PickText>(QStringLiteral("Pick"))
                                  .Field<&C::Size>(QStringLiteral("Size"))
                                  .Method<&C::Sum>(QStringLiteral("Sum"))
                                  .Method<&C::Boom>(QStringLiteral("Boom"))
                                  .Method<&C::Nest>(QStringLiteral("Nest"))
                                  .Build();
        return *c;
    }

private:
    int64_t width_ = 0;
    FuzzEngine nested_{1};
};

void CheckErrors(const std::vector<kavio::script::CompileError>& errors, const std::set<int>& numbers, int lines) {
    int last = 0;
    for (const kavio::script::CompileError& e : errors) {
        if (e.line < last || e.line >= lines || !numbers.count(e.number)) std::abort();
        if (!e.message.startsWith(kavio::script::CompileErrorMeaning(e.number))) std::abort();
        last = e.line;
    }
}

void CheckDump(const QString& dump, int lines) {
    for (QStringView line : QStringView(dump).split(u'\n', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int at = line.left(3).trimmed().toInt(&ok);
        if (!ok || at < 0 || at >= lines) std::abort();
    }
}

} // namespace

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
    CheckErrors(r.errors, numbers, lines);
    CheckDump(DumpSyntaxTree(*r.program), lines);
    if (!r.errors.empty()) return 0;

    // The checker never meets an inconsistent tree here: 23 would be a fault.
    static const std::set<int> checkerNumbers = {2, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 31};
    const CheckResult checked = CheckScript(*r.program, &FuzzHost::ScriptClass());
    CheckErrors(checked.errors, checkerNumbers, lines);
    CheckDump(DumpCheckedTree(*r.program, checked.checked), lines);
    if (!checked.errors.empty()) return 0;

    static const bool registered = HostRegistry::Global().Register(FuzzHost::ScriptClass());
    if (!registered) std::abort();
    FuzzEngine engine(lines);
    engine.SetContext(std::make_shared<FuzzHost>());
    engine.SetSource(source);
    engine.Run();
    return 0;
}
