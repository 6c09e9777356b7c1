// Compile errors of the script language: the numbers scripts' users know from
// the compile-error list, what each means, and the message the engine gives.
//
// Plain values and pure functions: any thread.
#pragma once

#include <QtCore/QString>
#include <optional>
#include <vector>

namespace kavio::script {

// The numbers the engine reports. The list's table knows more numbers (for
// constructs of classes and Select Case, which the language does not have).
namespace err {
inline constexpr int Syntax = 1;
inline constexpr int TypeMismatch = 2;
inline constexpr int NotImplemented = 4;
inline constexpr int TooDeep = 5;
inline constexpr int TooManyArguments = 6;
inline constexpr int TooFewArguments = 7;
inline constexpr int ArgumentCount = 8;
inline constexpr int ArgumentType = 9;
inline constexpr int IncompatibleAssignment = 10;
inline constexpr int Undeclared = 11;
inline constexpr int UnknownOperator = 12;
inline constexpr int NotBoolean = 13;
inline constexpr int BoundNotInteger = 14;
inline constexpr int NotAFunction = 15;
inline constexpr int NotAnArray = 16;
inline constexpr int WrongDimensions = 17;
inline constexpr int TooManyDimensions = 18;
inline constexpr int AssignWholeArray = 19;
inline constexpr int WholeArrayInExpression = 20;
inline constexpr int ExpressionByRef = 21;
inline constexpr int Duplicate = 22;
inline constexpr int Internal = 23;
inline constexpr int Ambiguous = 24;
inline constexpr int ResultIgnored = 31;
inline constexpr int SelfOutsideClass = 32;
inline constexpr int MeOutsideClass = 33;
inline constexpr int ReturnValueInSub = 34;
inline constexpr int SuperOutsideClass = 41;
} // namespace err

struct CompileError {
    int line = 0;   // 0-based line of the source (SplitScriptLines)
    int number = 0; // see err
    QString token;  // the text found where the error was met
    QString message;
};

// What an error number means, in the words of the compile-error list without
// its "n : " prefix ("不明な構文です" for 1); empty for a number without one.
QString CompileErrorMeaning(int number);

// The message of an error: its meaning and the token found, "不明な構文です「Next」".
QString CompileErrorMessage(int number, const QString& token);

CompileError MakeCompileError(int line, int number, const QString& token);

// The tokens shown where a line or the source ended ("行末", "ソースの
// 末尾"). The engine's messages are its own, in Japanese; a program shows
// them in its user's language by their number and token.
QString EndOfLineToken();
QString EndOfSourceToken();
// The token inside a message made by CompileErrorMessage; nullopt when the
// message is not one of those.
std::optional<QString> TokenOfMessage(int number, const QString& message);

} // namespace kavio::script
