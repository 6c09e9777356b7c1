// KavioScriptFInfo: runs the coded text of a file-information template (see
// KavioScriptFInfoCodeReader) against one file and gives that file's
// information text, in Shift_JIS.
//
// A small stack machine: code words are taken in order; literal references
// ("@NNN") and item codes (NAME, SIZE, ...) are pushed unresolved; LEFT,
// RIGH, COMP, SIMP and INDX pop their operands, resolve them against the
// file, store the result as a new literal and push its reference; at the
// end the remaining entries are resolved and joined in push order. The
// stack holds 101 entries: a 102nd is dropped and marks the interpreter as
// failed for later runs.
//
// The coded text is outside input (it may come from the preferences file):
// every length, record and reference is checked. A coded text that cannot
// be read (shorter than 24 bytes, another header, lengths that point past
// its end or contradict each other) fails the interpreter, and every run
// gives the empty text. A run that meets a fault (a reference to no literal,
// a record or code word cut off, the date of a file that is gone) ends with
// what it had joined so far. Nothing is raised.
//
// The sequence number of INDX carries over from run to run: the first INDX
// ever run fixes the width and the start.
//
// Main thread (it reads the file system and the desktop's attributes); one
// run at a time. Log lines go under "KScrFInfo".
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <array>
#include <cstdint>

namespace kavio {

class KavioScriptFInfo {
public:
    explicit KavioScriptFInfo(const QByteArray& coded);

    // The file's information text in Shift_JIS; empty for a failed
    // interpreter or the nil item (which also fails it).
    QByteArray GetFInfoOf(const FolderItem& file);
    // Always empty: the template's source is not kept.
    QByteArray GetOrgCode() const { return QByteArray(); }

    void Push(const QByteArray& entry);
    // The top entry; empty (and logged) when the stack is empty.
    QByteArray Pop();
    // Empties the stack and the literal list.
    void RefleshStack();
    // The value of one code word for the current file: plain (empty mode),
    // detailed ("COMP") or simple ("SIMP"), in Shift_JIS.
    QByteArray ResolveItem(const QByteArray& code);
    QByteArray ResolveItem(const QByteArray& code, const QByteArray& mode);

    bool HasError() const { return HasError_; }

    static constexpr int kStackSlots = 101;

private:
    QByteArray RunCode();
    QByteArray ResolveDate(const QDateTime& date, const QByteArray& mode) const;
    QByteArray ResolvePictureSize(const QByteArray& mode) const;

    QByteArray MBCode_;
    QByteArray MBDat_;
    bool HasError_ = false;
    std::array<QByteArray, kStackSlots> Stack_;
    QList<QByteArray> ArrStr_;
    int64_t StackIndex_ = 0;
    int64_t IndexCounter_ = 0;
    QByteArray IndexFormat_;
    bool EOS_ = false;
    FolderItem TargetFile_;
};

} // namespace kavio
