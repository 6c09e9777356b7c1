/*
 * Turns a file or an option into the starting text of a rule. GetSourceOf clears the error, passes
 * the element's own option to Request and wraps the answer in an operand that also keeps the file.
 * Names come from the item, sizes and dates from the facts passed in, and both dates share
 * DateText. A bad unit or date pattern falls back to a default after a note, so a text still comes
 * out. RenamerSource_Number counts up with each call, so its calls have to follow the order of the
 * files.
 */
#include "renamer/rules/RenamerSource.h"

#include "renamer/rules/RuleText.h"

#include <QtCore/QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kavio {

namespace {

const QByteArray kDefaultDatePattern = QByteArrayLiteral("yy年mm月dd日");

// The date by the pattern: its fields replaced, in this order, wherever they
// stand (letter case ignored).
QByteArray WriteDate(const QDate& date, const QByteArray& pattern) {
    const QByteArray year = QByteArray::number(date.year());
    const QByteArray month = QByteArray::number(date.month());
    const QByteArray day = QByteArray::number(date.day());
    QByteArray text = pattern;
    // Long fields go before the short ones they contain: with "yy" first, "yyyy" would give "2424"
    // for 2024. The values are digits, so a later field can't match inside an earlier one. 5 March
    // 2024 with "yyyy-m-dd" gives "2024-3-05".
    text = RuleText::ReplaceAll(text, "yyyy", year);
    text = RuleText::ReplaceAll(text, "yy", year.right(2));
    text = RuleText::ReplaceAll(text, "mm", month.rightJustified(2, '0'));
    text = RuleText::ReplaceAll(text, "m", month);
    text = RuleText::ReplaceAll(text, "dd", day.rightJustified(2, '0'));
    text = RuleText::ReplaceAll(text, "d", day);
    return text;
}

// The date source's text; reports a pattern without any field.
template <class Report>
QByteArray DateText(const QDateTime& when, const QByteArray& option, Report report) {
    if (!when.isValid()) return {};
    // Converted before the date is taken, since near midnight the day can differ between time
    // zones.
    const QDate date = when.toLocalTime().date();
    QByteArray text = WriteDate(date, option.isEmpty() ? kDefaultDatePattern : option);
    // Each field turns letters into digits, so an unchanged text shows that the option held no
    // field. An empty option doesn't match, because the text then comes from the default pattern.
    if (RuleText::Equal(text, option)) {
        report(1, QStringLiteral("オプションの指定が不適切です（yyyy,yy,mm,m,dd,dが一つもありません）。"
                                 "オプションの指定を無視します。"));
        text = WriteDate(date, kDefaultDatePattern);
    }
    return text;
}

} // namespace

RenamerOperandPtr RenamerSource::GetSourceOf(const FolderItem& file, const FileStat& facts) {
    ClearErr();
    return std::make_unique<RenamerOperand>(Request(file, facts, Options), file);
}

QByteArray RenamerSource::Request(const FolderItem&, const FileStat&, const QByteArray&) {
    return {};
}

QByteArray RenamerSource_Name::Request(const FolderItem& file, const FileStat&, const QByteArray&) {
    return file.NameBytes();
}

QByteArray RenamerSource_DispName::Request(const FolderItem& file, const FileStat&, const QByteArray&) {
    return file.DisplayName().toUtf8();
}

QString RenamerSource_Extension::Description() {
    return {};
}

QByteArray RenamerSource_Extension::Request(const FolderItem& file, const FileStat&, const QByteArray&) {
    const QByteArray name = file.NameBytes();
    // "a.tar.gz" gives "gz", ".profile" gives "profile", and a name ending in a dot gives the
    // empty text.
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QByteArray() : name.mid(dot + 1);
}

QByteArray RenamerSource_FileSize::Request(const FolderItem& file, const FileStat& facts, const QByteArray& option) {
    static const char* const kUnits[] = {"Byte", "KB", "MB", "GB", "TB"};
    constexpr int kLastUnit = 4;
    int unit = -1; // automatic
    if (!option.isEmpty()) {
        const QByteArray compared = RuleText::ReplaceAll(RuleText::WithoutSpaces(option), "単位", {});
        for (int k = 0; k <= kLastUnit && unit < 0; ++k)
            if (RuleText::Equal(compared, kUnits[k])) unit = k;
        // With no match unit stays -1, so the size is written in the automatic unit.
        if (unit < 0)
            ReportError(1, QStringLiteral("オプション「") + QString::fromUtf8(compared) +
                               QStringLiteral("」は有効な単位ではありません。オプションの指定を無視します。"));
    }
    // Comes after the option check, so a bad unit is noted even for the nil item.
    if (file.IsNull()) return {};
    double value = double(uint64_t(facts.length));
    // unit ends as both the number of divisions and the index of the unit's name. It is chosen
    // before rounding: 1536 bytes give "2KB", and 1048575 give "1024KB" rather than "1MB".
    if (unit < 0) {
        // Sizes of 1024 TB and more stay in TB.
        for (unit = 0; value >= 1024 && unit < kLastUnit; ++unit) value /= 1024;
    } else {
        // A small file in a large unit can round to 0: 500 bytes in MB give "0MB".
        for (int k = 0; k < unit; ++k) value /= 1024;
    }
    // Halves away from zero; every digit written, however large.
    return QByteArray::number(std::round(value), 'f', 0) + kUnits[unit];
}

QByteArray RenamerSource_CrDate::Request(const FolderItem& file, const FileStat& facts, const QByteArray& option) {
    if (file.IsNull()) return {};
    return DateText(facts.Created(), option, [this](int64_t type, const QString& m) { ReportError(type, m); });
}

QByteArray RenamerSource_ModDate::Request(const FolderItem& file, const FileStat& facts, const QByteArray& option) {
    if (file.IsNull()) return {};
    return DateText(facts.Modified(), option, [this](int64_t type, const QString& m) { ReportError(type, m); });
}

QByteArray RenamerSource_Text::Request(const FolderItem&, const FileStat&, const QByteArray& option) {
    return option;
}

void RenamerSource_Number::Reset() {
    // A negative start becomes 0, since a Num below 0 means that the count hasn't started.
    Num = std::max<int64_t>(0, RuleText::LeadingInteger(Options));
}

QByteArray RenamerSource_Number::Request(const FolderItem&, const FileStat&, const QByteArray& option) {
    constexpr int64_t kMaxWidth = 12;
    // A changed option alters the width below, but a count already under way goes on until Reset
    // is called.
    if (Num < 0) Reset();
    // width_ is tested too because widthOption_ begins empty and would match an empty option
    // before any width was worked out.
    if (width_ < 0 || option != widthOption_) {
        widthOption_ = option;
        width_ = std::min(kMaxWidth, RuleText::Length(RuleText::ReplaceAll(option, "から", {})));
    }
    // "001から" gives width 3, so 7 becomes "007", while 1000 stays "1000" because padding doesn't
    // cut.
    const int64_t width = width_;
    // Whole numbers written exactly: at least `width` digits, zeros in front.
    const QByteArray text = QByteArray::number(qlonglong(Num)).rightJustified(width, '0');
    // The count stays at the largest value instead of overflowing, and repeats it from then on.
    if (Num < std::numeric_limits<int64_t>::max()) ++Num;
    return text;
}

} // namespace kavio
