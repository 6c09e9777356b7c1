/*
 * Translates the text of a file-information template into the coded form that KavioScriptFInfo
 * runs. The constructor calls Compile at once, which first lifts the quoted literals out into
 * slots, then cuts the rest into words and has ExchangeKey turn each into four-byte codes, and
 * last joins header, lengths, code and slot table. Literals and keyword arguments share the slot
 * list ArrCom_, whose order gives the numbers in the references. The first failure is kept by Fail
 * and stops the work; the results are read through GetInterpretedSourceAsText and GetErrorString.
 */
#include "fileinfo/KavioScriptFInfoCodeReader.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/util/ShiftJis.h"

#include <QtCore/QRegularExpression>
#include <exception>
#include <limits>

namespace kavio {

namespace {

const QString kCodeReaderSender = QStringLiteral("KScrFInfoCR");
// Compile turns each kind of bracket and the dot into this one character, so that a single split
// cuts the words.
const QChar kCodeReaderSeparator(0x1F);

struct CodeReaderKeyword {
    const char* word;
    const char* code;
};
// Compared with the whole word, and several words may share one code. Each code is four bytes, the
// step in which the interpreter reads.
const CodeReaderKeyword kCodeReaderExactKeywords[] = {
    {"ファイル名", "NAME"},   {"元のファイル名", "NAME"}, {"製作日", "CRDA"},    {"作成日", "CRDA"},
    {"修正日", "MDDA"},       {"ファイルの種類", "KIND"}, {"タイプ", "TYPE"},    {"クリエーター", "CRAT"},
    {"ラベル", "LABE"},       {"サイズ", "SIZE"},         {"画像サイズ", "PSIZ"}, {"コメント", "COMM"},
    {"元のコメント", "COMM"}, {"改行", "C013"},
};

QString CodeReaderSlotRef(qsizetype index) {
    return QLatin1Char('@') + QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0'));
}

// Four is a minimum width: 21 gives "0021", but a five-digit value would keep five digits and
// shift what follows it. The values are therefore held against kMaxFieldValue before they get
// here.
QString CodeReaderDigits4(qsizetype value) { return QStringLiteral("%1").arg(value, 4, 10, QLatin1Char('0')); }

// The number at the start of the text as decimal digits ("0" when there is
// none), leading zeros dropped, too large a number kept at the 64-bit limit.
QString CodeReaderLeadingNumber(const QString& text) {
    // Unlike the interpreter's own number reader this takes no sign: "3文字" gives "3", "003" gives
    // "3", and "-3" gives "0".
    int64_t value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        const int digit = c.unicode() - '0';
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) {
            value = std::numeric_limits<int64_t>::max();
            break;
        }
        value = value * 10 + digit;
    }
    return QString::number(value);
}

// One or more references ("@" and three ASCII digits each): literals
// written one after the other form one word of whole references.
bool CodeReaderIsSlotRefs(const QString& word) {
    static const QRegularExpression refs(QStringLiteral("^(@[0-9]{3})+$"));
    return refs.match(word).hasMatch();
}

} // namespace

KavioScriptFInfoCodeReader::KavioScriptFInfoCodeReader(const QString& source) : OrgScr_(source) {
    try {
        Compile();
    } catch (const std::exception&) {
        // Without a coded text GetInterpretedSourceAsText gives the empty text. An exception sets
        // no message of its own, so GetErrorString speaks only of failures that went through Fail.
        MBKscr_.reset();
        ErrMng::LogError(kCodeReaderSender, QStringLiteral("KavioScriptFInfoCodeReader"));
    }
}

void KavioScriptFInfoCodeReader::Fail(const QString& message) {
    if (PrHasErr_) return; // the first failure is the one reported
    PrHasErr_ = true;
    PrErrMsg_ = message;
}

bool KavioScriptFInfoCodeReader::AddSlot(const QByteArray& text) {
    if (ArrCom_.size() >= kMaxSlots) {
        Fail(QStringLiteral("文字列と項目の引数が多すぎます。合わせて%1個までです。").arg(kMaxSlots));
        return false;
    }
    // Measured in Shift_JIS bytes, not characters, plus the four digits of the record's own
    // length.
    if (text.size() + 4 > kMaxFieldValue) {
        Fail(QStringLiteral("文字列または項目の引数が長すぎます。1つ%1バイトまでです。").arg(kMaxFieldValue - 4));
        return false;
    }
    ArrCom_.append(text);
    return true;
}

QString KavioScriptFInfoCodeReader::ShownWord(const QString& word) const {
    // A literal glued to other text shows as written, not as its reference.
    static const QRegularExpression ref(QStringLiteral("@([0-9]{3})"));
    QString shown;
    qsizetype from = 0;
    for (auto it = ref.globalMatch(word); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int index = m.captured(1).toInt();
        // Literals take the first slots, before any keyword argument, so a slot number below this
        // size is also the literal's index here. A reference beyond it was typed by the user and
        // is shown unchanged.
        if (index >= literalTexts_.size()) continue;
        shown += word.mid(from, m.capturedStart() - from) + QStringLiteral("「") + literalTexts_[index] +
                 QStringLiteral("」");
        from = m.capturedEnd();
    }
    return shown + word.mid(from);
}

void KavioScriptFInfoCodeReader::Compile() {
    LogMng::AddToLog(kCodeReaderSender, QStringLiteral("ソースの解釈を開始します"));

    // Literals, found by characters: each becomes a slot and its reference.
    const QString open = QStringLiteral("「"), close = QStringLiteral("」");
    QString items;
    qsizetype at = 0;
    while (true) {
        // Literals go first so that the word cutting below cannot touch them: in 「v1.0」 the dot
        // stays a dot. The first closing mark ends a literal; they do not nest.
        const qsizetype start = OrgScr_.indexOf(open, at);
        if (start < 0) break;
        // The reference is made before AddSlot appends, when the list's size is the number the new
        // slot will get.
        items += OrgScr_.mid(at, start - at) + CodeReaderSlotRef(ArrCom_.size());
        const qsizetype end = OrgScr_.indexOf(close, start + open.size());
        if (end < 0) {
            Fail(QStringLiteral("「 に対応する 」がありません：") + OrgScr_.mid(start, 20));
            return;
        }
        const QString literal = OrgScr_.mid(start + open.size(), end - start - open.size());
        if (!AddSlot(ShiftJis::FromUnicode(literal))) return;
        literalTexts_.append(literal);
        at = end + close.size();
    }
    items += OrgScr_.mid(at);

    // Words: cut at the separators, full-width digits read as ASCII ones.
    for (QChar& c : items) {
        const char16_t u = c.unicode();
        if (u == '[' || u == ']' || u == '.' || u == u'［' || u == u'］') c = kCodeReaderSeparator;
        else if (u >= u'０' && u <= u'９') c = QChar(char16_t('0' + (u - u'０')));
    }
    QString code;
    // Neighbouring brackets, as in "][", leave empty parts between them, which are skipped.
    for (const QString& word : items.split(kCodeReaderSeparator, Qt::SkipEmptyParts)) {
        QString translated;
        if (word.startsWith(QLatin1Char('@'))) {
            // Only whole references; text glued after a literal is no word.
            if (CodeReaderIsSlotRefs(word)) translated = word;
        } else {
            translated = ExchangeKey(word);
        }
        // ExchangeKey also returns nothing when a slot could not be added; that failure has its
        // own message and is no unknown keyword.
        if (PrHasErr_) return;
        if (translated.isEmpty()) {
            Fail(QStringLiteral("項目 ") + ShownWord(word) +
                 QStringLiteral(" は有効なキーワードではありません。文字列として扱うためにはこれを「」で囲って下さい。"));
            return;
        }
        code += translated;
    }

    QByteArray table;
    // Built only after all words are translated, because ExchangeKey adds slots for its arguments.
    for (const QByteArray& slot : ArrCom_) table += CodeReaderDigits4(slot.size() + 4).toLatin1() + slot;
    const QByteArray codePart = code.toLatin1();
    // The 8 stands for the two length fields. For 「A」[ファイル名] the code is "@000NAME" and the table
    // "0005A", so this is 8 + 8 + 5 = 21, written as "0021" and followed by "0008".
    const qsizetype rest = 8 + codePart.size() + table.size();
    if (codePart.size() > kMaxFieldValue || rest > kMaxFieldValue) {
        Fail(QStringLiteral("テンプレートが長すぎます。変換後の長さは%1バイトまでです。").arg(kMaxFieldValue + 16));
        return;
    }
    // The only place that sets the coded text, so each early return above leaves it empty.
    MBKscr_ = QByteArray("KSCR0100TEXTFINF") + CodeReaderDigits4(rest).toLatin1() +
              CodeReaderDigits4(codePart.size()).toLatin1() + codePart + table;
    LogMng::AddToLog(kCodeReaderSender, QStringLiteral("解釈を終了しました。エラーコード：") + PrErrMsg_);
}

QString KavioScriptFInfoCodeReader::ExchangeKey(const QString& word) {
    try {
        if (word.startsWith(QLatin1Char('@'))) return word;
        for (const CodeReaderKeyword& keyword : kCodeReaderExactKeywords) {
            if (word == QString::fromUtf8(keyword.word)) return QString::fromLatin1(keyword.code);
        }
        struct Prefix {
            const char* word;
            const char* code;
        };
        static const Prefix prefixes[] = {
            {"の左", "LEFT"}, {"の右", "RIGH"}, {"を詳しく", "COMP"}, {"を簡単に", "SIMP"}, {"連番", "INDX"},
        };
        for (const Prefix& prefix : prefixes) {
            const QString head = QString::fromUtf8(prefix.word);
            if (!word.startsWith(head)) continue;
            const QString code = QString::fromLatin1(prefix.code);
            // These two take no argument: what follows the prefix is ignored and no slot is used.
            // They act on the item before them, so [サイズ][を詳しく] becomes "SIZECOMP".
            if (code == QLatin1String("COMP") || code == QLatin1String("SIMP")) return code;
            QString argument = word.mid(head.size());
            // Drops the last two characters, whatever they are: 連番001から leaves "001". The leading
            // zeros are kept because the interpreter takes the number's width from them, while the
            // cutting commands need only the value.
            if (code == QLatin1String("INDX")) argument.chop(2);
            else argument = CodeReaderLeadingNumber(argument);
            const qsizetype slot = ArrCom_.size();
            if (!AddSlot(ShiftJis::FromUnicode(argument))) return QString();
            // The argument's reference stands before the command, so that it is on the stack when
            // the command pops it: の左3 with slot 0 gives "@000LEFT".
            return CodeReaderSlotRef(slot) + code;
        }
        return QString();
    } catch (const std::exception&) {
        ErrMng::LogError(kCodeReaderSender, QStringLiteral("ExchangeKey"));
        return QString();
    }
}

// Writes the value as count bytes, highest byte first: 258 in 4 bytes gives 00 00 01 02. With too
// few bytes the high ones are lost, so 258 in 1 byte gives 02. A value below 1 gives zero bytes, a
// count below 1 or above 65536 the empty array.
QByteArray KavioScriptFInfoCodeReader::ExchangeIntToStr(int64_t value, int64_t count) {
    constexpr int64_t kCodeReaderMaxIntBytes = 1 << 16;
    if (count < 1) return QByteArray();
    if (count > kCodeReaderMaxIntBytes) {
        ErrMng::LogError(kCodeReaderSender, QStringLiteral("ExchnageIntToStr"));
        return QByteArray();
    }
    QByteArray out(qsizetype(count), '\0');
    if (value < 1) return out;
    uint64_t rest = uint64_t(value);
    for (qsizetype i = out.size() - 1; i >= 0 && rest != 0; --i, rest >>= 8) out[i] = char(rest & 0xFF);
    return out;
}

QByteArray KavioScriptFInfoCodeReader::GetInterpretedSourceAsText() const {
    // A failure reported through Fail is an ordinary answer and is not logged; a missing text
    // without one is.
    if (PrHasErr_) return QByteArray();
    if (!MBKscr_) {
        ErrMng::LogError(kCodeReaderSender, QStringLiteral("GetInterPretedSourceAsText"));
        return QByteArray();
    }
    return *MBKscr_;
}

QString KavioScriptFInfoCodeReader::GetErrorString() const { return PrHasErr_ ? PrErrMsg_ : QString(); }

} // namespace kavio
