/*
 * Narrows or moves the selection in two steps: a member's Request reads the runs and edits flags,
 * then MakeSelectionOf rebuilds the runs from them. Because the runs stay as they were until that
 * rebuild, a member can clear flags and still ask for the offsets and texts of the old runs, and
 * run numbers hold throughout its loop. Match and UnMatch share one splitter and differ in which
 * pieces they drop.
 */
#include "renamer/rules/RenamerSelector.h"

#include "renamer/rules/RuleText.h"

#include <functional>

namespace kavio {

namespace {

// The length option of Left and Right; a length below 1 is reported and
// taken as 0.
template <class Report>
int64_t LengthOption(const QByteArray& option, Report report) {
    const int64_t n = RuleText::LeadingInteger(RuleText::WithoutSpaces(option));
    if (n >= 1) return n;
    report(0, QStringLiteral("長さの指定が0文字と解釈されました。この指定はすべての選択を解除してしまいます。"
                             "「:」以降の指定に誤りがないか確認してください"));
    return 0;
}

// Calls each(start, length, isOccurrence) for the pieces of the run's text
// around the occurrences of `find`, and for the occurrences between them,
// in order; positions relative to the run.
void EachPiece(const QByteArray& runText, const QByteArray& find,
               const std::function<void(int64_t, int64_t, bool)>& each) {
    // For "aXb" and "x" the calls are (0, 1, false), (1, 1, true) and (2, 1, false). An occurrence
    // at either end yields a piece of length 0, which DisselectRange ignores. The positions rely
    // on an occurrence having as many characters as `find`.
    const QList<QByteArray> pieces = RuleText::Split(runText, find);
    const int64_t findLength = RuleText::Length(find);
    int64_t at = 0;
    for (qsizetype j = 0; j < pieces.size(); ++j) {
        const int64_t length = RuleText::Length(pieces[j]);
        each(at, length, false);
        at += length;
        if (j + 1 < pieces.size()) {
            each(at, findLength, true);
            at += findLength;
        }
    }
}

} // namespace

void RenamerSelector::MakeSelectionOf(RenamerOperand* operand) {
    // Done before Request, so that a note reported there survives.
    ClearErr();
    if (!operand) {
        ReportError(2, QStringLiteral("オペランドがありません"));
        return;
    }
    Request(*operand, Options);
    operand->UpdateSelection();
}

void RenamerSelector::Request(RenamerOperand&, const QByteArray&) {}

void RenamerSelector_After::Request(RenamerOperand& op, const QByteArray&) {
    const int64_t count = op.SelectionCount();
    if (count == 0) return;
    // The run "cd" in "abcdef" ends at 4, so "ef" gets selected. A last run that reaches the end
    // of the text leaves nothing selected.
    const int64_t end = op.SelectionOffset(count - 1) + RuleText::Length(op.Selection(count - 1));
    op.SelectAll();
    op.DisselectRange(0, end);
}

void RenamerSelector_Brfore::Request(RenamerOperand& op, const QByteArray&) {
    if (op.SelectionCount() == 0) return;
    // A first run at 0 gives a range of length 0, so nothing stays selected.
    const int64_t start = op.SelectionOffset(0);
    op.SelectNone();
    op.SelectRange(0, start);
}

void RenamerSelector_First::Request(RenamerOperand& op, const QByteArray&) {
    if (op.SelectionCount() < 2) return;
    op.SelectNone();
    op.SelectRange(op.SelectionOffset(0), RuleText::Length(op.Selection(0)));
}

void RenamerSelector_Last::Request(RenamerOperand& op, const QByteArray&) {
    const int64_t count = op.SelectionCount();
    if (count < 2) return;
    op.SelectNone();
    // Runs at 0, 2 and 4 leave only the one at 4.
    op.SelectRange(op.SelectionOffset(count - 1), RuleText::Length(op.Selection(count - 1)));
}

void RenamerSelector_Left::Request(RenamerOperand& op, const QByteArray& option) {
    const int64_t count = op.SelectionCount();
    if (count == 0) return;
    // Read after the check for runs, so an empty selection gives no note about the length.
    const int64_t n = LengthOption(option, [this](int64_t t, const QString& m) { ReportError(t, m); });
    for (int64_t i = 0; i < count; ++i) {
        const int64_t length = RuleText::Length(op.Selection(i));
        // With n = 2 the run "abcde" loses positions 2 to 4 and keeps "ab". Runs of up to n
        // characters stay whole, and n = 0 clears every run.
        if (length > n) op.DisselectRange(i, n, length - n);
    }
}

void RenamerSelector_Right::Request(RenamerOperand& op, const QByteArray& option) {
    const int64_t count = op.SelectionCount();
    if (count == 0) return;
    const int64_t n = LengthOption(option, [this](int64_t t, const QString& m) { ReportError(t, m); });
    for (int64_t i = 0; i < count; ++i) {
        const int64_t length = RuleText::Length(op.Selection(i));
        // Here the start goes: n = 2 on "abcde" clears positions 0 to 2 and leaves "de".
        if (length > n) op.DisselectRange(i, 0, length - n);
    }
}

void RenamerSelector_Match::Request(RenamerOperand& op, const QByteArray& option) {
    if (option.isEmpty()) return;
    const int64_t count = op.SelectionCount();
    for (int64_t i = 0; i < count; ++i) {
        EachPiece(op.Selection(i), option, [&](int64_t start, int64_t length, bool occurrence) {
            // A run without an occurrence is one piece and is cleared whole. Occurrences that
            // touch merge into one run: "ab" in "abab" gives a single run of 4.
            if (!occurrence) op.DisselectRange(i, start, length);
        });
    }
}

void RenamerSelector_UnMatch::Request(RenamerOperand& op, const QByteArray& option) {
    if (option.isEmpty()) return;
    const int64_t count = op.SelectionCount();
    for (int64_t i = 0; i < count; ++i) {
        EachPiece(op.Selection(i), option, [&](int64_t start, int64_t length, bool occurrence) {
            // Taking "-" out of "a-b" leaves two runs, "a" and "b"; a run without an occurrence is
            // unchanged.
            if (occurrence) op.DisselectRange(i, start, length);
        });
    }
}

void RenamerSelector_Number::Request(RenamerOperand& op, const QByteArray&) {
    const int64_t count = op.SelectionCount();
    for (int64_t i = 0; i < count; ++i) {
        const RuleText::Units chars = RuleText::ToUnits(op.Selection(i));
        for (size_t j = 0; j < chars.size(); ++j) {
            // A digit: "0", or a character whose value is not 0.
            const QByteArray one = RuleText::FromUnits(std::u32string_view(chars).substr(j, 1));
            // "0" needs its own test because its value equals the 0 read from a non-digit. In
            // "v10b2" the runs left are "10" at 1 and "2" at 4.
            if (one != "0" && RuleText::LeadingNumber(one) == 0) op.DisselectRange(i, int64_t(j), 1);
        }
    }
}

} // namespace kavio
