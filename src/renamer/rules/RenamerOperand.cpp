/*
 * Holds a text in one of two forms: plain bytes while nobody asks about characters, or decoded
 * characters with a flag for each and a snapshot of the selected runs. Expand turns the first form
 * into the second, so code that touches the mutable fields has to call it or test isWhole_ first.
 * The range operations pass through SetFlags and reach the runs only at UpdateSelection. Replacing
 * runs passes through ReplaceSelections, which rebuilds text, flags and runs in a single pass and
 * so keeps them in step.
 */
#include "renamer/rules/RenamerOperand.h"

#include <algorithm>
#include <limits>

namespace kavio {

namespace {

using RuleText::Units;

// a + b without overflow, held at the ends of the range.
int64_t SaturatedSum(int64_t a, int64_t b) {
    int64_t sum = 0;
    // Overflow needs two operands of the same sign, so the sign of b alone tells which end was
    // passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

// The text being built by a replacement: characters with their flags, cut
// off at the operand's limit.
struct TextBuilder {
    Units text;
    std::vector<uint8_t> flags;

    // Appends the characters, or as many as fit; flagOf(k) gives the k-th
    // one's flag. Answers those appended.
    template <class FlagOf>
    std::u32string_view Append(std::u32string_view chars, FlagOf flagOf) {
        // The text never exceeds the limit, so this unsigned subtraction can't wrap. With 65530
        // characters held, room is 6 and a piece of 10 is cut to 6.
        const size_t room = size_t(RenamerOperand::kMaxChars) - text.size();
        if (chars.size() > room) chars = chars.substr(0, room);
        text.append(chars);
        for (size_t k = 0; k < chars.size(); ++k) flags.push_back(flagOf(k));
        return chars;
    }
};

} // namespace

RenamerOperand::RenamerOperand(const QByteArray& text, const FolderItem& file) : file_(file) {
    SetSource(text);
}

QByteArray RenamerOperand::Source() const {
    if (isWhole_) return whole_;
    return RuleText::FromUnits(text_);
}

void RenamerOperand::SetSource(const QByteArray& text) {
    // A text of no more bytes than the limit has no more characters either.
    if (text.size() <= kMaxChars) {
        // The decoded fields may still hold the previous text here; isWhole_ marks them stale and
        // Expand overwrites them all.
        whole_ = text;
        isWhole_ = true;
        return;
    }
    // Cleared before SelectAll below, whose Expand would otherwise replace the new characters with
    // the kept bytes.
    isWhole_ = false;
    whole_.clear();
    text_ = RuleText::ToUnits(text);
    // More bytes need not mean too many characters: 90000 bytes of three-byte characters are 30000
    // characters and stay uncut.
    if (int64_t(text_.size()) > kMaxChars) text_.resize(size_t(kMaxChars));
    hasFlags_ = false;
    flags_.clear();
    runTexts_.clear();
    runOffsets_.clear();
    if (text_.empty()) return;
    hasFlags_ = true;
    flags_.assign(text_.size(), 0);
    SelectAll();
    UpdateSelection();
}

// The const getters land here too, so even reading an operand can rewrite its fields.
void RenamerOperand::Expand() const {
    if (!isWhole_) return;
    isWhole_ = false;
    text_ = RuleText::ToUnits(whole_);
    whole_.clear();
    hasFlags_ = !text_.empty();
    flags_.assign(text_.size(), 1);
    runTexts_.clear();
    runOffsets_.clear();
    if (!hasFlags_) return;
    runTexts_.push_back(text_);
    runOffsets_.push_back(0);
}

int64_t RenamerOperand::SelectionCount() const {
    Expand();
    return int64_t(runOffsets_.size());
}

const std::vector<uint8_t>& RenamerOperand::Flags() const {
    Expand();
    return flags_;
}

bool RenamerOperand::HasFlags() const {
    Expand();
    return hasFlags_;
}

int64_t RenamerOperand::Length() const {
    Expand();
    return int64_t(text_.size());
}

QByteArray RenamerOperand::Selection(int64_t run) const {
    // SelectionCount also expands the text, so the runs are filled before they are indexed.
    if (run < 0 || run >= SelectionCount()) return {};
    return RuleText::FromUnits(runTexts_[size_t(run)]);
}

int64_t RenamerOperand::SelectionOffset(int64_t run) const {
    if (run < 0 || run >= SelectionCount()) return 0;
    return runOffsets_[size_t(run)];
}

void RenamerOperand::SetFlags(int64_t start, int64_t length, uint8_t value) {
    Expand();
    if (!hasFlags_ || length <= 0) return;
    const int64_t size = int64_t(flags_.size());
    // Start -2 and length 5 in a text of 10 set positions 0 to 2. The saturated sum lets a huge
    // length mean "up to the end".
    const int64_t first = std::max<int64_t>(0, start);
    const int64_t last = std::min(SaturatedSum(start, length) - 1, size - 1);
    for (int64_t p = first; p <= last; ++p) flags_[size_t(p)] = value;
}

void RenamerOperand::SelectRange(int64_t start, int64_t length) {
    SetFlags(start, length, 1);
}

void RenamerOperand::SelectRange(int64_t run, int64_t start, int64_t length) {
    // The range is clipped to the text, not to the run, so a large length reaches into the
    // characters after it.
    SetFlags(SaturatedSum(SelectionOffset(run), start), length, 1);
}

void RenamerOperand::DisselectRange(int64_t start, int64_t length) {
    SetFlags(start, length, 0);
}

void RenamerOperand::DisselectRange(int64_t run, int64_t start, int64_t length) {
    SetFlags(SaturatedSum(SelectionOffset(run), start), length, 0);
}

void RenamerOperand::SelectAll() {
    Expand();
    SelectRange(0, int64_t(flags_.size()));
}

void RenamerOperand::SelectNone() {
    Expand();
    DisselectRange(0, int64_t(flags_.size()));
}

// Runs emptied by a replacement disappear here, since no flag stands for them, and later run
// numbers shift down.
void RenamerOperand::UpdateSelection() {
    Expand();
    if (!hasFlags_) return;
    runTexts_.clear();
    runOffsets_.clear();
    const size_t size = flags_.size();
    size_t start = 0;
    bool previous = false;
    // The extra step at p == size counts as unselected and closes a run that reaches the end.
    // Flags 1 1 0 1 give a run of 2 at 0 and a run of 1 at 3.
    for (size_t p = 0; p <= size; ++p) {
        const bool selected = p < size && flags_[p] != 0;
        if (selected && !previous) start = p;
        if (!selected && previous) {
            runTexts_.push_back(text_.substr(start, p - start));
            runOffsets_.push_back(int64_t(start));
        }
        previous = selected;
    }
}

void RenamerOperand::SetSelection(int64_t run, const QByteArray& text) {
    if (run < 0 || run >= SelectionCount()) return;
    int64_t index = 0;
    // The callback is called for the runs in order, so the counter identifies the run; the others
    // return their own text and, at the same length, keep their flags.
    ReplaceSelections([&](const QByteArray& old) { return index++ == run ? text : old; });
}

// Walks the old text once, copying the gap before each run and then its new text. With runs "ab"
// and "cd" in "ab-cd", replacing both by "x" gives "x-x" with offsets 0 and 2. The callback must
// not change this operand, since `old` is a view of text_.
void RenamerOperand::ReplaceSelections(const std::function<QByteArray(const QByteArray&)>& replace) {
    Expand();
    if (runOffsets_.empty()) return;
    const std::u32string_view old(text_);
    TextBuilder out;
    std::vector<Units> texts;
    std::vector<int64_t> offsets;
    texts.reserve(runTexts_.size());
    offsets.reserve(runOffsets_.size());
    const auto oldFlags = [this](size_t from) { return [this, from](size_t k) { return flags_[from + k]; }; };
    size_t pos = 0;
    for (size_t i = 0; i < runOffsets_.size(); ++i) {
        const size_t offset = size_t(runOffsets_[i]);
        const size_t oldLength = runTexts_[i].size();
        // Gaps carry their current flags, so changes made since the last UpdateSelection are not
        // lost.
        out.Append(old.substr(pos, offset - pos), oldFlags(pos));
        offsets.push_back(int64_t(out.text.size()));
        pos = offset + oldLength;
        // The callback isn't asked for these runs, but each still gets an entry, so run numbers
        // hold.
        if (out.text.size() >= size_t(kMaxChars)) {
            // Nothing more fits: the later runs are empty at the end.
            texts.emplace_back();
            continue;
        }
        const Units text = RuleText::ToUnits(replace(RuleText::FromUnits(runTexts_[i])));
        // A text of the same length keeps the flags where they are; a longer
        // or shorter one is selected whole.
        const std::u32string_view kept = text.size() == oldLength
                                             ? out.Append(text, oldFlags(offset))
                                             : out.Append(text, [](size_t) { return uint8_t(1); });
        texts.emplace_back(kept);
    }
    out.Append(old.substr(pos), oldFlags(pos));
    text_ = std::move(out.text);
    flags_ = std::move(out.flags);
    runTexts_ = std::move(texts);
    runOffsets_ = std::move(offsets);
}

bool RenamerOperand::IsWhollySelected() const {
    if (isWhole_) return true;
    // A text emptied by a replacement still has its empty run, which setting the text would
    // remove, so it doesn't count as whole.
    if (text_.empty()) return runOffsets_.empty();
    if (runOffsets_.size() != 1 || runOffsets_[0] != 0 || runTexts_[0].size() != text_.size()) return false;
    // The runs may lag behind the flags, so a single full run doesn't prove that every flag is
    // still set.
    return std::all_of(flags_.begin(), flags_.end(), [](uint8_t f) { return f != 0; });
}

QByteArray RenamerOperand::ToString() const {
    if (isWhole_) return whole_;
    Units joined;
    for (const Units& text : runTexts_) joined.append(text);
    return RuleText::FromUnits(joined);
}

} // namespace kavio
