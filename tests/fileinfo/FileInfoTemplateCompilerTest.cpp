/*
 * Pins down the coded text that KavioScriptFInfoCodeReader makes from a template, and the messages
 * it gives for a bad one. Compilation happens in the constructor; the tests then read the error
 * string, the coded text and the slots. Literals and arguments go into numbered slots in order of
 * appearance, and the code refers to them as @000, @001 and so on. Lengths are four decimal digits
 * counted in Shift_JIS bytes, from which the size limits follow.
 */
#include "fileinfo/KavioScriptFInfoCodeReader.h"

#include "core/util/ShiftJis.h"

#include <gtest/gtest.h>

using namespace kavio;

namespace {

// Expected literals have to be in Shift_JIS, since the slot lengths count bytes of that encoding.
QByteArray TplSjis(const char* utf8) { return ShiftJis::FromUnicode(QString::fromUtf8(utf8)); }

// The code part of a coded text.
QByteArray TplCodePart(const QByteArray& coded) { return coded.mid(24, coded.mid(20, 4).toInt()); }

} // namespace

TEST(FileInfoTemplateCompiler, DefaultTemplateGivesTheGoldenCodedText) {
    const KavioScriptFInfoCodeReader reader(QString::fromUtf8(
        "「種類：」[ファイルの種類][改行]「ファイルサイズ：」[サイズ]「(」[サイズ]を詳しく.「)」[改行]"
        "「画像サイズ：」[画像サイズ][改行]「作成日：」[作成日][改行]「修正日：」[修正日][改行]"));
    // The 24-byte header, 76 bytes of code and 80 bytes of slots make 180. Each slot begins with
    // its length, those four digits included: 種類： is three characters of two bytes, so 4 + 6 =
    // 0010. The repeated [改行] takes no slot, as C013 stands directly in the code.
    const QByteArray golden = QByteArray("KSCR0100TEXTFINF01640076") +
                              "@000KINDC013@001SIZE@002SIZECOMP@003C013@004PSIZC013@005CRDAC013@006MDDAC013" +
                              "0010" + TplSjis("種類：") + "0020" + TplSjis("ファイルサイズ：") + "0005(" + "0005)" +
                              "0016" + TplSjis("画像サイズ：") + "0012" + TplSjis("作成日：") + "0012" +
                              TplSjis("修正日：");
    EXPECT_EQ(reader.GetErrorString(), QString());
    EXPECT_EQ(golden.size(), 180);
    EXPECT_EQ(reader.GetInterpretedSourceAsText(), golden);
}

TEST(FileInfoTemplateCompiler, CompilesItemsLiteralsAndArguments) {
    struct Row {
        const char* source;
        QByteArray code;
        QList<QByteArray> slots;
    };
    // An argument's slot is named just before its command: in 「ABC」[の左2] the literal is @000 and
    // the 2 is @001, followed by LEFT. Counts for 左 and 右 are normalised, so 02 becomes 2, a
    // full-width ３ becomes 3 and a missing count 0, but 連番 keeps 001 as written. A second 「 inside
    // a literal is plain text. A literal in an ignored rest still leaves its slot, though no code
    // refers to it.
    const Row rows[] = {
        {"「ABC」[の左2]", "@000@001LEFT", {"ABC", "2"}},
        {"「ABC」[の右02]", "@000@001RIGH", {"ABC", "2"}},
        {"[ファイル名]の左３文字", "NAME@000LEFT", {"3"}},
        {"[ファイル名]の左", "NAME@000LEFT", {"0"}},
        {"[連番001から]", "@000INDX", {"001"}},
        {"「a.b[c]」", "@000", {"a.b[c]"}},
        {"「A」「B」[改行]", "@000@001C013", {"A", "B"}},
        {"「a「b」", "@000", {TplSjis("a「b")}},
        {"「」", "@000", {""}},
        {"[サイズ]を詳しく", "SIZECOMP", {}},
        {"[サイズ].を詳しく", "SIZECOMP", {}},
        {"［サイズ］を簡単に", "SIZESIMP", {}},
        // The literal glued to the modifier is part of the ignored rest.
        {"[サイズ]を詳しく「A」", "SIZECOMP", {"A"}},
        {"[元のファイル名][製作日][修正日][タイプ][クリエーター][ラベル][コメント][元のコメント]",
         "NAMECRDAMDDATYPECRATLABECOMMCOMM", {}},
        // Found by characters: the second byte of メ followed by "v" is no 」.
        {"「メv」", "@000", {TplSjis("メv")}},
        {"[]", "", {}},
        {"..", "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        const KavioScriptFInfoCodeReader reader(QString::fromUtf8(row.source));
        ASSERT_EQ(reader.GetErrorString(), QString());
        const QByteArray coded = reader.GetInterpretedSourceAsText();
        EXPECT_EQ(TplCodePart(coded), row.code);
        EXPECT_EQ(reader.Slots(), row.slots);
        // The length at offset 16 covers everything after the first 16 bytes, its own four digits
        // included.
        EXPECT_EQ(coded.mid(16, 4).toInt(), coded.size() - 16);
    }
    const QByteArray empty = KavioScriptFInfoCodeReader(QStringLiteral("[]")).GetInterpretedSourceAsText();
    // With no code and no slots only the two length fields remain, hence 0008 and 0000.
    EXPECT_EQ(empty, QByteArray("KSCR0100TEXTFINF00080000"));
    // An empty literal still takes a slot, whose length 0004 is just its own digits.
    EXPECT_TRUE(KavioScriptFInfoCodeReader(QString::fromUtf8("「」")).GetInterpretedSourceAsText().endsWith("@0000004"));
}

TEST(FileInfoTemplateCompiler, BadTemplatesGiveAMessageAndNoCodedText) {
    const QString notKeyword = QString::fromUtf8(" は有効なキーワードではありません。文字列として扱うためにはこれを「」で囲って下さい。");
    struct Row {
        const char* source;
        QString message;
    };
    // Blanks and line feeds between items are not skipped; they count as items and are refused. An
    // unclosed [ at the end is accepted, whereas an unclosed 「 is an error that quotes the text
    // from that bracket on.
    const Row rows[] = {
        {"[ファイル名][拡張子]", QString::fromUtf8("項目 拡張子") + notKeyword},
        {"[ファイル名] [サイズ]", QString::fromUtf8("項目  ") + notKeyword},
        {"[サイズ]\n", QString::fromUtf8("項目 \n") + notKeyword},
        // Text glued to a literal, after or before it.
        {"「A」サイズ", QString::fromUtf8("項目 「A」サイズ") + notKeyword},
        {"サイズ「A」", QString::fromUtf8("項目 サイズ「A」") + notKeyword},
        {"@12", QString::fromUtf8("項目 @12") + notKeyword},
        {"[サイズ]「(」[サイズ", QString()},
        {"「種類：[サイズ]", QString::fromUtf8("「 に対応する 」がありません：「種類：[サイズ]")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        const KavioScriptFInfoCodeReader reader(QString::fromUtf8(row.source));
        EXPECT_EQ(reader.GetErrorString(), row.message);
        // Exactly one of the two is filled: a message or a coded text.
        EXPECT_EQ(reader.GetInterpretedSourceAsText().isEmpty(), !row.message.isEmpty());
    }
}

TEST(FileInfoTemplateCompiler, RefusesWhatTheFieldsCannotHold) {
    const QString literal = QStringLiteral("「a」");
    // Slot numbers have three digits, @000 to @999, so 1000 is the most. The thousand literals
    // take 4000 bytes of code and 5000 of slots, well within the total length, so the next case
    // fails on the count alone.
    EXPECT_EQ(KavioScriptFInfoCodeReader(literal.repeated(1000)).GetErrorString(), QString());
    EXPECT_EQ(KavioScriptFInfoCodeReader(literal.repeated(1001)).GetErrorString(),
              QString::fromUtf8("文字列と項目の引数が多すぎます。合わせて1000個までです。"));
    // Arguments count as slots too.
    EXPECT_FALSE(KavioScriptFInfoCodeReader(literal.repeated(1000) + QString::fromUtf8("[ファイル名]の左2"))
                     .GetErrorString()
                     .isEmpty());
    // A slot's length field holds at most 9999 and counts its own four digits, which leaves 9995
    // bytes of text.
    const QString longest = QStringLiteral("「") + QString(9995, QLatin1Char('x')) + QStringLiteral("」");
    EXPECT_EQ(KavioScriptFInfoCodeReader(QStringLiteral("「") + QString(9996, QLatin1Char('x')) + QStringLiteral("」"))
                  .GetErrorString(),
              QString::fromUtf8("文字列または項目の引数が長すぎます。1つ9995バイトまでです。"));
    // A slot that fits, in a coded text that does not.
    const KavioScriptFInfoCodeReader tooLong(longest);
    // 24 of header, 4 of code, 4 of slot length and 9995 of text make 10027. The limit is 16 +
    // 9999 = 10015, the most that the total length field can express.
    EXPECT_EQ(tooLong.GetErrorString(), QString::fromUtf8("テンプレートが長すぎます。変換後の長さは10015バイトまでです。"));
    EXPECT_TRUE(tooLong.GetInterpretedSourceAsText().isEmpty());
    const QString fits = QStringLiteral("「") + QString(9983, QLatin1Char('x')) + QStringLiteral("」");
    // 24 + 4 + 4 + 9983 = 10015, exactly at the limit.
    EXPECT_EQ(KavioScriptFInfoCodeReader(fits).GetInterpretedSourceAsText().size(), 10015);
}

TEST(FileInfoTemplateCompiler, ExchangeHelpers) {
    // Not const, because ExchangeKey can add a slot to the reader.
    KavioScriptFInfoCodeReader reader(QString::fromUtf8("「x」"));
    EXPECT_EQ(reader.ExchangeKey(QStringLiteral("@anything")), QStringLiteral("@anything"));
    EXPECT_EQ(reader.ExchangeKey(QString::fromUtf8("改行")), QStringLiteral("C013"));
    // The literal x already has slot 0, so the number gets slot 1. Without the から that follows it
    // in [連番001から], the 9 is not taken and the new slot stays empty.
    EXPECT_EQ(reader.ExchangeKey(QString::fromUtf8("連番9")), QStringLiteral("@001INDX"));
    EXPECT_EQ(reader.Slots().last(), QByteArray());
    // An unknown keyword gives an empty string, and the caller has to treat that as the failure.
    EXPECT_EQ(reader.ExchangeKey(QString::fromUtf8("拡張子")), QString());
    EXPECT_EQ(reader.GetOriginalScr(), QString::fromUtf8("「x」"));

    // The most significant byte comes first, padded with zeros on the left. The expected arrays
    // are given a length because they contain zero bytes, at which a plain C string would end.
    EXPECT_EQ(KavioScriptFInfoCodeReader::ExchangeIntToStr(0x0102, 4), QByteArray("\0\0\x01\x02", 4));
    // A width too small drops the high bytes: 0x010203 in two bytes keeps 02 03.
    EXPECT_EQ(KavioScriptFInfoCodeReader::ExchangeIntToStr(0x010203, 2), QByteArray("\x02\x03", 2));
    EXPECT_EQ(KavioScriptFInfoCodeReader::ExchangeIntToStr(-5, 3), QByteArray(3, '\0'));
    EXPECT_EQ(KavioScriptFInfoCodeReader::ExchangeIntToStr(7, 0), QByteArray());
    // A width beyond reason gives an empty result, as zero does, so no huge array is asked for.
    EXPECT_EQ(KavioScriptFInfoCodeReader::ExchangeIntToStr(7, int64_t(1) << 40), QByteArray());
}
