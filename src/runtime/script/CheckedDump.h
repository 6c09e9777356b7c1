// A text dump of a checked program for tests: the syntax tree's dump
// (TreeDump.h) with what the checker learnt at the end of each node's line:
//   "=> local 2", "=> global 0", "=> local 1 element" (a variable's slot),
//   "=> procedure Grad", "=> call Graphics.Width() As Integer",
//   "=> assign Graphics.Rof(Integer, Integer, Integer)",
//   "=> field Graphics.TextSize As Integer", "=> builtin RGB(...) As Color";
//   ": Double" (the value's type), "on Double" (the operands of an
//   operator), "-> Integer" (the value's conversion); a procedure's line gets
//   "frame 5" (its slots).
//
// Pure function: any thread.
#pragma once

#include "runtime/script/CheckedProgram.h"
#include "runtime/script/SyntaxTree.h"

#include <QtCore/QString>

namespace kavio::script {

QString DumpCheckedTree(const Program& program, const CheckedProgram& checked);

// The annotation of one node, as the dump shows it; empty for none.
QString CheckedFactsText(const Program& program, const CheckedProgram& checked, const Node& node);

} // namespace kavio::script
