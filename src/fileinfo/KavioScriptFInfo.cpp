/*
 * Interprets a coded template against one file and builds that file's information text. The
 * constructor checks the header and the lengths and splits the coded text into a code part and a
 * literal table; GetFInfoOf then clears the stack, sets the target file and calls RunCode. RunCode
 * loads the table into ArrStr_, works through the four-byte code words with Push and Pop, and
 * joins what is left on the stack. Operands stay unresolved until ResolveItem looks them up in
 * ArrStr_ or reads them from the file. HasError_ is never cleared, while the INDX counter lives on
 * between runs.
 */
#include "fileinfo/KavioScriptFInfo.h"

#include "core/errors/LogMng.h"
#include "core/util/Helpers.h"
#include "core/util/MacSysInfoMng.h"
#include "core/util/ShiftJis.h"
#include "export/types/FileTypeMng.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/imaging/ImageFile.h"
#include "platform/imaging/Spotlight.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <exception>
#include <limits>
#include <optional>

namespace kavio {

namespace {

const QString kScrFInfoSender = QStringLiteral("KScrFInfo");
// Sixteen bytes, the same that KavioScriptFInfoCodeReader writes; the length fields read at
// offsets 16 and 20 depend on this size.
const QByteArray kScrFInfoHeader("KSCR0100TEXTFINF");

// A fault that ends the current run.
struct ScrFInfoRunFault : std::exception {
    const char* what() const noexcept override { return "file-information run fault"; }
};

// Exactly four ASCII digits as a number; nullopt otherwise.
std::optional<int> ScrFInfoDigits4(const QByteArray& bytes, qsizetype at) {
    if (at < 0 || at + 4 > bytes.size()) return std::nullopt;
    int value = 0;
    for (qsizetype i = at; i < at + 4; ++i) {
        const char c = bytes[i];
        // Signs and spaces are refused as well: "0021" gives 21, "+021" gives nothing.
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The number at the start of a text (an optional sign, then digits), 0 when
// there is none; kept at the 64-bit limits.
int64_t ScrFInfoLeadingNumber(const QByteArray& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Tested before multiplying, since signed overflow is undefined. The limit is the positive
        // maximum, whose negation still fits.
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) {
            value = std::numeric_limits<int64_t>::max();
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

QByteArray ScrFInfoSjis(const QString& text) { return ShiftJis::FromUnicode(text); }

QByteArray ScrFInfoUnset() { return ScrFInfoSjis(MC::FInfo_Unset()); }

} // namespace

KavioScriptFInfo::KavioScriptFInfo(const QByteArray& coded) {
    LogMng::AddToLog(kScrFInfoSender, QStringLiteral("初期化を開始します：ソースの有効性を検証"));
    if (coded.size() < 24) {
        LogMng::AddToLog(kScrFInfoSender, QStringLiteral("エラー：ソースが短すぎます"));
        HasError_ = true;
        // A text of 16 to 23 bytes has failed already, but its header is still compared so that a
        // mismatch is logged too.
        if (coded.size() < kScrFInfoHeader.size()) return;
    }
    if (!coded.startsWith(kScrFInfoHeader)) {
        LogMng::AddToLog(kScrFInfoSender, QStringLiteral("エラー：ヘッダ不一致"));
        HasError_ = true;
        return;
    }
    if (HasError_) return;
    // Example: after the header, "00210008@000NAME0005A" has a total of 21 (8 for the two fields,
    // 8 of code, 5 of table) and a code length of 8. The code part is then "@000NAME" and the
    // table "0005A", and the whole text must hold at least 16 + 21 = 37 bytes.
    const std::optional<int> total = ScrFInfoDigits4(coded, 16);
    const std::optional<int> codeLength = ScrFInfoDigits4(coded, 20);
    // T counts the two length fields, the code part and the table.
    if (!total || !codeLength || *total < *codeLength + 8 || 16 + qsizetype(*total) > coded.size()) {
        HasError_ = true;
        return;
    }
    MBCode_ = coded.mid(24, *codeLength);
    MBDat_ = coded.mid(24 + *codeLength, *total - *codeLength - 8);
    LogMng::AddToLog(kScrFInfoSender, QStringLiteral("初期化完了"));
}

void KavioScriptFInfo::Push(const QByteArray& entry) {
    // StackIndex_ is the index of the top entry, so 100 means that all 101 slots are taken. The
    // current run goes on without the entry; GetFInfoOf refuses the next one.
    if (StackIndex_ >= kStackSlots - 1) {
        HasError_ = true;
        LogMng::AddToLog(kScrFInfoSender, QStringLiteral("StackOverFlow"));
        return;
    }
    Stack_[size_t(++StackIndex_)] = entry;
    EOS_ = false;
}

QByteArray KavioScriptFInfo::Pop() {
    if (StackIndex_ < 0) {
        LogMng::AddToLog(kScrFInfoSender, QStringLiteral("StackError"));
        return QByteArray();
    }
    const QByteArray entry = Stack_[size_t(StackIndex_)];
    // EOS_ turns true as the last entry is taken, which ends the joining loop in RunCode; the next
    // Push clears it.
    if (StackIndex_ == 0) EOS_ = true;
    --StackIndex_;
    return entry;
}

void KavioScriptFInfo::RefleshStack() {
    ArrStr_.clear();
    // An index of -1 is the empty stack. The member starts at 0, so this call has to come before
    // the first Push of a run.
    StackIndex_ = -1;
    EOS_ = true;
}

QByteArray KavioScriptFInfo::GetFInfoOf(const FolderItem& file) {
    LogMng::AddToLog(kScrFInfoSender, QStringLiteral("ファイル情報を作成します"));
    RefleshStack();
    if (file.IsNull()) {
        HasError_ = true;
        return QByteArray();
    }
    // Set before the code runs, because ResolveItem reads the file from this member and gives the
    // empty text while it is null.
    TargetFile_ = file;
    if (HasError_) return QByteArray();
    LogMng::AddToLog(kScrFInfoSender, QStringLiteral("ファイルの有効性を確認しました"));
    return RunCode();
}

QByteArray KavioScriptFInfo::RunCode() {
    try {
        // The literal table. A record of four bytes is an empty slot (the
        // literal 「」): loading goes on after it.
        for (qsizetype at = 0; MBDat_.size() - at >= 4;) {
            const std::optional<int> length = ScrFInfoDigits4(MBDat_, at);
            // The length counts its own four digits, so "0005A" holds the one byte "A". The
            // minimum of 4 also keeps the loop moving forward. Bytes that do not start with such a
            // length end the table without a fault.
            if (!length || *length < 4) break;
            if (at + *length > MBDat_.size()) throw ScrFInfoRunFault();
            const QByteArray text = MBDat_.mid(at + 4, *length - 4);
            LogMng::AddToLog(kScrFInfoSender, QStringLiteral("Item:") + ShiftJis::ToUnicode(text));
            ArrStr_.append(text);
            at += *length;
        }

        for (qsizetype at = 0; at < MBCode_.size(); at += 4) {
            if (at + 4 > MBCode_.size()) throw ScrFInfoRunFault();
            const QByteArray word = MBCode_.mid(at, 4);
            QByteArray result;
            if (word == "LEFT" || word == "RIGH") {
                // The count was pushed last and so comes off first. For "NAME@000LEFT" with
                // literal 0 being "3", the first Pop gives "@000", resolved to the count 3, and
                // the second gives "NAME", resolved to the file name to be cut.
                const int64_t count = ScrFInfoLeadingNumber(ResolveItem(Pop()));
                const QByteArray subject = ResolveItem(Pop());
                result = word == "LEFT" ? ShiftJis::LeftChars(subject, count) : ShiftJis::RightChars(subject, count);
            } else if (word == "COMP" || word == "SIMP") {
                // The operand must still be unresolved here, because the mode decides how the item
                // is read; a literal reference ignores the mode.
                result = ResolveItem(Pop(), word);
            } else if (word == "INDX") {
                const QByteArray start = ResolveItem(Pop());
                // An empty format means that no INDX has fixed the width yet. With the start "001"
                // the width is 3 and the runs give "001", "002" and so on; a number that outgrows
                // the width is written in full.
                if (IndexFormat_.isEmpty()) {
                    IndexFormat_ = QByteArray(start.size(), '0');
                    IndexCounter_ = ScrFInfoLeadingNumber(start);
                }
                result = QByteArray::number(IndexCounter_).rightJustified(IndexFormat_.size(), '0');
                IndexCounter_ = Math::SatAdd(IndexCounter_, 1);
            } else {
                // Any other word waits on the stack unresolved, even an unknown one, which
                // ResolveItem later turns into the empty text.
                Push(word);
                continue;
            }
            ArrStr_.append(result);
            // Results are numbered on after the table's literals: with two literals loaded, the
            // first result is "@002".
            Push('@' + QByteArray::number(ArrStr_.size() - 1).rightJustified(3, '0'));
        }
    } catch (const std::exception&) {
        // Nothing has been joined at this stage, so a fault in the table or the code gives the
        // empty text.
        return QByteArray();
    }

    QByteArray out;
    // Entries come off in reverse, hence the prepend. A fault keeps the entries above the faulty
    // one, which are the end of the text.
    try {
        while (!EOS_) out.prepend(ResolveItem(Pop()));
    } catch (const std::exception&) {
        return out;
    }
    LogMng::AddToLog(kScrFInfoSender, QStringLiteral("ファイル情報作成を完了しました"));
    return out;
}

QByteArray KavioScriptFInfo::ResolveItem(const QByteArray& code) { return ResolveItem(code, QByteArray()); }

QByteArray KavioScriptFInfo::ResolveItem(const QByteArray& code, const QByteArray& mode) {
    if (TargetFile_.IsNull()) return QByteArray();
    if (code.startsWith('@')) {
        // A reference: "@" and the literal's index in decimal digits.
        const QByteArray digits = code.mid(1);
        // Nine digits at most fit the conversion without overflow, and the digit test below
        // refuses the signs that toLongLong would accept. References past 999 have four digits and
        // pass.
        bool ok = !digits.isEmpty() && digits.size() <= 9;
        for (const char c : digits) ok = ok && c >= '0' && c <= '9';
        const qsizetype index = ok ? digits.toLongLong() : -1;
        if (index < 0 || index >= ArrStr_.size()) throw ScrFInfoRunFault();
        return ArrStr_[index];
    }
    const FolderItem& file = TargetFile_;
    if (code == "NAME") return ScrFInfoSjis(file.Name());
    if (code == "CRDA") return ResolveDate(file.CreationDate(), mode);
    if (code == "MDDA") return ResolveDate(file.ModificationDate(), mode);
    if (code == "KIND") {
        const QString kind = QStringLiteral("kMDItemKind");
        const DictionaryRef found = OSLib::GetFileMetaDataProps(file, QStringList{kind}, false);
        return found && found->HasKey(kind) ? ScrFInfoSjis(found->Value(kind).StringValue()) : QByteArray();
    }
    if (code == "TYPE") return ScrFInfoUnset();
    if (code == "CRAT" || code == "EXTE") {
        const QString extension = FileTypeMng::GetFileExtension(file.NativePath());
        if (code == "EXTE") return ScrFInfoSjis(extension);
        // Unlike EXTE, CRAT gives the "unset" wording when the extension is empty or starts with a
        // null character.
        return extension.isEmpty() || extension.startsWith(QChar(0)) ? ScrFInfoUnset() : ScrFInfoSjis(extension);
    }
    if (code == "LABE") return ScrFInfoSjis(MacSysInfoMng::MacSys_GetLabelStrAtIndex(BasicFileInfo::FInfo_GetFileLabel(file)));
    if (code == "SIZE") {
        const int64_t length = file.Length();
        if (mode.isEmpty()) return ScrFInfoSjis(TypeExchanger::TCast_MakeSizeStr(length, QStringLiteral("####.##")));
        // The exact count, as in "1234Byte"; the other two modes go through TCast_MakeSizeStr.
        if (mode == "COMP") return QByteArray::number(length) + "Byte";
        if (mode == "SIMP") return ScrFInfoSjis(TypeExchanger::TCast_MakeSizeStr(length, QStringLiteral("####")));
        return QByteArray();
    }
    if (code == "PSIZ") return ResolvePictureSize(mode);
    if (code == "COMM") return ScrFInfoSjis(BasicFileInfo::FInfo_GetFileComment(file));
    if (code == "C013") return QByteArray("\r");
    return QByteArray();
}

QByteArray KavioScriptFInfo::ResolveDate(const QDateTime& date, const QByteArray& mode) const {
    // Ends the run with what has been joined, rather than writing an invalid date into the text.
    if (!date.isValid()) throw ScrFInfoRunFault();
    const QDate day = date.toLocalTime().date();
    const QLocale locale;
    if (mode.isEmpty()) return ScrFInfoSjis(locale.toString(day, QLocale::ShortFormat));
    if (mode == "COMP") return ScrFInfoSjis(locale.toString(day, QLocale::LongFormat));
    if (mode == "SIMP") {
        // The widths are minimums, so a four-digit year stays whole: 5 March 2024 gives
        // "20240305".
        return QStringLiteral("%1%2%3")
            .arg(day.year(), 2, 10, QLatin1Char('0'))
            .arg(day.month(), 2, 10, QLatin1Char('0'))
            .arg(day.day(), 2, 10, QLatin1Char('0'))
            .toLatin1();
    }
    return QByteArray();
}

// The picture's pixel size from its image properties: "width*height";
// detailed "横<width>dot*縦<height>dot"; without a size (a folder, no
// picture) "不明", detailed "サイズ不明", simple "-" (the words in the
// user's language).
QByteArray KavioScriptFInfo::ResolvePictureSize(const QByteArray& mode) const {
    int64_t width = 0, height = 0;
    if (!TargetFile_.IsFolder()) {
        const DictionaryRef props = OSLib::GetImageSourceCopyProperties(TargetFile_, false);
        if (props) {
            width = props->Lookup(QStringLiteral("PixelWidth"), 0).IntegerValue();
            height = props->Lookup(QStringLiteral("PixelHeight"), 0).IntegerValue();
        }
    }
    // Both sides must be positive; a missing property reads as 0 and makes the whole size unknown.
    const bool known = width > 0 && height > 0;
    if (mode == "COMP") {
        return ScrFInfoSjis(known ? MC::FillMsg(MC::FInfo_SizeDetailed(), QString::number(width), QString::number(height))
                                  : MC::FInfo_SizeUnknownDetailed());
    }
    if (mode == "SIMP") return known ? QByteArray::number(width) + '*' + QByteArray::number(height) : QByteArray("-");
    return known ? QByteArray::number(width) + '*' + QByteArray::number(height) : ScrFInfoSjis(MC::FInfo_Unknown());
}

} // namespace kavio
