// The actions of the rename rules: elements that change the operand's text:
// rewrite every run (delete, replace, change case, pad numbers), or make the
// selected characters, or the whole text, the operand's text anew. Actions
// that rewrite runs leave the run list as it is (a run may become empty);
// the next selector rebuilds it. They report nothing and keep no state; run
// by one thread at a time.
#pragma once

#include "renamer/rules/RenamerElement.h"
#include "renamer/rules/RenamerOperand.h"

#include <QtCore/QByteArray>

namespace kavio {

class RenamerAction : public RenamerElement {
public:
    // Clears the last error and lets the member change the operand; nothing
    // without an operand.
    void RunActionFor(RenamerOperand* operand);

protected:
    virtual void Request(RenamerOperand& operand, const QByteArray& option);
};

// "を削除": the runs' characters removed.
class RenamerAction_Delete final : public RenamerAction {
protected:
    void Request(RenamerOperand& operand, const QByteArray& option) override;
};

// "を確定する": the whole text selected again, as one run.
class RenamerAction_Fix final : public RenamerAction {
protected:
    void Request(RenamerOperand& operand, const QByteArray& option) override;
};

// "を桁揃えする": every run that is a number written with at least the
// option's count of digits ("3桁"): zeros added in front, or leading zeros
// dropped down to that count.
class RenamerAction_Format final : public RenamerAction {
public:
    // Counts above this are taken as it: no name can be that long.
    static constexpr int64_t kMaxDigits = 4096;

protected:
    void Request(RenamerOperand& operand, const QByteArray& option) override;
};

// "を取出す", and "を半角にする" which does the same: the runs' texts, joined,
// become the whole text.
class RenamerAction_Get : public RenamerAction {
protected:
    void Request(RenamerOperand& operand, const QByteArray& option) override;
};
class RenamerAction_ToSingleByte final : public RenamerAction_Get {};

// "を小文字にする", "を大文字にする": every run in lower (upper) case.
class RenamerAction_Lowercase final : public RenamerAction {
protected:
    void Request(RenamerOperand& operand, const QByteArray& option) override;
};
class RenamerAction_Uppercae final : public RenamerAction {
protected:
    void Request(RenamerOperand& operand, const QByteArray& option) override;
};

// "を置換える": every run replaced by the option.
class RenamerAction_Replace final : public RenamerAction {
protected:
    void Request(RenamerOperand& operand, const QByteArray& option) override;
};

} // namespace kavio
