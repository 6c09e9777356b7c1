/*
 * Works out the type of an expression from its leaves upwards and records it in the facts of each
 * node. Expression picks the rule by the kind of node; names and calls go to Resolve, which comes
 * back here for arguments and assigned values. An operator types its operands first, then settles
 * the one kind in which it works on them. The type Error stands for a fault already reported and
 * passes through operators without a second report.
 */
#include "runtime/script/Checker.h"

namespace kavio::script {

namespace {

bool Both(Type l, Type r, TypeKind k) {
    return l.IsScalar(k) && r.IsScalar(k);
}

// The type two numbers meet in: Double when either is one.
TypeKind Common(Type l, Type r) {
    return l.kind == TypeKind::Double || r.kind == TypeKind::Double ? TypeKind::Double : TypeKind::Integer;
}

bool IsObjectLike(Type t) {
    return !t.array && (t.kind == TypeKind::Object || t.kind == TypeKind::Nil);
}

} // namespace

Type Checker::Expression(const Expr& e) {
    Type type;
    switch (e.kind) {
    case ExprKind::Literal: type = Literal(e.As<LiteralExpr>()); break;
    case ExprKind::Name: type = Resolve(Site{e, e.As<NameExpr>().name, {}, false, Use::Value}); break;
    case ExprKind::Call: {
        const auto& call = e.As<CallExpr>();
        // The brackets count even when empty: for a plain Integer x, "x()" fails as not an array
        // while "x" is accepted.
        type = Resolve(Site{e, call.name, Args(call), true, Use::Value});
        break;
    }
    case ExprKind::Unary: type = Unary(e.As<UnaryExpr>()); break;
    case ExprKind::Binary: type = Binary(e.As<BinaryExpr>()); break;
    default: Fail(e.line, err::Internal, QStringLiteral("expression kind"));
    }
    Facts(e).type = type;
    return type;
}

Type Checker::Literal(const LiteralExpr& e) {
    switch (e.literal) {
    case LiteralKind::Integer: return Type(TypeKind::Integer);
    case LiteralKind::Double: return Type(TypeKind::Double);
    case LiteralKind::String: return Type(TypeKind::String);
    case LiteralKind::Boolean: return Type(TypeKind::Boolean);
    case LiteralKind::Nil: return Type(TypeKind::Nil);
    }
    Fail(e.line, err::Internal, QStringLiteral("literal kind"));
}

Type Checker::Unary(const UnaryExpr& e) {
    const Type type = Expression(Need(e.operand, e.line));
    if (type.IsError()) return type;
    if (e.op == UnaryOp::Not) {
        if (!type.IsScalar(TypeKind::Boolean)) Fail(e.line, err::NotBoolean, QStringLiteral("Not"));
        return type;
    }
    if (!type.IsNumeric()) Fail(e.line, err::TypeMismatch, QStringLiteral("-"));
    // Negation keeps the kind of its operand, so a negated Integer stays an Integer.
    Facts(e).operands = type.kind;
    return type;
}

// What an operator takes: numbers (arithmetic, the Integer only for "\" and
// Mod), texts ("+" and "&" join, comparisons), Booleans (And, Or, Xor; "="
// and "<>"), colours and objects ("=" and "<>"). An Integer meeting a Double
// is widened.
Type Checker::Binary(const BinaryExpr& e) {
    const Expr& left = Need(e.left, e.line);
    const Expr& right = Need(e.right, e.line);
    const Type l = Expression(left);
    const Type r = Expression(right);
    const QString token = BinaryOpText(e.op);
    // Relies on the comparison operators standing together in BinaryOp, from Equal to
    // GreaterEqual; an operator added between them would be taken for a comparison.
    const bool comparison = e.op >= BinaryOp::Equal && e.op <= BinaryOp::GreaterEqual;
    // A comparison is Boolean whatever its operands, so the expression around it can still be
    // checked when one side is Error.
    if (l.IsError() || r.IsError()) return comparison ? Type(TypeKind::Boolean) : Type(TypeKind::Error);

    TypeKind operands = TypeKind::None;
    const bool numbers = l.IsNumeric() && r.IsNumeric();
    switch (e.op) {
    case BinaryOp::Add:
        if (numbers) operands = Common(l, r);
        else if (Both(l, r, TypeKind::String)) operands = TypeKind::String;
        break;
    case BinaryOp::Subtract: case BinaryOp::Multiply:
        if (numbers) operands = Common(l, r);
        break;
    case BinaryOp::Divide:
        // Division works in Double even for two Integers: in 7 / 2 both operands get a widening
        // below and the result is a Double.
        if (numbers) operands = TypeKind::Double;
        break;
    case BinaryOp::IntDivide: case BinaryOp::Mod:
        if (Both(l, r, TypeKind::Integer)) operands = TypeKind::Integer;
        break;
    case BinaryOp::Concat:
        if (Both(l, r, TypeKind::String)) operands = TypeKind::String;
        break;
    case BinaryOp::Equal: case BinaryOp::NotEqual:
        // Mixed numbers compare as Double, and an object compares with another object or Nil.
        // Other operands must be of the same type, and whole arrays are refused.
        if (numbers) operands = Common(l, r);
        else if (IsObjectLike(l) && IsObjectLike(r)) operands = TypeKind::Object;
        else if (!l.array && l == r) operands = l.kind;
        break;
    case BinaryOp::Less: case BinaryOp::Greater: case BinaryOp::LessEqual: case BinaryOp::GreaterEqual:
        if (numbers) operands = Common(l, r);
        else if (Both(l, r, TypeKind::String)) operands = TypeKind::String;
        break;
    case BinaryOp::And: case BinaryOp::Or: case BinaryOp::Xor:
        if (!Both(l, r, TypeKind::Boolean)) Fail(e.line, err::NotBoolean, token);
        operands = TypeKind::Boolean;
        break;
    }
    // None still standing here means that no case accepted this pair of types.
    if (operands == TypeKind::None) Fail(e.line, err::TypeMismatch, token);
    // For 1 + 2.5 the left node is marked for conversion to Double; the right one is exact and
    // gets None.
    if (operands == TypeKind::Double) {
        Convert(left, l, Type(TypeKind::Double), err::TypeMismatch, token);
        Convert(right, r, Type(TypeKind::Double), err::TypeMismatch, token);
    }
    Facts(e).operands = operands;
    if (comparison) return Type(TypeKind::Boolean);
    return Type(operands);
}

void Checker::Convert(const Expr& e, Type from, Type to, int number, const QString& token) {
    const std::optional<Conversion> c = ConversionTo(from, to);
    if (!c) Fail(e.line, number, token);
    NodeFacts& f = Facts(e);
    // The conversion is stored on the node of the value, not on the one that uses it; None means
    // the value passes as it is.
    f.convert = *c == Conversion::Widen ? TypeKind::Double : *c == Conversion::Narrow ? TypeKind::Integer : TypeKind::None;
}

} // namespace kavio::script
