#include "renamer/rules/RenamerAction.h"

#include "core/util/NumberFormat.h"
#include "renamer/rules/RuleText.h"

#include <algorithm>
#include <optional>

namespace kavio {

namespace {

// The digit count of Format: the number at the start of the option.
int64_t DigitCount(const QByteArray& option) {
    return std::min(RuleText::LeadingInteger(option.trimmed()), RenamerAction_Format::kMaxDigits);
}

// A run padded to `digits` digits. A run of ASCII digits is padded as text,
// so that no digit of a long run is lost; another number goes through its
// value.
std::optional<QByteArray> Padded(QByteArray text, int64_t digits) {
    if (text.isEmpty()) return std::nullopt;
    qsizetype zeros = 0;
    while (zeros + 1 < text.size() && text[zeros] == '0') ++zeros;
    text.remove(0, zeros);
    if (RuleText::IsDigits(text)) return text.rightJustified(std::max<int64_t>(digits, 0), '0');
    if (!RuleText::IsNumber(text)) return std::nullopt;
    // The value rounded to a whole number, with its sign, then zeros in front
    // of its digits.
    QByteArray written = FormatNumber(RuleText::LeadingNumber(text), QStringLiteral("0")).toUtf8();
    const bool negative = written.startsWith('-');
    if (negative) written.remove(0, 1);
    written = written.rightJustified(std::max<int64_t>(digits, 0), '0');
    return negative ? '-' + written : written;
}

} // namespace

void RenamerAction::RunActionFor(RenamerOperand* operand) {
    ClearErr();
    if (operand) Request(*operand, Options);
}

void RenamerAction::Request(RenamerOperand&, const QByteArray&) {}

void RenamerAction_Delete::Request(RenamerOperand& op, const QByteArray&) {
    op.ReplaceSelections([](const QByteArray&) { return QByteArray(); });
}

void RenamerAction_Fix::Request(RenamerOperand& op, const QByteArray&) {
    if (op.IsWhollySelected()) return; // already the whole text as one run
    op.SetSource(op.Source());
}

void RenamerAction_Format::Request(RenamerOperand& op, const QByteArray& option) {
    const int64_t digits = DigitCount(option);
    op.ReplaceSelections([digits](const QByteArray& run) {
        return Padded(run, digits).value_or(run);
    });
}

void RenamerAction_Get::Request(RenamerOperand& op, const QByteArray&) {
    if (op.IsWhollySelected()) return; // the runs are the whole text already
    op.SetSource(op.ToString());
}

void RenamerAction_Lowercase::Request(RenamerOperand& op, const QByteArray&) {
    op.ReplaceSelections([](const QByteArray& run) { return RuleText::Lowercase(run); });
}

void RenamerAction_Uppercae::Request(RenamerOperand& op, const QByteArray&) {
    op.ReplaceSelections([](const QByteArray& run) { return RuleText::Uppercase(run); });
}

void RenamerAction_Replace::Request(RenamerOperand& op, const QByteArray& option) {
    op.ReplaceSelections([&option](const QByteArray&) { return option; });
}

} // namespace kavio
