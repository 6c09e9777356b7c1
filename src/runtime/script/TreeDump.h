// A text dump of a syntax tree, one node a line: the node's 0-based source
// line, then the node indented two blanks per level below its parent.
// Procedures and main-code statements come in source order. Tests compare it
// with golden texts; the annotator lets a later pass add what it learnt of a
// node (by its id) at the end of the node's line.
//
// Pure function: any thread.
#pragma once

#include "runtime/script/SyntaxTree.h"

#include <QtCore/QString>
#include <functional>

namespace kavio::script {

// Text to append to a node's line, or empty for nothing.
using DumpAnnotator = std::function<QString(const Node&)>;

QString DumpSyntaxTree(const Program& program, const DumpAnnotator& annotate = {});

} // namespace kavio::script
