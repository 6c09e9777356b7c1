// The runtime's exception types. Every exception captures the stack where it
// was raised, so the error report can show it.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <exception>
#include <string>

namespace kavio {

class RuntimeException : public std::exception {
public:
    explicit RuntimeException(QString message = {}, int errorNumber = 0);
    ~RuntimeException() override = default;

    const QString& Message() const { return message_; }
    void SetMessage(const QString& m);
    int ErrorNumber() const { return errorNumber_; }
    void SetErrorNumber(int n) { errorNumber_ = n; }
    // The frames captured when the exception was made, innermost first.
    const QStringList& Stack() const { return stack_; }
    void SetStack(const QStringList& s) { stack_ = s; }

    // Dotted full type name, e.g. "RuntimeException", "ErrMng.KavioException".
    virtual QString FullTypeName() const { return QStringLiteral("RuntimeException"); }
    const char* what() const noexcept override { return what_.c_str(); }

    // Captures the calling thread's stack as text lines.
    static QStringList CaptureStack(int skip = 1);

private:
    QString message_;
    int errorNumber_ = 0;
    QStringList stack_;
    std::string what_;
};

#define KAVIO_DECLARE_EXCEPTION(Name, Base, TypeName)                          \
    class Name : public Base {                                                 \
    public:                                                                    \
        explicit Name(QString message = {}, int errorNumber = 0)               \
            : Base(std::move(message), errorNumber) {}                         \
        QString FullTypeName() const override { return QStringLiteral(TypeName); } \
    };

KAVIO_DECLARE_EXCEPTION(NilObjectException, RuntimeException, "NilObjectException")
KAVIO_DECLARE_EXCEPTION(OutOfBoundsException, RuntimeException, "OutOfBoundsException")
KAVIO_DECLARE_EXCEPTION(TypeMismatchException, RuntimeException, "TypeMismatchException")
KAVIO_DECLARE_EXCEPTION(KeyNotFoundException, RuntimeException, "KeyNotFoundException")
KAVIO_DECLARE_EXCEPTION(IOException, RuntimeException, "IOException")
KAVIO_DECLARE_EXCEPTION(UnsupportedOperationException, RuntimeException, "UnsupportedOperationException")
KAVIO_DECLARE_EXCEPTION(InvalidArgumentException, RuntimeException, "InvalidArgumentException")
KAVIO_DECLARE_EXCEPTION(UnsupportedFormatException, RuntimeException, "UnsupportedFormatException")
// A value that does not convert to the type a method or property needs.
KAVIO_DECLARE_EXCEPTION(IllegalCastException, RuntimeException, "IllegalCastException")

} // namespace kavio
