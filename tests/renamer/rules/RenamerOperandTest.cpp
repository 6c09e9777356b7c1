/*
 * Puts one RenamerOperand through selections and replacements and checks that its text, its flag
 * per character and its runs agree. Ranges change flags, UpdateSelection turns the flags into
 * runs, and SetSelection replaces the text of one run while moving the runs behind it. Most of the
 * behaviour is in a table: steps work on a fresh operand, then text, runs and flags are compared.
 * Offsets and lengths count characters, not bytes, and a byte that belongs to no character counts
 * as one.
 */
#include "renamer/rules/RenamerOperand.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <functional>
#include <vector>

using namespace kavio;

namespace {

// The runs as "text@offset", joined by spaces.
QString Runs(const RenamerOperand& op) {
    QStringList runs;
    // An empty run still shows, as "@4" with no text before it, which keeps it apart from having
    // no run.
    for (int64_t i = 0; i < op.SelectionCount(); ++i)
        runs << QString::fromUtf8(op.Selection(i)) + '@' + QString::number(op.SelectionOffset(i));
    return runs.join(' ');
}

QString Flags(const RenamerOperand& op) {
    QString flags;
    for (uint8_t f : op.Flags()) flags += f ? '1' : '0';
    return flags;
}

// From "abcdef" with the runs bc@1 and e@4.
void TwoRuns(RenamerOperand& op) {
    // New text starts wholly selected, so without this the two ranges would add nothing and one
    // run would remain.
    op.SelectNone();
    op.SelectRange(1, 2);
    op.SelectRange(4, 1);
    op.UpdateSelection();
}

struct OperandCase {
    const char* label;
    const char* text;
    // Runs before the comparison and may hold expectations of its own on states in between.
    std::function<void(RenamerOperand&)> steps;
    const char* source;
    const char* runs;
    const char* flags; // nullptr: not checked
};

class OperandCases : public ::testing::TestWithParam<OperandCase> {};

TEST_P(OperandCases, TextRunsAndFlags) {
    const OperandCase& c = GetParam();
    RenamerOperand op(QByteArray(c.text), FolderItem());
    c.steps(op);
    EXPECT_EQ(QString::fromUtf8(op.Source()), QString::fromUtf8(c.source));
    EXPECT_EQ(Runs(op), QString::fromUtf8(c.runs));
    if (c.flags) {
        EXPECT_EQ(Flags(op), QString::fromUtf8(c.flags));
    }
    // ToString is the selected text, not the whole: "abcdef" with bc@1 and e@4 gives "bce".
    QString joined;
    for (int64_t i = 0; i < op.SelectionCount(); ++i) joined += QString::fromUtf8(op.Selection(i));
    EXPECT_EQ(QString::fromUtf8(op.ToString()), joined);
}

const auto nothing = [](RenamerOperand&) {};

INSTANTIATE_TEST_SUITE_P(
    Operand, OperandCases,
    ::testing::Values(
        OperandCase{"new_text_is_one_run", "abcdef", nothing, "abcdef", "abcdef@0", "111111"},
        OperandCase{"empty_text_has_no_flags_and_no_runs", "",
                    [](RenamerOperand& op) {
                        // None of these calls may give the empty text a run, so SetSelection finds
                        // nothing to fill. Reading run 0 then yields an empty text and offset 0.
                        op.SelectAll();
                        op.SelectRange(0, 3);
                        op.UpdateSelection();
                        op.SetSelection(0, "x");
                        EXPECT_FALSE(op.HasFlags());
                        EXPECT_EQ(op.Selection(0), QByteArray());
                        EXPECT_EQ(op.SelectionOffset(0), 0);
                    },
                    "", "", ""},
        OperandCase{"two_ranges_make_two_runs", "abcdef", TwoRuns, "abcdef", "bc@1 e@4", "011010"},
        OperandCase{"ranges_leave_the_runs_until_updated", "abcdef",
                    [](RenamerOperand& op) {
                        // The flags are already 011000 while the runs still describe the old
                        // selection, abcdef@0.
                        op.SelectNone();
                        op.SelectRange(1, 2);
                    },
                    "abcdef", "abcdef@0", "011000"},
        OperandCase{"range_before_the_start_is_clipped", "abcdef",
                    [](RenamerOperand& op) {
                        op.SelectNone();
                        // The part before the start uses up length: -2 to 2 is asked for, and 0 to
                        // 2 is left.
                        op.SelectRange(-2, 5);
                        op.UpdateSelection();
                    },
                    "abcdef", "abc@0", "111000"},
        OperandCase{"range_past_the_end_is_clipped", "abcdef",
                    [](RenamerOperand& op) {
                        op.SelectNone();
                        // Of these four ranges the first alone selects something. The next two
                        // have no positive length, and the last would overflow int64_t if its
                        // start and length were simply added.
                        op.SelectRange(4, 10);
                        op.SelectRange(3, 0);
                        op.SelectRange(2, -4);
                        op.SelectRange(INT64_MAX - 1, INT64_MAX);
                        op.UpdateSelection();
                    },
                    "abcdef", "ef@4", "000011"},
        OperandCase{"run_relative_ranges", "abcdef",
                    [](RenamerOperand& op) {
                        TwoRuns(op);
                        // The first argument is the run, the second the start within it. Run 1 is
                        // e@4, so start 1 in it is position 5, which shows that a range may reach
                        // beyond its run.
                        op.DisselectRange(0, 1, 1); // c
                        op.SelectRange(1, 1, 1);    // f
                        op.UpdateSelection();
                    },
                    "abcdef", "b@1 ef@4", "010011"},
        OperandCase{"growing_replacement_moves_later_runs", "abcdef",
                    [](RenamerOperand& op) {
                        TwoRuns(op);
                        // Three characters for two push the later run from 4 to 5, and the flags
                        // grow to seven.
                        op.SetSelection(0, "XYZ");
                    },
                    "aXYZdef", "XYZ@1 e@5", "0111010"},
        OperandCase{"shrinking_replacement_leaves_an_empty_run", "abcdef",
                    [](RenamerOperand& op) {
                        TwoRuns(op);
                        // The run keeps its index and its place at 4 though it has no text or
                        // flags left.
                        op.SetSelection(1, "");
                    },
                    "abcdf", "bc@1 @4", "01100"},
        OperandCase{"empty_run_filled_again", "abcdef",
                    [](RenamerOperand& op) {
                        TwoRuns(op);
                        // The emptied run is still run 1, so a second replacement goes in at its
                        // old place.
                        op.SetSelection(1, "");
                        op.SetSelection(1, "Q");
                    },
                    "abcdQf", "bc@1 Q@4", "011010"},
        OperandCase{"same_length_replacement_keeps_the_flags", "abcdef",
                    [](RenamerOperand& op) {
                        TwoRuns(op);
                        op.SelectRange(0, 1); // a flag out of step with the runs
                        // With an equal length the flags are left as they are, so the extra one at
                        // position 0 survives and does not become a run.
                        op.SetSelection(0, "BC");
                    },
                    "aBCdef", "BC@1 e@4", "111010"},
        OperandCase{"replacement_outside_the_runs_does_nothing", "abcdef",
                    [](RenamerOperand& op) {
                        TwoRuns(op);
                        op.SetSelection(2, "x");
                        op.SetSelection(-1, "x");
                    },
                    "abcdef", "bc@1 e@4", "011010"},
        OperandCase{"whole_text_replaced_by_nothing_then_something", "abc",
                    [](RenamerOperand& op) {
                        // Emptying the run differs from starting with an empty text: the run
                        // remains and can be filled again.
                        op.SetSelection(0, "");
                        op.SetSelection(0, "xy");
                    },
                    "xy", "xy@0", "11"},
        OperandCase{"japanese_characters_count_one", "写真2007",
                    [](RenamerOperand& op) {
                        EXPECT_EQ(op.Length(), 6);
                        op.SelectNone();
                        op.SelectRange(2, 4);
                        op.UpdateSelection();
                    },
                    "写真2007", "2007@2", "001111"},
        OperandCase{"japanese_replacement", "写真2007",
                    [](RenamerOperand& op) {
                        op.SelectNone();
                        op.SelectRange(0, 2);
                        op.UpdateSelection();
                        op.SetSelection(0, "猫");
                    },
                    "猫2007", "猫@0", "10000"},
        OperandCase{"text_set_again_is_one_run", "abcdef",
                    [](RenamerOperand& op) {
                        TwoRuns(op);
                        // Even the same text drops the old selection.
                        op.SetSource("abcdef");
                    },
                    "abcdef", "abcdef@0", "111111"},
        OperandCase{"empty_text_set_leaves_no_runs", "abcdef",
                    [](RenamerOperand& op) {
                        TwoRuns(op);
                        // Unlike a replacement by nothing, setting an empty text leaves no run
                        // behind.
                        op.SetSource("");
                    },
                    "", "", ""},
        OperandCase{"bytes_of_no_character_count_one_each", "\xe3\x81z\x82",
                    [](RenamerOperand& op) {
                        // The first two bytes begin a three-byte character that the "z"
                        // interrupts, so they and the last byte stand alone.
                        EXPECT_EQ(op.Length(), 4);
                        op.SelectNone();
                        op.SelectRange(2, 1);
                        op.UpdateSelection();
                        // Deleting the "z" joins the bytes into the bytes of
                        // a character; they still count as three.
                        op.SetSelection(0, "");
                        EXPECT_EQ(op.Length(), 3);
                    },
                    "\xe3\x81\x82", "@2", "000"}),
    [](const ::testing::TestParamInfo<OperandCase>& info) { return std::string(info.param.label); });

TEST(RenamerOperandTest, AWholeTextGivesItsBytesBackBeforeAndAfterItsCharactersAreRead) {
    // A stray byte, a Japanese character and a letter: three characters.
    const QByteArray text("\xff\xe3\x81\x82z");
    RenamerOperand op(text, FolderItem());
    // The order of the checks matters: the bytes are compared before Length has the characters
    // read, and once more afterwards.
    EXPECT_TRUE(op.IsWhollySelected());
    EXPECT_EQ(op.Source(), text);
    EXPECT_EQ(op.ToString(), text);
    EXPECT_EQ(op.Length(), 3);
    EXPECT_EQ(op.SelectionCount(), 1);
    EXPECT_EQ(op.Selection(0), text);
    EXPECT_EQ(op.Source(), text);
    EXPECT_TRUE(op.IsWhollySelected());
    // Set again and changed at once: the characters are there to change.
    op.SetSource(text);
    op.SetSelection(0, "ab");
    EXPECT_EQ(op.Source(), "ab");
    EXPECT_EQ(op.Flags(), std::vector<uint8_t>({1, 1}));
}

TEST(RenamerOperandTest, KeepsItsFileAndCapsItsText) {
    const FolderItem file(QStringLiteral("/tmp/x.jpg"));
    RenamerOperand op("ab", file);
    EXPECT_EQ(op.File(), file);

    op.SetSource(QByteArray(RenamerOperand::kMaxChars + 10, 'a'));
    EXPECT_EQ(op.Length(), RenamerOperand::kMaxChars);
    // A replacement that would grow past the limit is cut there; the runs
    // stay in step with the text.
    op.SelectNone();
    op.SelectRange(0, 1);
    op.SelectRange(10, 1);
    op.UpdateSelection();
    // The first run becomes kMaxChars long and fills the text, which pushes the second run to the
    // very end, where its own replacement is cut to nothing.
    op.ReplaceSelections([](const QByteArray&) { return QByteArray(RenamerOperand::kMaxChars, 'b'); });
    EXPECT_EQ(op.Length(), RenamerOperand::kMaxChars);
    EXPECT_EQ(op.SelectionCount(), 2);
    EXPECT_EQ(op.Selection(0).size(), RenamerOperand::kMaxChars);
    EXPECT_EQ(op.Selection(1), QByteArray());
    EXPECT_EQ(op.SelectionOffset(1), RenamerOperand::kMaxChars);
    // The runs are built anew from the flags. The empty run has none, so it disappears.
    op.UpdateSelection();
    EXPECT_EQ(op.SelectionCount(), 1);
}

} // namespace
