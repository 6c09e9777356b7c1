// RenamerOperand: the value a rename rule works on while it computes one
// file's new name: a text, one selection flag per character, and the runs,
// the maximal stretches of selected characters as UpdateSelection last found
// them. Sources make operands, selectors change the flags and rebuild the
// runs, actions replace the runs' texts or the whole text.
//
// Texts are bytes (a file name may be any bytes); positions and lengths count
// characters (RuleText.h): a Japanese character counts one.
//
// The runs are a snapshot: the range operations change the flags only, and
// UpdateSelection rebuilds the runs from them. Replacing a run changes text,
// flags and runs together: the new characters are selected, later runs move
// by the change in length, the number of runs stays.
//
// No text grows past kMaxChars characters: what would go beyond is cut off
// (no file name comes near it; the limit keeps a script that repeats a
// replacement from filling the memory).
//
// Nothing reports errors: indexes outside the runs give neutral answers or
// change nothing, ranges are clipped to the text. One operand belongs to one
// execution of one statement: no lock.
//
// A text set by Source is kept as its bytes until something asks for its
// characters, flags or runs: a rule that takes a source whole (the name, a
// number) then costs no conversion to characters and back.
#pragma once

#include "renamer/rules/RuleText.h"
#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kavio {

class RenamerOperand {
public:
    static constexpr int64_t kMaxChars = 65536;

    // An empty text, no flags, no runs.
    RenamerOperand() = default;
    // Keeps the file, then sets the text as Source assignment does.
    RenamerOperand(const QByteArray& text, const FolderItem& file);

    // The whole current text, selected or not.
    QByteArray Source() const;
    // Replaces the text and selects all of it: one run over the whole text,
    // or no flags and no runs for the empty text.
    void SetSource(const QByteArray& text);

    // The run's text; empty outside the runs.
    QByteArray Selection(int64_t run) const;
    // Replaces the run's characters by `text`; nothing outside the runs.
    void SetSelection(int64_t run, const QByteArray& text);
    // Every run replaced at once by what `replace` makes of its text, as if
    // SetSelection ran for each run from the first: one pass over the text.
    void ReplaceSelections(const std::function<QByteArray(const QByteArray&)>& replace);

    int64_t SelectionCount() const;
    // The run's first character; 0 outside the runs.
    int64_t SelectionOffset(int64_t run) const;

    // Sets or clears the flags of start .. start + length - 1 within the
    // text; the run forms count start from the run's first character.
    void SelectRange(int64_t start, int64_t length);
    void SelectRange(int64_t run, int64_t start, int64_t length);
    void DisselectRange(int64_t start, int64_t length);
    void DisselectRange(int64_t run, int64_t start, int64_t length);
    void SelectAll();
    void SelectNone();

    // Rebuilds the runs from the flags.
    void UpdateSelection();

    // The runs' texts joined in order.
    QByteArray ToString() const;
    // True when setting the text to itself would change nothing: the whole
    // text is one run with every flag set, or the text is empty.
    bool IsWhollySelected() const;
    const FolderItem& File() const { return file_; }

    // The flags as they are (tests): one per character; empty without flags.
    const std::vector<uint8_t>& Flags() const;
    bool HasFlags() const;
    int64_t Length() const;

private:
    void SetFlags(int64_t start, int64_t length, uint8_t value);
    // Makes the characters, flags and runs of a text kept as its bytes.
    void Expand() const;

    // Filled by Expand while `whole` holds the text's bytes.
    mutable RuleText::Units text_;
    mutable bool hasFlags_ = false;
    mutable std::vector<uint8_t> flags_;
    mutable std::vector<RuleText::Units> runTexts_;
    mutable std::vector<int64_t> runOffsets_;
    // The text as set, every character selected as one run, until Expand.
    mutable QByteArray whole_;
    mutable bool isWhole_ = false;
    FolderItem file_;
};

using RenamerOperandPtr = std::unique_ptr<RenamerOperand>;

} // namespace kavio
