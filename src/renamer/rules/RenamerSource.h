// The sources of the rename rules: elements that make a text, a property of
// the file being renamed or a text of their own, and start a new operand with
// all of it selected. Each member answers the Request hook; GetSourceOf
// clears the last error, asks the hook and wraps the text in an operand.
//
// No source asks the disk: the size and the dates come from the file's facts
// as the caller read them (FolderItem::Stat, on a worker), which the caller
// reads only for a statement whose sources say they read them (ReadsFacts).
//
// A missing file (the nil item) gives the empty text from every member that
// reads the file, and so does a date of a file that is gone. A bad option is
// reported as information (type 1) and ignored.
//
// Only the running number keeps state: it counts on from file to file for as
// long as its statement lives. Run by one thread at a time.
#pragma once

#include "renamer/rules/RenamerElement.h"
#include "renamer/rules/RenamerOperand.h"
#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>

namespace kavio {

class RenamerSource : public RenamerElement {
public:
    // A new operand of the member's text for the file, all of it selected.
    RenamerOperandPtr GetSourceOf(const FolderItem& file, const FileStat& facts);
    // True for a member whose text comes from the file's facts.
    virtual bool ReadsFacts() const { return false; }

protected:
    // The member's text; the base gives the empty text.
    virtual QByteArray Request(const FolderItem& file, const FileStat& facts, const QByteArray& option);
};

// "ファイル名": the file's name, extension included.
class RenamerSource_Name final : public RenamerSource {
protected:
    QByteArray Request(const FolderItem& file, const FileStat& facts, const QByteArray& option) override;
};

// "表示ファイル名": the name as the program shows it.
class RenamerSource_DispName final : public RenamerSource {
protected:
    QByteArray Request(const FolderItem& file, const FileStat& facts, const QByteArray& option) override;
};

// "拡張子": the part of the name after its last "."; empty without one.
class RenamerSource_Extension final : public RenamerSource {
public:
    // The help text of the script editor's palette row: the empty text.
    static QString Description();

protected:
    QByteArray Request(const FolderItem& file, const FileStat& facts, const QByteArray& option) override;
};

// "ファイルサイズ": the size, rounded, and its unit: automatic, or the unit the
// option names ("KB", "KB単位", "kb").
class RenamerSource_FileSize final : public RenamerSource {
public:
    bool ReadsFacts() const override { return true; }

protected:
    QByteArray Request(const FolderItem& file, const FileStat& facts, const QByteArray& option) override;
};

// "作成日", "修正日": the date by the option's pattern ("yyyy", "yy", "mm", "m",
// "dd", "d"; "yy年mm月dd日" when none is given), in local time.
class RenamerSource_CrDate final : public RenamerSource {
public:
    bool ReadsFacts() const override { return true; }

protected:
    QByteArray Request(const FolderItem& file, const FileStat& facts, const QByteArray& option) override;
};
class RenamerSource_ModDate final : public RenamerSource {
public:
    bool ReadsFacts() const override { return true; }

protected:
    QByteArray Request(const FolderItem& file, const FileStat& facts, const QByteArray& option) override;
};

// "文字列", and a text between "「" and "」": the option itself.
class RenamerSource_Text final : public RenamerSource {
protected:
    QByteArray Request(const FolderItem& file, const FileStat& facts, const QByteArray& option) override;
};

// "連番": a running number from the option's start ("001から"), with at least
// as many digits as the option has characters besides "から" (at most 12).
class RenamerSource_Number final : public RenamerSource {
public:
    // The next number to hand out; -1 until the count starts.
    int64_t Num = -1;
    // Num back to the option's start number.
    void Reset();

protected:
    QByteArray Request(const FolderItem& file, const FileStat& facts, const QByteArray& option) override;

private:
    // The width the option asks for, worked out once per option.
    QByteArray widthOption_;
    int64_t width_ = -1;
};

} // namespace kavio
