// RenamerStatement: one rename rule script compiled into its elements, and
// run on one file at a time to make that file's new name.
//
// The script is a line of items with nothing between them: "[keyword]" or
// "[keyword:option]" (cut at the first ":"), or "「text」", which is
// "[文字列:text]". Nothing nests and nothing is escaped. Scanning stops at the
// first character outside brackets, and a script that ends inside brackets
// is refused: both leave a type-3 CompileErr and no element. An unknown
// keyword is a type-2 CompileErr at the position of its "[" (the last one is
// kept); the known elements are kept, but the rename job does not run such a
// statement.
//
// The statement inserts the elements that make any sequence meaningful: an
// empty text before a leading selector or action, a take-out (Get) where a
// group ends with a selection, a Fix where a selector or source follows an
// action. Execute appends a closing Get once when the script ends with a
// source or selector. The new name is the concatenation of the final texts
// of the groups, each group a source with what follows it up to the next
// source. The elements' errors go to the reporter after the whole run.
//
// Positions count characters of the script. The running number counts on
// across executions: a fresh count needs a new statement. Execute changes
// the statement (its closing Get), so one thread at a time.
#pragma once

#include "renamer/rules/RenamerElement.h"
#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <vector>

namespace kavio {

class RenamerStatement {
public:
    // Compiles the script; an empty one gives no elements and no error.
    explicit RenamerStatement(const QString& script);

    // The error found while compiling, or none.
    RenamerErrorRef CompileErr;

    // Adds the element at the end, after the implicit element its place needs.
    void Append(RenamerElementPtr element);
    // The new name for the file (the empty text for no elements); the
    // elements' errors go to the reporter when one is given. The size and
    // the dates come from `facts`, the file's as the caller read them
    // (FolderItem::Stat): the statement asks the disk nothing.
    QByteArray Execute(const FolderItem& file, const FileStat& facts, RenamerErrorReportable* reporter);
    // True when a source of the statement reads the file's facts (its size
    // or a date): only then does the caller need to read them.
    bool ReadsFacts() const;

    // The elements in running order, implicit ones included.
    int64_t ElementCount() const { return int64_t(elems_.size()); }
    const RenamerElement* ElementAt(int64_t index) const { return elems_[size_t(index)].get(); }

private:
    void InitWithString(const QString& script);
    // A new element for the element text, or none for an unknown keyword
    // (recorded in CompileErr at `position`).
    RenamerElementPtr PrGetElementByElemString(const QByteArray& text, int64_t position);

    std::vector<RenamerElementPtr> elems_;
    const RenamerElement* lastElem_ = nullptr;
};

} // namespace kavio
