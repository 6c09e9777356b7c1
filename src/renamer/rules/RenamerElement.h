// What every element of a rename rule shares, and the renamer's error record.
//
// RenamerError: one problem found while compiling a script, running it on a
// file or checking the name it made. Immutable, shared by reference between
// the element, the entry that collected it and the windows that show it.
// Types: 0 a note (a setting had an unexpected effect), 1 information (the
// work went on), 2 a warning (part of the script did nothing), 3 an error
// (no usable result; only this type keeps a file from being renamed).
//
// RenamerErrorReportable: whoever collects the errors of one file (the rename
// entry); a running statement hands them over after the whole script ran.
//
// RenamerElement: the base of the sources, selectors and actions, with the
// element's option (the text after the first ":" of its element) and the
// error of its latest run. Elements never stop a run: one that meets a
// problem records it and carries on.
//
// One statement, with its elements, is run by one thread at a time.
#pragma once

#include "runtime/Object.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <memory>

namespace kavio {

class RenamerError : public Object {
public:
    RenamerError(int64_t type, int64_t position, const QString& message)
        : type_(type), position_(position), message_(message) {}
    QString FullTypeName() const override { return QStringLiteral("RenamerError"); }
    const QString& Msg() const { return message_; }
    // The character position in the script of a compile error; 0 otherwise.
    int64_t Position() const { return position_; }
    int64_t Type() const { return type_; }

private:
    int64_t type_;
    int64_t position_;
    QString message_;
};

using RenamerErrorRef = std::shared_ptr<const RenamerError>;

class RenamerErrorReportable {
public:
    virtual ~RenamerErrorReportable() = default;
    // Nothing for none.
    virtual void ReportError(const RenamerErrorRef& error) = 0;
};

class RenamerElement {
public:
    virtual ~RenamerElement() = default;

    // The element's option; empty when its element has no ":".
    QByteArray Options;

    // The error of the latest run, or none.
    const RenamerErrorRef& GetLastError() const { return lastErr_; }

protected:
    // Keeps a new error (position 0) in place of any earlier one.
    void ReportError(int64_t type, const QString& message);
    void ClearErr() { lastErr_.reset(); }

private:
    RenamerErrorRef lastErr_;
};

using RenamerElementPtr = std::unique_ptr<RenamerElement>;

} // namespace kavio
