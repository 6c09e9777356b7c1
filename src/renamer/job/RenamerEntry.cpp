/*
 * Computes one entry's new name and gathers its findings in a list that each Update starts afresh;
 * the largest type in that list decides whether the entry is blocked.
 */
#include "renamer/job/RenamerEntry.h"

#include "renamer/rules/RenamerStatement.h"

#include <algorithm>

namespace kavio {

namespace {

RenamerErrorRef Note(int64_t type, const QString& text) {
    return std::make_shared<const RenamerError>(type, 0, text);
}

} // namespace

void RenamerEntry::Update(RenamerStatement* statement, const FileStat& facts) {
    errs_.clear();
    nameNew_.clear();
    if (!statement) {
        ReportError(Note(3, QStringLiteral("スクリプトがありません")));
        return;
    }
    // A nil item ends with an empty name but no error, so IsBlocked stays false.
    if (file_.IsNull()) return;
    // Elements may report through `this` during the run, so the errors must be cleared beforehand,
    // not after.
    nameNew_ = statement->Execute(file_, facts, this);
    if (nameNew_.isEmpty()) ReportError(Note(3, QStringLiteral("適用した結果が空文字です")));
}

void RenamerEntry::ReportError(const RenamerErrorRef& error) {
    if (error) errs_.push_back(error);
}

RenamerErrorRef RenamerEntry::GetError(int64_t index) const {
    if (index < 0 || index >= CountError()) return nullptr;
    return errs_[size_t(index)];
}

int64_t RenamerEntry::WorstType() const {
    int64_t worst = 0;
    for (const RenamerErrorRef& e : errs_) worst = std::max(worst, e->Type());
    return worst;
}

void RenamerEntry::SetNameNew(const QByteArray& name, const QString& note) {
    // An unchanged name adds no note; a changed one adds type 1, which alone does not block.
    if (name == nameNew_) return;
    nameNew_ = name;
    ReportError(Note(1, note.isEmpty() ? QStringLiteral("スクリプトの生成した名前に修正が加えられています") : note));
}

} // namespace kavio
