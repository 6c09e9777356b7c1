// KavioScriptFInfoCodeReader: the compiler of the file-information template
// language. A template is literal text in corner brackets (「種類：」),
// copied unchanged, and items between square brackets ([サイズ], [改行]):
// keywords that stand for a property of the file, or modify the item before
// them ([サイズ]を詳しく, [ファイル名]の左3). The compiler turns a template into
// the coded text that KavioScriptFInfo runs:
//
//   "KSCR0100TEXTFINF", the length of the rest less 8 and the length C of the
//   code part as four decimal digits each, the code part (four-byte ASCII
//   words: "@NNN" for literal slot NNN, or NAME, SIZE, C013, LEFT, ...), then
//   one record per literal slot: four digits giving the record's length
//   (with the digits), the slot's text in Shift_JIS.
//
// Literals are found by characters, so a double-byte character whose second
// byte looks like a bracket never opens one. A template that cannot be
// compiled gives a message for its user (GetErrorString) and no coded text:
// a word that is no keyword (a space or line break outside a literal too,
// and text glued after a literal), a 「 without its 」, more than 1000
// literal slots, or a part too long for its four-digit length. Compiling
// never raises.
//
// Compiles once, in the constructor; the object does not change afterwards.
// Any thread, one caller per object. Log lines go under "KScrFInfoCR".
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <optional>

namespace kavio {

class KavioScriptFInfoCodeReader {
public:
    explicit KavioScriptFInfoCodeReader(const QString& source);

    // The code of one item word: a word that begins with "@" unchanged; an
    // exact keyword's four letters; COMP or SIMP for を詳しく and を簡単に; for
    // の左, の右 and 連番 the reference to a new slot holding the argument
    // followed by LEFT, RIGH or INDX. Empty for anything else.
    QString ExchangeKey(const QString& word);
    // `count` bytes holding the low-order bytes of `value`, most significant
    // first; zeros for a value below 1; empty for a count below 1 or one too
    // large to hold (logged).
    static QByteArray ExchangeIntToStr(int64_t value, int64_t count);

    // The coded text; empty after a failed compilation.
    QByteArray GetInterpretedSourceAsText() const;
    // The message of a failed compilation; empty after a successful one.
    QString GetErrorString() const;
    // The template as given.
    QString GetOriginalScr() const { return OrgScr_; }

    // The literal slots in Shift_JIS, in slot order (tests).
    const QList<QByteArray>& Slots() const { return ArrCom_; }

    // Compiling limits of the coded text's fields.
    static constexpr int kMaxSlots = 1000;
    static constexpr int kMaxFieldValue = 9999;

private:
    void Compile();
    bool AddSlot(const QByteArray& text);
    void Fail(const QString& message);
    QString ShownWord(const QString& word) const;

    bool PrHasErr_ = false;
    QString PrErrMsg_;
    std::optional<QByteArray> MBKscr_;
    QList<QByteArray> ArrCom_;
    QString OrgScr_;
    // The literals as written, for messages that show a word holding one.
    QList<QString> literalTexts_;
};

} // namespace kavio
