/*
 * Compiles rename scripts, runs them on files and checks the new names, the errors and the
 * elements a script turns into. Sources supply text, selectors narrow the runs in it, and actions
 * change or take out what is selected; the statement itself adds elements that a script leaves
 * implied. A script that cannot be compiled is described by CompileErr with a position, while
 * trouble during a run goes to an error list and a name still comes out. Counters live in the
 * statement, so the result depends on how often the same statement has run before.
 */
#include "renamer/rules/RenamerAction.h"
#include "renamer/rules/RenamerSelector.h"
#include "renamer/rules/RenamerSource.h"
#include "renamer/rules/RenamerStatement.h"
#include "RuleFixture.h"

#include <QtCore/QStringList>
#include <typeinfo>

using namespace kavio;

namespace {

// One script on one file: the new name and the first error reported (type
// -1: none).
struct RuleCase {
    const char* label;
    const char* script;
    const char* file;
    const char* expected;
    // A case that leaves this at -1 also demands that the run reports nothing.
    int64_t errorType = -1;
    // When left at nullptr, the message of an expected error is not compared.
    const char* errorMessage = nullptr;
};

class RuleCases : public test::RuleFixture, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(RuleCases, NewNameAndElementError) {
    const RuleCase& c = GetParam();
    RenamerStatement statement(QString::fromUtf8(c.script));
    // A compile error ends the case here, before a run could blur the cause.
    ASSERT_EQ(statement.CompileErr, nullptr) << statement.CompileErr->Msg().toStdString();
    test::ErrorList errors;
    // The name is compared for cases with an error too, since such a run still gives one.
    EXPECT_EQ(QString::fromUtf8(test::Run(statement, File(c.file), &errors)), QString::fromUtf8(c.expected));
    if (c.errorType < 0) {
        EXPECT_TRUE(errors.errors.empty()) << errors.errors.front()->Msg().toStdString();
        return;
    }
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0]->Type(), c.errorType);
    // Errors of a run have position 0, unlike compile errors, which point into the script.
    EXPECT_EQ(errors.errors[0]->Position(), 0);
    if (c.errorMessage) {
        EXPECT_EQ(errors.errors[0]->Msg(), QString::fromUtf8(c.errorMessage));
    }
}

// Shared by three cases: no length given, a length hidden behind other text ("文字3") and a plain 0.
// The selection is emptied each time, so the new name is empty as well.
const char* const kZeroLength = "長さの指定が0文字と解釈されました。この指定はすべての選択を解除してしまいます。"
                                "「:」以降の指定に誤りがないか確認してください";
// Goes with type 1. The faulty pattern is dropped and the default one used, so "[修正日:年]" gives
// 24年05月07日 like "[修正日]".
const char* const kNoDateField =
    "オプションの指定が不適切です（yyyy,yy,mm,m,dd,dが一つもありません）。オプションの指定を無視します。";

// What a script ends with decides what is kept. After a selector the selected text alone remains:
// "IMG_0012.jpg" with its digits selected gives "0012". After a changing action the rest stays in
// place, so deleting those digits gives "IMG_.jpg". Selectors work inside the runs they find:
// "1996年と2007年" has the runs 1996 and 2007, and three characters from the left of each give
// "199200". The cases for the modification date expect a file changed on 7 May 2024.
INSTANTIATE_TEST_SUITE_P(
    Rules, RuleCases,
    ::testing::Values(
        // sources
        RuleCase{"name", "[ファイル名]", "IMG_0012.jpg", "IMG_0012.jpg"},
        RuleCase{"name_ignores_its_option", "[ファイル名:xyz]", "a.b", "a.b"},
        RuleCase{"display_name", "[表示ファイル名]", "写真.jpg", "写真.jpg"},
        RuleCase{"extension_last_piece", "[拡張子]", "archive.tar.gz", "gz"},
        RuleCase{"extension_without_dot", "[拡張子]", "README", ""},
        RuleCase{"extension_after_a_final_dot", "[拡張子]", "name.", ""},
        RuleCase{"extension_of_a_dot_name", "[拡張子]", ".profile", "profile"},
        RuleCase{"text", "[文字列:abc]", "x", "abc"},
        RuleCase{"literal_text", "「abc」", "x", "abc"},
        RuleCase{"empty_text", "[文字列]", "x", ""},
        RuleCase{"empty_text_after_colon", "[文字列:]", "x", ""},
        RuleCase{"empty_literal", "「」", "x", ""},
        RuleCase{"option_cut_at_first_colon", "[文字列:a:b]", "x", "a:b"},
        RuleCase{"other_brackets_are_plain_inside", "「a]b」[文字列:「[」]", "x", "a]b「[」"},
        RuleCase{"modified_default_pattern", "[修正日]", "x", "24年05月07日"},
        RuleCase{"modified_pattern", "[修正日:yyyy-m-d]", "x", "2024-5-7"},
        RuleCase{"modified_pattern_any_case", "[修正日:YYYY]", "x", "2024"},
        RuleCase{"modified_pattern_letters_inside_words", "[修正日:date]", "x", "7ate"},
        RuleCase{"modified_pattern_without_field", "[修正日:年]", "x", "24年05月07日", 1, kNoDateField},
        RuleCase{"number_first_value", "[連番:001から]", "x", "001"},
        RuleCase{"number_without_option", "[連番]", "x", "0"},
        RuleCase{"number_start_not_a_number", "[連番:No.1から]", "x", "0000"},
        RuleCase{"number_group_then_text_then_name", "[連番:0001から]「_」[ファイル名]", "photo.jpg",
                 "0001_photo.jpg"},
        RuleCase{"two_counters_count_alike", "[連番:1から][連番:1から]", "x", "11"},
        // selectors
        RuleCase{"after_the_digits", "[ファイル名][の数字部分][の後]", "IMG_0012.jpg", ".jpg"},
        RuleCase{"before_the_digits", "[ファイル名][の数字部分][の前]", "IMG_0012.jpg", "IMG_"},
        RuleCase{"after_a_run_reaching_the_end", "[ファイル名][の後]", "abc", ""},
        RuleCase{"before_a_run_from_the_start", "[ファイル名][の前]", "abc", ""},
        RuleCase{"first_of_one_run_changes_nothing", "[ファイル名][の最初の要素]", "abc", "abc"},
        RuleCase{"first_run", "「2007年01月」[の数字部分][の最初の要素]", "x", "2007"},
        RuleCase{"last_run", "「2007年01月」[の数字部分][の最後の要素]", "x", "01"},
        RuleCase{"last_without_runs", "「年月」[の数字部分][の最後の要素]", "x", ""},
        RuleCase{"left_in_every_run", "「1996年と2007年」[の数字部分][の左:3文字]", "x", "199200"},
        RuleCase{"right_in_every_run", "「1996年と2007年」[の数字部分][の右:2文字]", "x", "9607"},
        RuleCase{"left_keeps_short_runs", "「ab」[の左:3文字]", "x", "ab"},
        RuleCase{"left_spaces_removed", "[ファイル名][の左: 3 文字]", "photo.jpg", "pho"},
        RuleCase{"left_japanese", "[ファイル名][の左:2文字]", "写真2007.jpg", "写真"},
        RuleCase{"left_without_length", "[ファイル名][の左]", "photo.jpg", "", 0, kZeroLength},
        RuleCase{"left_length_after_text", "[ファイル名][の左:文字3]", "photo.jpg", "", 0, kZeroLength},
        RuleCase{"right_of_zero", "[ファイル名][の右:0]", "photo.jpg", "", 0, kZeroLength},
        RuleCase{"match_every_occurrence", "「Banana」[の指定文字列:a]", "x", "aaa"},
        RuleCase{"match_ignores_case", "「Banana」[の指定文字列:A]", "x", "aaa"},
        RuleCase{"match_touching_occurrences_join", "「xAAyA」[の指定文字列:A][の最初の要素]", "x", "AA"},
        RuleCase{"match_without_option", "「Banana」[の指定文字列]", "x", "Banana"},
        RuleCase{"unmatch_splits", "「a.b.c」[の指定文字列以外:.][の最後の要素]", "x", "c"},
        RuleCase{"unmatch_drops_empty_pieces", "「.a.」[の指定文字列以外:.]", "x", "a"},
        RuleCase{"unmatch_inside_runs_only", "「a12b34」[の数字部分][の指定文字列以外:12]", "x", "34"},
        RuleCase{"unmatch_words", "「one two three」[の指定文字列以外: ][の最後の要素]", "x", "three"},
        RuleCase{"digits", "「2007年01月」[の数字部分]", "x", "200701"},
        RuleCase{"digits_are_ascii_only", "「ver10.4.8-１」[の数字部分][を置換える:#]", "x", "ver#.#.#-１"},
        // actions
        RuleCase{"delete", "[ファイル名][の数字部分][を削除]", "IMG_0012.jpg", "IMG_.jpg"},
        RuleCase{"replace", "「a_b_c」[の指定文字列:_][を置換える:-]", "x", "a-b-c"},
        RuleCase{"replace_without_option_deletes", "「a_b_c」[の指定文字列:_][を置換える]", "x", "abc"},
        RuleCase{"format_pads", "[ファイル名][の数字部分][を桁揃えする:4桁]", "IMG_12.jpg", "IMG_0012.jpg"},
        RuleCase{"format_drops_extra_zeros", "[ファイル名][の数字部分][を桁揃えする:4桁]", "IMG_00012.jpg",
                 "IMG_0012.jpg"},
        RuleCase{"format_keeps_long_numbers", "[ファイル名][の数字部分][を桁揃えする:4桁]", "IMG_123456.jpg",
                 "IMG_123456.jpg"},
        RuleCase{"format_every_run", "「2000年12月1日0123」[の数字部分][を桁揃えする:3桁]", "x",
                 "2000年012月001日123"},
        RuleCase{"format_leaves_words", "[ファイル名][を桁揃えする:3桁]", "abc", "abc"},
        RuleCase{"format_seventeen_digits_intact", "[ファイル名][の数字部分][を桁揃えする:20桁]",
                 "IMG_12345678901234567.jpg", "IMG_00012345678901234567.jpg"},
        RuleCase{"format_long_run_loses_only_zeros", "「000123456789012345678901」[を桁揃えする:3桁]", "x",
                 "123456789012345678901"},
        RuleCase{"format_zero_run_keeps_one_zero", "「000」[を桁揃えする:0桁]", "x", "0"},
        RuleCase{"get", "[ファイル名][の数字部分][を取出す]", "IMG_0012.jpg", "0012"},
        RuleCase{"get_is_implicit", "[ファイル名][の数字部分]", "IMG_0012.jpg", "0012"},
        RuleCase{"to_single_byte_is_get", "[ファイル名][の数字部分][を半角にする]", "IMG_0012.jpg", "0012"},
        RuleCase{"lowercase_extension", "[ファイル名][の指定文字列以外:.][の最後の要素][を小文字にする]",
                 "Photo.JPG", "Photo.jpg"},
        RuleCase{"uppercase_first", "[ファイル名][の左:1文字][を大文字にする]", "photo.jpg", "Photo.jpg"},
        RuleCase{"fix_before_a_selector", "[ファイル名][の数字部分][を削除][を確定する][の左:3文字]", "ab12cdef",
                 "abc"},
        RuleCase{"fix_is_implicit", "[ファイル名][の左:1文字][を大文字にする][の右:1文字][を大文字にする]",
                 "photo.jpg", "Photo.jpG"},
        RuleCase{"leading_selector_works_on_empty_text", "[の左:1文字]", "photo.jpg", ""},
        RuleCase{"leading_action_then_source", "[を大文字にする][ファイル名]", "ab", "ab"},
        RuleCase{"selection_taken_out_before_next_source", "[ファイル名][の数字部分]「-」[ファイル名][の数字部分][の前]",
                 "ab12", "12-ab"}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.label); });

// The classes of a statement's elements, in order.
QStringList Classes(const RenamerStatement& s) {
    QStringList names;
    for (int64_t i = 0; i < s.ElementCount(); ++i) {
        const RenamerElement* e = s.ElementAt(i);
        if (dynamic_cast<const RenamerSource_Name*>(e)) names << "Name";
        else if (dynamic_cast<const RenamerSource_Text*>(e)) names << "Text";
        else if (dynamic_cast<const RenamerSelector_Left*>(e)) names << "Left";
        else if (dynamic_cast<const RenamerAction_Get*>(e)) names << "Get";
        else if (dynamic_cast<const RenamerAction_Fix*>(e)) names << "Fix";
        else if (dynamic_cast<const RenamerAction_Uppercae*>(e)) names << "Upper";
        else names << "?";
    }
    return names;
}

class RenamerStatementTest : public test::RuleFixture {};

TEST_F(RenamerStatementTest, ImplicitElementsAndTheClosingGetAppendedOnce) {
    // Compiling gives the one element written in the script. The closing elements are added by the
    // first run, so ElementCount differs before and after it, and later runs must not add them
    // again.
    RenamerStatement name(QStringLiteral("[ファイル名]"));
    EXPECT_EQ(Classes(name), QStringList({"Name"}));
    const FolderItem file = File("a.jpg");
    EXPECT_EQ(test::Run(name, file, nullptr), "a.jpg");
    EXPECT_EQ(Classes(name), QStringList({"Name", "Get", "Get"}));
    EXPECT_EQ(test::Run(name, file, nullptr), "a.jpg"); // again: nothing more appended
    EXPECT_EQ(Classes(name), QStringList({"Name", "Get", "Get"}));

    // A selector that follows an action gets a Fix before it, so it selects from the whole changed
    // text and not from the old runs.
    RenamerStatement upper(QStringLiteral("[ファイル名][の左:1文字][を大文字にする][の左:1文字]"));
    EXPECT_EQ(Classes(upper), QStringList({"Name", "Left", "Upper", "Fix", "Left"}));
    // A leading selector needs something to work on and gets an empty Text first. One Get takes
    // out the selection before the next source, another stands between that source and the action
    // behind it.
    RenamerStatement leading(QStringLiteral("[の左:1文字][ファイル名][を大文字にする]"));
    EXPECT_EQ(Classes(leading), QStringList({"Text", "Left", "Get", "Name", "Get", "Upper"}));

    // An empty script is valid: no elements, an empty name and no error.
    RenamerStatement empty(QString{});
    EXPECT_EQ(empty.CompileErr, nullptr);
    EXPECT_EQ(empty.ElementCount(), 0);
    test::ErrorList errors;
    EXPECT_EQ(test::Run(empty, file, &errors), QByteArray());
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(RenamerStatementTest, CountsAcrossFilesAndAfreshInANewStatement) {
    const FolderItem file = File("x");
    // Runs one statement several times on the same file, so a difference between the names can
    // come from the counter alone.
    const auto run = [&](RenamerStatement& s, int times) {
        QStringList names;
        for (int i = 0; i < times; ++i) names << QString::fromUtf8(test::Run(s, file, nullptr));
        return names.join(',');
    };
    RenamerStatement padded(QStringLiteral("[連番:001から]"));
    EXPECT_EQ(run(padded, 3), "001,002,003");
    // The count goes on from the earlier call because the statement is the same one.
    EXPECT_EQ(run(padded, 1), "004");
    RenamerStatement again(QStringLiteral("[連番:001から]"));
    EXPECT_EQ(run(again, 1), "001");

    // The digits written for the start set the least width: "001" pads to three places, while "9"
    // has one and simply grows to 10.
    RenamerStatement growing(QStringLiteral("[連番:9から]"));
    EXPECT_EQ(run(growing, 3), "9,10,11");
    // Both counters move once per run and not once per use, or the first name would be "1-2".
    RenamerStatement two(QStringLiteral("[連番:1から]「-」[連番:1から]"));
    EXPECT_EQ(run(two, 3), "1-1,2-2,3-3");
    RenamerStatement unpadded(QStringLiteral("[連番:1]"));
    EXPECT_EQ(run(unpadded, 2), "1,2");
    // The start does not fit into int64_t and is held at its maximum. The second run must stay
    // there instead of wrapping around, and the written width adds no zeros.
    RenamerStatement wide(QStringLiteral("[連番:99999999999999999999999から]"));
    EXPECT_EQ(run(wide, 2), "9223372036854775807,9223372036854775807"); // held at the top
}

TEST_F(RenamerStatementTest, FileSizesByUnit) {
    struct Size {
        int64_t bytes;
        const char* script;
        const char* expected;
    };
    // Without an option the size picks the unit before it is rounded: 1536 is 1.5 KB and becomes
    // 2KB, and 1048575 is just below 1024 KB and becomes 1024KB, not 1MB. A given unit is used
    // even where it rounds to 0, in capitals or small letters, and text behind it does not matter.
    const Size sizes[] = {
        {0, "[ファイルサイズ]", "0Byte"},
        {1023, "[ファイルサイズ]", "1023Byte"},
        {1024, "[ファイルサイズ]", "1KB"},
        {1536, "[ファイルサイズ]", "2KB"},
        {2048, "[ファイルサイズ]", "2KB"},
        {1048575, "[ファイルサイズ]", "1024KB"},
        {2048, "[ファイルサイズ:KB単位]", "2KB"},
        {2048, "[ファイルサイズ:kb]", "2KB"},
        {2048, "[ファイルサイズ:KB 単位]", "2KB"},
        {1000000, "[ファイルサイズ:KB]", "977KB"},
        {20000000, "[ファイルサイズ:byte]", "20000000Byte"},
        {20000000, "[ファイルサイズ:GB]", "0GB"},
    };
    for (const Size& s : sizes) {
        const FolderItem file = File("size" + QByteArray::number(s.bytes), s.bytes);
        RenamerStatement statement(QString::fromUtf8(s.script));
        test::ErrorList errors;
        EXPECT_EQ(test::Run(statement, file, &errors), QByteArray(s.expected)) << s.script << ' ' << s.bytes;
        EXPECT_TRUE(errors.errors.empty()) << s.script;
    }

    // The unknown unit is reported and then ignored, so 1536 bytes come out as they do without an
    // option.
    RenamerStatement petabytes(QStringLiteral("[ファイルサイズ:PB]"));
    test::ErrorList errors;
    EXPECT_EQ(test::Run(petabytes, File("size1536", 1536), &errors), "2KB");
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0]->Type(), 1);
    EXPECT_EQ(errors.errors[0]->Msg(),
              QStringLiteral("オプション「PB」は有効な単位ではありません。オプションの指定を無視します。"));
}

TEST_F(RenamerStatementTest, CreationDateIsTheFilesOwnInLocalTime) {
    const FolderItem file = File("x");
    // The test does not set a creation date, so the expected text is built from the date the file
    // itself reports.
    const QDate created = file.CreationDate().toLocalTime().date();
    // Where no creation date can be had the test ends here, as there would be nothing to compare
    // with.
    ASSERT_TRUE(created.isValid());
    // The option begins after the first colon, so the second colon is part of the pattern. The
    // script's mm is the month, which Qt's date format writes as MM.
    RenamerStatement statement(QStringLiteral("[作成日:yyyy/mm/dd:yy-m-d]"));
    EXPECT_EQ(QString::fromUtf8(test::Run(statement, file, nullptr)),
              created.toString(QStringLiteral("yyyy/MM/dd:yy-M-d")));
    // Falls back to the default pattern, with one error, just as the modification date does.
    RenamerStatement fallback(QStringLiteral("[作成日:年]"));
    test::ErrorList errors;
    EXPECT_EQ(QString::fromUtf8(test::Run(fallback, file, &errors)),
              created.toString(QStringLiteral("yy年MM月dd日")));
    EXPECT_EQ(errors.errors.size(), 1u);
}

TEST_F(RenamerStatementTest, FileGoneOrNilGivesEmptyTexts) {
    // The item outlives its file. The name comes from the item and is still there; both dates need
    // the file and turn out empty.
    const FolderItem gone = File("gone.jpg");
    ASSERT_EQ(gone.Delete(), 0);
    RenamerStatement dates(QStringLiteral("[作成日][修正日]「|」[ファイル名]"));
    EXPECT_EQ(test::Run(dates, gone, nullptr), "|gone.jpg");
    // With a nil item the size is empty too, not "0Byte".
    RenamerStatement all(QStringLiteral("[ファイル名][表示ファイル名][拡張子][ファイルサイズ][作成日][修正日]"));
    EXPECT_EQ(test::Run(all, FolderItem(), nullptr), QByteArray());
}

TEST_F(RenamerStatementTest, ErrorsBelongToTheLatestRun) {
    // One statement is used for both runs, so an error held over from the first would turn up in
    // the second list.
    RenamerStatement statement(QStringLiteral("[ファイル名][の左]"));
    test::ErrorList first, second;
    test::Run(statement, File("photo.jpg"), &first);
    EXPECT_EQ(first.errors.size(), 1u);
    // No run on the nil item's empty name: nothing to report this time.
    test::Run(statement, FolderItem(), &second);
    EXPECT_TRUE(second.errors.empty());
}

// An element that reports twice in one run.
class TwiceSource : public RenamerSource {
protected:
    // GetSourceOf calls this and hands the returned bytes on as the text of an operand.
    QByteArray Request(const FolderItem&, const FileStat&, const QByteArray&) override {
        // The higher type is reported first, so the test can tell that the last report wins and
        // not the highest type.
        ReportError(2, QStringLiteral("first"));
        ReportError(1, QStringLiteral("second"));
        return "t";
    }
};

TEST(RenamerElementTest, KeepsOnlyTheLastReportOfARun) {
    TwiceSource source;
    EXPECT_EQ(source.GetSourceOf(FolderItem(), FileStat())->Source(), "t");
    ASSERT_NE(source.GetLastError(), nullptr);
    EXPECT_EQ(source.GetLastError()->Type(), 1);
    EXPECT_EQ(source.GetLastError()->Msg(), QStringLiteral("second"));
    // ReportError takes no position, so the error has 0.
    EXPECT_EQ(source.GetLastError()->Position(), 0);

    const RenamerError error(3, 12, QStringLiteral("m"));
    EXPECT_EQ(error.Type(), 3);
    EXPECT_EQ(error.Position(), 12);
    EXPECT_EQ(error.Msg(), QStringLiteral("m"));

    // Without an operand a selector warns and an action does nothing.
    RenamerSelector_Left left;
    // This selector has no length either, yet the error left at the end is the one about the
    // missing operand.
    left.MakeSelectionOf(nullptr);
    ASSERT_NE(left.GetLastError(), nullptr);
    EXPECT_EQ(left.GetLastError()->Type(), 2);
    EXPECT_EQ(left.GetLastError()->Msg(), QStringLiteral("オペランドがありません"));
    RenamerAction_Delete del;
    del.RunActionFor(nullptr);
    EXPECT_EQ(del.GetLastError(), nullptr);
}

struct CompileCase {
    const char* label;
    const char* script;
    int64_t type;
    // Counted in characters from 0: "[ファイル名]" is seven long, so a blank behind it is at 7. For a
    // missing closer it is the length of the script.
    int64_t position;
    const char* message;
    // Elements kept after the error. Unknown elements (type 2) are skipped and the others stay; an
    // error in the brackets or quotes (type 3) leaves none, not even the sound ones before it.
    int64_t elements;
};

class CompileCases : public ::testing::TestWithParam<CompileCase> {};

TEST_P(CompileCases, ErrorTypePositionAndElementsKept) {
    const CompileCase& c = GetParam();
    RenamerStatement statement(QString::fromUtf8(c.script));
    ASSERT_NE(statement.CompileErr, nullptr);
    EXPECT_EQ(statement.CompileErr->Type(), c.type);
    EXPECT_EQ(statement.CompileErr->Position(), c.position);
    EXPECT_EQ(statement.CompileErr->Msg(), QString::fromUtf8(c.message));
    // Nothing has been run, so the closing elements of a first run are not in this count.
    EXPECT_EQ(statement.ElementCount(), c.elements);
}

const char* const kContext = "コンテキストがありません：「 」または [ ]で囲われていない文字列があります。";

// With several unknown elements the last one is reported: "[ファイル名]" covers 0 to 6 and "[xyz]" 7 to
// 11, so "[abc:猫]" is at 12. Its message quotes the text between the brackets unchanged, option
// and leading blank included.
INSTANTIATE_TEST_SUITE_P(
    Compile, CompileCases,
    ::testing::Values(CompileCase{"blank_between_elements", "[ファイル名] [拡張子]", 3, 7, kContext, 0},
                      CompileCase{"missing_bracket", "[ファイル名", 3, 6, "]がありません", 0},
                      CompileCase{"missing_quote", "「abc", 3, 4, "」がありません", 0},
                      CompileCase{"bare_text", "abc", 3, 0, kContext, 0},
                      CompileCase{"lone_closer", "]", 3, 0, kContext, 0},
                      CompileCase{"trailing_line_end", "[ファイル名]\n", 3, 7, kContext, 0},
                      CompileCase{"empty_element", "[]", 2, 0, "不明な要素です : ", 0},
                      CompileCase{"blank_before_keyword", "[ ファイル名]", 2, 0, "不明な要素です :  ファイル名", 0},
                      CompileCase{"last_unknown_at_its_bracket", "[ファイル名][xyz][abc:猫]", 2, 12,
                                  "不明な要素です : abc:猫", 1},
                      CompileCase{"unknown_after_known", "「a」[の左:1][を？]", 2, 9, "不明な要素です : を？", 2}),
    [](const ::testing::TestParamInfo<CompileCase>& info) { return std::string(info.param.label); });

} // namespace
