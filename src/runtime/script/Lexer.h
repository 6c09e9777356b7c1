// The lexer of the script language: the lines of a source (SplitScriptLines)
// to tokens. Keywords ignore letter case; names are letters, digits and "_";
// comments run from "//", "'" or the word Rem to the end of the line; strings
// stand in double quotes on one line, "" inside one being a quote; numbers are
// 64-bit integers, decimals with a point and/or an exponent, and &h hex.
//
// Pure function: any thread. Text that forms no token becomes a Bad token
// (the parser reports it); the lexer itself never fails.
#pragma once

#include "runtime/script/Token.h"

#include <QtCore/QStringList>
#include <vector>

namespace kavio::script {

// Every line's tokens followed by an EndOfLine token carrying the line's
// index, then one EndOfSource token on the last line.
std::vector<Token> LexScript(const QStringList& lines);

} // namespace kavio::script
