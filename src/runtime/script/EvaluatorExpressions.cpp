/*
 * Computes the value of expression nodes by recursion, with one reader for each type an expression
 * can be used as. A reader looks up the checker's facts by node id, then handles literals and
 * operators itself or through a helper, reads plain variables straight from their slot, and leaves
 * other names and calls to Fetch. Operators evaluate the left operand before the right, which
 * scripts can observe when operands call procedures. The readers trust the checker for the type:
 * asking for the wrong one reads the wrong member of a literal or Value.
 */
#include "runtime/script/Evaluator.h"

#include "runtime/script/ScriptNumbers.h"
#include "runtime/script/ScriptText.h"

#include <cmath>

namespace kavio::script {

// The common end for a node whose facts and kind do not fit together. It throws an ordinary
// RuntimeException, so the run ends like any failed script, and callers need no return value after
// it.
void Evaluator::Inconsistent(const Node& node) {
    throw RuntimeException(QStringLiteral("The script engine met a node it cannot run (node %1)").arg(node.id));
}

// Each reader gives the value of an expression as the type it is used as:
// its own, or the one the checker converts it to.

int64_t Evaluator::Int(const Expr& e) {
    const NodeFacts& f = checked_.nodes[size_t(e.id)];
    // A conversion to Integer means the node itself is a Double, so it has to be read with RawDbl:
    // for a literal that is its real member, where RawInt would take integer.
    if (f.convert == TypeKind::Integer) return ToInteger(RawDbl(e, f));
    return RawInt(e, f);
}

double Evaluator::Dbl(const Expr& e) {
    const NodeFacts& f = checked_.nodes[size_t(e.id)];
    if (f.convert == TypeKind::Double) return double(RawInt(e, f));
    return RawDbl(e, f);
}

int64_t Evaluator::RawInt(const Expr& e, const NodeFacts& f) {
    switch (e.kind) {
    case ExprKind::Literal: return e.As<LiteralExpr>().integer;
    // Goes through Int, not RawInt, so that a conversion noted on the operand itself is applied.
    case ExprKind::Unary: return WrapNegate(Int(*e.As<UnaryExpr>().operand));
    case ExprKind::Binary: return IntBinary(e.As<BinaryExpr>());
    case ExprKind::Name:
        // Spares the copy of a Value that Fetch would make. Array elements are not variables in
        // this sense and take the longer way.
        if (IsVariable(f.binding)) return SlotOf(f.binding).Integer();
        return Fetch(e, f).Integer();
    case ExprKind::Call: return Fetch(e, f).Integer();
    }
    Inconsistent(e);
}

double Evaluator::RawDbl(const Expr& e, const NodeFacts& f) {
    switch (e.kind) {
    case ExprKind::Literal: return e.As<LiteralExpr>().real;
    case ExprKind::Unary: return -Dbl(*e.As<UnaryExpr>().operand);
    case ExprKind::Binary: return DblBinary(e.As<BinaryExpr>());
    case ExprKind::Name:
        if (IsVariable(f.binding)) return SlotOf(f.binding).Double();
        return Fetch(e, f).Double();
    case ExprKind::Call: return Fetch(e, f).Double();
    }
    Inconsistent(e);
}

bool Evaluator::Bool(const Expr& e) {
    const NodeFacts& f = checked_.nodes[size_t(e.id)];
    switch (e.kind) {
    case ExprKind::Literal: return e.As<LiteralExpr>().boolean;
    case ExprKind::Unary: return !Bool(*e.As<UnaryExpr>().operand);
    case ExprKind::Binary: {
        const auto& b = e.As<BinaryExpr>();
        switch (b.op) {
        case BinaryOp::And: return Bool(*b.left) && Bool(*b.right); // the right only when needed
        case BinaryOp::Or: return Bool(*b.left) || Bool(*b.right);
        case BinaryOp::Xor: {
            // Read in a statement of its own, because C++ does not fix the order in which the
            // operands of != are evaluated.
            const bool left = Bool(*b.left);
            return left != Bool(*b.right);
        }
        default: return Compare(b, f);
        }
    }
    case ExprKind::Name:
        if (IsVariable(f.binding)) return SlotOf(f.binding).Boolean();
        return Fetch(e, f).Boolean();
    case ExprKind::Call: return Fetch(e, f).Boolean();
    }
    Inconsistent(e);
}

QByteArray Evaluator::Text(const Expr& e) {
    const NodeFacts& f = checked_.nodes[size_t(e.id)];
    switch (e.kind) {
    case ExprKind::Literal: return e.As<LiteralExpr>().bytes;
    case ExprKind::Binary: return Join(e.As<BinaryExpr>());
    case ExprKind::Name:
        if (IsVariable(f.binding)) return SlotOf(f.binding).String();
        return Fetch(e, f).String();
    case ExprKind::Call: return Fetch(e, f).String();
    case ExprKind::Unary: break;
    }
    Inconsistent(e);
}

Value Evaluator::Val(const Expr& e) {
    const NodeFacts& f = checked_.nodes[size_t(e.id)];
    // Tested first, as the switch below looks only at the kind and would read a whole array as a
    // single value.
    if (f.type.array) return Fetch(e, f);
    // The converted type decides when there is one. An Integer node 3 converted to Double goes to
    // Dbl, which reads the integer and widens it to 3.0.
    switch (f.convert != TypeKind::None ? f.convert : f.type.kind) {
    case TypeKind::Integer: return Value::OfInteger(Int(e));
    case TypeKind::Double: return Value::OfDouble(Dbl(e));
    case TypeKind::Boolean: return Value::OfBoolean(Bool(e));
    case TypeKind::String: return Value::OfString(Text(e));
    case TypeKind::Nil: return Value::OfObject(nullptr);
    case TypeKind::Color: case TypeKind::Object: return Fetch(e, f);
    case TypeKind::None: case TypeKind::Error: break;
    }
    Inconsistent(e);
}

int64_t Evaluator::IntBinary(const BinaryExpr& e) {
    // Both operands are read before the operator is looked at, so their calls take effect even if
    // the operation then fails.
    const int64_t l = Int(*e.left);
    const int64_t r = Int(*e.right);
    switch (e.op) {
    case BinaryOp::Add: return WrapAdd(l, r);
    case BinaryOp::Subtract: return WrapSubtract(l, r);
    case BinaryOp::Multiply: return WrapMultiply(l, r);
    case BinaryOp::IntDivide: return IntegerDivide(l, r);
    case BinaryOp::Mod: return IntegerModulo(l, r);
    default: Inconsistent(e);
    }
}

double Evaluator::DblBinary(const BinaryExpr& e) {
    const double l = Dbl(*e.left);
    const double r = Dbl(*e.right);
    switch (e.op) {
    case BinaryOp::Add: return l + r;
    case BinaryOp::Subtract: return l - r;
    case BinaryOp::Multiply: return l * r;
    case BinaryOp::Divide: return l / r; // IEEE: x / 0 is infinite, 0 / 0 NaN
    default: Inconsistent(e);
    }
}

QByteArray Evaluator::Join(const BinaryExpr& e) {
    if (e.op != BinaryOp::Add && e.op != BinaryOp::Concat) Inconsistent(e);
    QByteArray left = Text(*e.left);
    const QByteArray right = Text(*e.right);
    // Checked on the sum before appending, so a text over the limit is never built. The sum is
    // made in 64 bits.
    CheckTextSize(int64_t(left.size()) + right.size(), limits_);
    // If left still shares its bytes with a variable, append detaches it first and the variable
    // keeps its text.
    left.append(right);
    Charge(TextBytes(left));
    return left;
}

// Numbers by value (a NaN equals nothing), texts ignoring case, Booleans,
// colours and objects (by identity) for equality.
bool Evaluator::Compare(const BinaryExpr& e, const NodeFacts& f) {
    int order = 0;
    switch (f.operands) {
    case TypeKind::Integer: {
        const int64_t l = Int(*e.left);
        const int64_t r = Int(*e.right);
        // Gives -1, 0 or 1 without subtracting the values, which could overflow. For 2 and 5 it is
        // 0 - 1 = -1, so Less holds.
        order = (l > r) - (l < r);
        break;
    }
    case TypeKind::Double: {
        const double l = Dbl(*e.left);
        const double r = Dbl(*e.right);
        // Decided here because both comparisons with a NaN are false, which would give order 0 and
        // make it equal to everything.
        if (std::isnan(l) || std::isnan(r)) return e.op == BinaryOp::NotEqual;
        order = (l > r) - (l < r);
        break;
    }
    case TypeKind::String: {
        const QByteArray l = Text(*e.left);
        order = CompareText(l, Text(*e.right));
        break;
    }
    case TypeKind::Boolean: {
        const bool l = Bool(*e.left);
        // False counts as 0 and True as 1, so False against True gives -1.
        order = int(l) - int(Bool(*e.right));
        break;
    }
    case TypeKind::Color: {
        const uint32_t l = Val(*e.left).Color().argb;
        // 1 means only that the two differ; it says nothing about which is greater. The same holds
        // for objects below.
        order = l == Val(*e.right).Color().argb ? 0 : 1;
        break;
    }
    case TypeKind::Object: {
        const ObjectRef l = Val(*e.left).Object();
        order = l == Val(*e.right).Object() ? 0 : 1;
        break;
    }
    default: Inconsistent(e);
    }
    switch (e.op) {
    case BinaryOp::Equal: return order == 0;
    case BinaryOp::NotEqual: return order != 0;
    case BinaryOp::Less: return order < 0;
    case BinaryOp::Greater: return order > 0;
    case BinaryOp::LessEqual: return order <= 0;
    case BinaryOp::GreaterEqual: return order >= 0;
    default: Inconsistent(e);
    }
}

} // namespace kavio::script
