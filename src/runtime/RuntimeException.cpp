/*
 * Keeps each message both as a QString and as a std::string, so what() can return a lasting
 * pointer without converting, and records the stack as readable text at construction.
 */
#include "runtime/RuntimeException.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <cstdlib>

namespace kavio {

// The skip of 2 is for the frames of CaptureStack and this constructor. what_ is built from
// message_, so message_ must stay declared before it.
RuntimeException::RuntimeException(QString message, int errorNumber)
    : message_(std::move(message)), errorNumber_(errorNumber), stack_(CaptureStack(2)),
      what_(message_.toStdString()) {}

void RuntimeException::SetMessage(const QString& m) {
    message_ = m;
    what_ = m.toStdString();
}

QStringList RuntimeException::CaptureStack(int skip) {
    void* frames[64];
    const int n = backtrace(frames, 64);
    QStringList out;
    char** symbols = backtrace_symbols(frames, n);
    if (!symbols) return out;
    for (int i = skip; i < n; ++i) {
        QString line = QString::fromLocal8Bit(symbols[i]);
        // "binary(mangled+0x12) [0x...]": demangle the function part when we can.
        const int open = line.indexOf('('), plus = line.indexOf('+', open);
        // A frame without a function name, such as "binary(+0x12)", keeps its raw line.
        if (open >= 0 && plus > open + 1) {
            const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLatin1();
            int status = 0;
            char* demangled = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
            if (status == 0 && demangled) {
                line = QString::fromLatin1(demangled);
            }
            std::free(demangled);
        }
        out << line;
    }
    // The strings lie in the same allocation as the array, so this one free releases them all.
    std::free(symbols);
    return out;
}

} // namespace kavio
