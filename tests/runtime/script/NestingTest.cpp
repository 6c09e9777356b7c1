// Sources nested or chained beyond the limit give error 5 and never overflow
// the stack, on the main thread and on a worker's.
#include "support/QtPrinters.h"
#include "ScriptTestSupport.h"
#include "runtime/script/ScriptCompiler.h"
#include "runtime/script/ScriptParser.h"

#include <QtCore/QThread>
#include <gtest/gtest.h>

using namespace kavio::script;

namespace {

QString Repeat(const QString& s, int n) {
    return s.repeated(n);
}

QString NestedIfs(int n) {
    return Repeat("If a Then\r", n) + "x = 1\r" + Repeat("End If\r", n);
}

QString Places(const QString& source) {
    return kavio::test::ErrorPlaces(source).join(u'|');
}

struct Case {
    const char* label;
    QString source;
    // At most the first five places, joined by "|", since both tests cut the reported list to that
    // length before comparing.
    const char* places;
};

std::vector<Case> DeepSources() {
    // No bracket in sight, yet each + takes the sum so far as its left operand, so 10,001 terms
    // would build a tree 10,000 operators deep. Chains therefore count against the limit just as
    // brackets do.
    const QString thousands = Repeat("1+", 10000) + "1";
    return {
        {"10,000 brackets", "x = " + Repeat("(", 10000) + "1" + Repeat(")", 10000), "0:5"},
        {"10,000 brackets never closed", "x = " + Repeat("(", 10000), "0:5"},
        {"300 nested Ifs", NestedIfs(300), "200:5"},
        {"10,000 nested Ifs", NestedIfs(10000), "200:5"},
        {"300 nested loops", Repeat("For i = 1 To 2\rWhile a\rDo\r", 100) + Repeat("Loop\rWend\rNext\r", 100), "200:5"},
        {"300 nested Ifs never closed", Repeat("If a Then\r", 300), "0:1|1:1|2:1|3:1|4:1"},
        {"a sum of 10,001 terms", "x = " + thousands, "0:5"},
        {"10,000 minus signs", "x = " + Repeat("-", 10000) + "1", "0:5"},
        {"10,000 Nots", "x = " + Repeat("Not ", 10000) + "a", "0:5"},
        {"10,000 nested calls", "x = " + Repeat("f(", 10000) + "1" + Repeat(")", 10000), "0:5"},
        {"10,000 one-line Ifs", Repeat("If a Then ", 10000) + "x = 1", "0:5"},
        {"a deep line among good ones", "x = 1\ry = " + thousands + "\rz = (", "1:5|2:1"},
    };
}

} // namespace

TEST(ScriptNesting, DeepSourcesGiveErrorFive) {
    for (const Case& c : DeepSources()) {
        SCOPED_TRACE(c.label);
        const QString places = Places(c.source);
        // An unclosed run of Ifs reports each If; look at the first few only.
        EXPECT_EQ(places.section(u'|', 0, 4), c.places);
    }
}

// These sit right at the limit, against the sources above that pass it. kMaxNesting feeds only the
// first row; the 199s, and the 200:5 places in DeepSources, are written for a limit of 200 and
// must move with it. The last row mixes 100 Ifs with 99 brackets, so blocks and expressions are
// tried together.
TEST(ScriptNesting, UpToTheLimitParses) {
    const struct {
        const char* label;
        QString source;
    } cases[] = {
        {"200 nested Ifs", NestedIfs(kMaxNesting)},
        {"199 brackets", "x = " + Repeat("(", 199) + "1" + Repeat(")", 199)},
        {"a sum of 200 terms", "x = " + Repeat("1+", 199) + "1"},
        {"199 nested calls", "x = " + Repeat("f(", 199) + "1" + Repeat(")", 199)},
        {"100 Ifs around 99 brackets", NestedIfs(100).replace("x = 1", "x = " + Repeat("(", 99) + "1" + Repeat(")", 99))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Places(c.source), "");
    }
}

// Workers run plug-in scripts: the same sources on a QThread's own stack.
TEST(ScriptNesting, DeepSourcesGiveErrorFiveOnAThread) {
    const std::vector<Case> cases = DeepSources();
    // Sized before the thread starts, so the worker only fills the slot of each case and the
    // vector never reallocates. The main thread reads it after wait has returned, which is why no
    // lock is needed.
    std::vector<QStringList> seen(cases.size());
    QThread* worker = QThread::create([&] {
        for (size_t i = 0; i < cases.size(); ++i) {
            kavio::test::RecordingEngine engine;
            engine.SetSource(cases[i].source);
            engine.Run();
            seen[i] = engine.ErrorPlaces();
        }
    });
    worker->start();
    // Two minutes, in milliseconds. wait gives false on a timeout, and the ASSERT then ends the
    // test before any result is read.
    ASSERT_TRUE(worker->wait(120000));
    // A QThread may be deleted only once it has finished, so this has to stay behind the wait.
    delete worker;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].label);
        EXPECT_EQ(QStringList(seen[i].mid(0, 5)).join(u'|'), cases[i].places);
    }
}

// The checker walks the deepest trees the parser hands out, on a worker's
// stack too.
TEST(ScriptNesting, DeepTreesCheckOnAThread) {
    // Declares each name the sources use with a fitting type. Without it the checker would report
    // undeclared names and the expected empty error lists could not hold.
    const QString decls = "Dim a As Boolean\rDim x As Integer\rFunction f(v As Integer) As Integer\rReturn v\rEnd Function\r";
    const QString sources[] = {
        decls + NestedIfs(kMaxNesting),
        decls + "x = " + Repeat("(", 199) + "1" + Repeat(")", 199),
        decls + "x = " + Repeat("1+", 199) + "1",
        decls + "x = " + Repeat("f(", 199) + "1" + Repeat(")", 199),
        decls + "a = " + Repeat("Not ", 199) + "a",
        decls + "x = " + Repeat("-", 199) + "1",
    };
    QStringList seen;
    QThread* worker = QThread::create([&] {
        for (const QString& source : sources) {
            QStringList l;
            // The loop may run over a member of the temporary result, because binding to a data
            // member keeps the whole temporary alive until the loop ends. Reached through a
            // function returning a reference, it would not be.
            for (const CompileError& e : kavio::script::CompileScript(source, nullptr).errors)
                l.append(QStringLiteral("%1:%2").arg(e.line).arg(e.number));
            seen.append(l.join(u'|'));
        }
    });
    worker->start();
    ASSERT_TRUE(worker->wait(120000));
    delete worker;
    // One empty text for each source: no errors, and also proof that the worker got through all
    // six, since a source not reached would leave the list shorter.
    EXPECT_EQ(seen, QStringList(std::size(sources), QString()));
}
