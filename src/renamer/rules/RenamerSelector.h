// The selectors of the rename rules: elements that change which characters
// of the operand are selected, never its text. A member reads the runs as
// they stood when it began and changes the flags only; MakeSelectionOf then
// rebuilds the runs once. With no run, every member leaves the operand as it
// is. Searches and splits ignore letter case.
//
// Without an operand a selector reports a warning (type 2) and does nothing;
// a length option that reads as less than 1 is noted (type 0) and taken as
// 0. No state between runs; run by one thread at a time.
#pragma once

#include "renamer/rules/RenamerElement.h"
#include "renamer/rules/RenamerOperand.h"

#include <QtCore/QByteArray>

namespace kavio {

class RenamerSelector : public RenamerElement {
public:
    // Clears the last error, lets the member change the flags, rebuilds the
    // runs.
    void MakeSelectionOf(RenamerOperand* operand);

protected:
    // The member's change of the flags; the base changes nothing.
    virtual void Request(RenamerOperand& operand, const QByteArray& option);
};

// "の後": everything after the end of the last run.
class RenamerSelector_After final : public RenamerSelector {
protected:
    void Request(RenamerOperand& operand, const QByteArray& option) override;
};

// "の前": everything before the start of the first run.
class RenamerSelector_Brfore final : public RenamerSelector {
protected:
    void Request(RenamerOperand& operand, const QByteArray& option) override;
};

// "の最初の要素", "の最後の要素": the first (last) run alone, when there are two
// or more.
class RenamerSelector_First final : public RenamerSelector {
protected:
    void Request(RenamerOperand& operand, const QByteArray& option) override;
};
class RenamerSelector_Last final : public RenamerSelector {
protected:
    void Request(RenamerOperand& operand, const QByteArray& option) override;
};

// "の左", "の右": the first (last) n characters of every run, n read from the
// start of the option with the spaces removed ("3文字", " 3 文字").
class RenamerSelector_Left final : public RenamerSelector {
protected:
    void Request(RenamerOperand& operand, const QByteArray& option) override;
};
class RenamerSelector_Right final : public RenamerSelector {
protected:
    void Request(RenamerOperand& operand, const QByteArray& option) override;
};

// "の指定文字列": inside every run, only the occurrences of the option.
class RenamerSelector_Match final : public RenamerSelector {
protected:
    void Request(RenamerOperand& operand, const QByteArray& option) override;
};

// "の指定文字列以外": inside every run, everything but the occurrences.
class RenamerSelector_UnMatch final : public RenamerSelector {
protected:
    void Request(RenamerOperand& operand, const QByteArray& option) override;
};

// "の数字部分": inside every run, only the digits 0 to 9.
class RenamerSelector_Number final : public RenamerSelector {
protected:
    void Request(RenamerOperand& operand, const QByteArray& option) override;
};

} // namespace kavio
