// ShellForm: a path written as a shell reads it, and read back. The text is
// what the go-to-folder dialog lists, the typed-path completion offers and
// the clipboard's "path" copies, and it is exact: read back, it gives the
// very bytes of the path, and pasted into a shell it names the same file.
//
// Written: letters, digits and "/._-+,:@%=^" as they are; every other
// printable ASCII character after a backslash ("My\ Photos"); each run of
// control characters and of bytes that are no UTF-8 in one ANSI-C quote
// ("$'\n'", "$'\xff'"), because a shell drops a backslash-newline and text
// cannot carry such a byte; the rest of UTF-8 as it is.
//
// Read: a backslash keeps the character after it (a backslash at the end is
// dropped); "$'...'" gives the bytes its escapes name (\xHH, \NNN octal, \n,
// \t, \r, \a, \b, \e, \f, \v, \\, \', \"); anything else is taken as it
// stands, so a plain path reads as itself.
//
// Pure functions; any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace kavio::ShellForm {

QString Write(const QByteArray& path);
QByteArray Read(const QByteArray& shellText);

} // namespace kavio::ShellForm
