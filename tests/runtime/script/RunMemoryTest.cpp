// The memory a run may hold: past its bound a run ends with its error, at
// the line that made the memory; what it made and let go of, and a text that
// many variables share, do not count against it.
#include "support/QtPrinters.h"
#include "ScriptTestSupport.h"
#include "fakes/FakeRunnerContext.h"
#include "fakes/FakeViewerContexts.h"

#include <gtest/gtest.h>

using kavio::test::FakeRunnerContext;
using kavio::test::RunSource;

namespace {

class ScriptMemory : public ::testing::Test {
protected:
    void SetUp() override { kavio::test::RegisterFakeContexts(); }
};

kavio::script::ScriptLimits OneMB() {
    kavio::script::ScriptLimits l;
    l.memoryBytes = int64_t(1) << 20;
    return l;
}

// Lines that make s a text of 64 KB, and i an Integer.
const QString k64KB = "Dim s As String\rDim i As Integer\rs = \"0123456789abcdef\"\rFor i = 1 To 12\rs = s + s\rNext\r";

} // namespace

TEST_F(ScriptMemory, ARunPastItsBoundEndsWithItsError) {
    const QString error = "The script would hold more than its limit of 1 MB";
    const struct {
        const char* label;
        QString source;
        int line;
    } cases[] = {
        {"texts kept in an array", k64KB + "Dim a() As String\rFor i = 1 To 100\rAppend(a, s + Str(i))\rNext", 8},
        {"texts kept in an array's elements", k64KB + "Dim a(100) As String\rFor i = 0 To 100\ra(i) = s + Str(i)\rNext", 8},
        {"a large array", "Dim a(40000) As Integer", 0},
        {"a text grown in place", "Dim s As String\rs = \"x\"\rWhile True\rs = s + s\rWend", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto outcome = RunSource(c.source, std::make_shared<FakeRunnerContext>(), OneMB());
        EXPECT_EQ(outcome.compileErrors, QStringList());
        EXPECT_EQ(outcome.runtimeErrors, QStringList({QStringLiteral("%1: ").arg(c.line) + error}));
        EXPECT_EQ(outcome.runtimeErrorTypes, QStringList({"OutOfMemoryException"}));
    }
}

TEST_F(ScriptMemory, WhatTheRunLetGoOfOrSharesDoesNotCount) {
    const struct {
        const char* label;
        QString source;
        QString printed;
    } cases[] = {
        {"texts made and dropped", k64KB + "Dim t As String\rFor i = 1 To 200\rt = s + Str(i)\rNext\rPrint Len(t)", "65539"},
        {"one text in many elements", k64KB + "Dim a(10000) As String\rFor i = 0 To 10000\ra(i) = s\rNext\rPrint Len(a(10000))",
         "65536"},
        {"an array made anew", "Dim i As Integer\rFor i = 1 To 50\rDim a(10000) As Integer\rNext\rPrint i", "51"},
        {"a text grown and emptied", k64KB + "Dim t As String\rDim n As Integer\rFor n = 1 To 20\rt = \"\"\rFor i = 1 To 8\r"
                                             "t = t + s\rNext\rNext\rPrint Len(t)",
         "524288"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto outcome = RunSource(c.source, std::make_shared<FakeRunnerContext>(), OneMB());
        EXPECT_EQ(outcome.runtimeErrors, QStringList());
        EXPECT_EQ(outcome.prints, QStringList({c.printed}));
    }
}

// The default bound: a quarter of the machine's memory, at most 1 GiB.
TEST_F(ScriptMemory, TheDefaultBoundIsAtMostOneGiB) {
    const int64_t bound = kavio::script::ScriptLimits().memoryBytes;
    EXPECT_GT(bound, 0);
    EXPECT_LE(bound, int64_t(1) << 30);
}
