/*
 * Turns the tokens of an expression into a tree by precedence climbing. ParseExpression starts
 * ParseBinary at the loosest level; ParseBinary gets its operands from ParseUnary, which falls
 * through to ParsePrimary for literals, names, calls and brackets, and brackets and arguments lead
 * back to ParseExpression. Two separate limits apply: expressionDepth_ bounds the recursion while
 * parsing, and Seal bounds the height of the nodes built.
 */
#include "runtime/script/Parser.h"

#include <algorithm>

namespace kavio::script {

namespace {

// Binding strength of binary operators, loosest first. Not binds looser than
// comparisons ("Not a = b" is "Not (a = b)"), unary minus tighter than all.
constexpr int kOrLevel = 1;
constexpr int kAndLevel = 2;
// Level 3 belongs to no binary operator: it is the place of Not, whose operand is parsed from this
// level up.
constexpr int kCompareLevel = 4;
constexpr int kConcatLevel = 5;
constexpr int kAddLevel = 6;
constexpr int kModLevel = 7;
constexpr int kIntDivideLevel = 8;
constexpr int kMultiplyLevel = 9;

// The level of the binary operator t (0 when t is none) and the operator.
int Level(const Token& t, BinaryOp& op) {
    if (t.kind == TokenKind::Keyword) {
        switch (t.keyword) {
        case Keyword::Or: op = BinaryOp::Or; return kOrLevel;
        case Keyword::Xor: op = BinaryOp::Xor; return kOrLevel;
        case Keyword::And: op = BinaryOp::And; return kAndLevel;
        case Keyword::Mod: op = BinaryOp::Mod; return kModLevel;
        default: return 0;
        }
    }
    if (t.kind != TokenKind::Operator) return 0;
    switch (t.op) {
    case Op::Equal: op = BinaryOp::Equal; return kCompareLevel;
    case Op::NotEqual: op = BinaryOp::NotEqual; return kCompareLevel;
    case Op::Less: op = BinaryOp::Less; return kCompareLevel;
    case Op::Greater: op = BinaryOp::Greater; return kCompareLevel;
    case Op::LessEqual: op = BinaryOp::LessEqual; return kCompareLevel;
    case Op::GreaterEqual: op = BinaryOp::GreaterEqual; return kCompareLevel;
    case Op::Ampersand: op = BinaryOp::Concat; return kConcatLevel;
    case Op::Plus: op = BinaryOp::Add; return kAddLevel;
    case Op::Minus: op = BinaryOp::Subtract; return kAddLevel;
    case Op::Backslash: op = BinaryOp::IntDivide; return kIntDivideLevel;
    case Op::Star: op = BinaryOp::Multiply; return kMultiplyLevel;
    case Op::Slash: op = BinaryOp::Divide; return kMultiplyLevel;
    default: return 0;
    }
}

} // namespace

QString BinaryOpText(BinaryOp op) {
    switch (op) {
    case BinaryOp::Add: return QStringLiteral("+");
    case BinaryOp::Subtract: return QStringLiteral("-");
    case BinaryOp::Multiply: return QStringLiteral("*");
    case BinaryOp::Divide: return QStringLiteral("/");
    case BinaryOp::IntDivide: return QStringLiteral("\\");
    case BinaryOp::Mod: return QStringLiteral("Mod");
    case BinaryOp::Concat: return QStringLiteral("&");
    case BinaryOp::Equal: return QStringLiteral("=");
    case BinaryOp::NotEqual: return QStringLiteral("<>");
    case BinaryOp::Less: return QStringLiteral("<");
    case BinaryOp::Greater: return QStringLiteral(">");
    case BinaryOp::LessEqual: return QStringLiteral("<=");
    case BinaryOp::GreaterEqual: return QStringLiteral(">=");
    case BinaryOp::And: return QStringLiteral("And");
    case BinaryOp::Or: return QStringLiteral("Or");
    case BinaryOp::Xor: return QStringLiteral("Xor");
    }
    return {};
}

ExprPtr Parser::ParseExpression() {
    return ParseBinary(kOrLevel);
}

// Precedence climbing: operators of one level associate to the left, in a
// loop; only a tighter operator's right operand recurses.
ExprPtr Parser::ParseBinary(int minLevel) {
    ExprPtr left = ParseUnary();
    while (true) {
        // Only a placeholder: Level sets op whenever it returns a level above 0.
        BinaryOp op = BinaryOp::Add;
        const int level = Level(Peek(), op);
        if (level == 0 || level < minLevel) return left;
        const Token& opToken = Take();
        // One level up, so an equal operator ends the right operand: in "8 - 3 - 2" it reads only
        // 3, and the loop then builds (8 - 3) - 2. In "1 + 2 * 3" the * has level 9, above the 7
        // asked for, so 2 * 3 becomes the right operand.
        ExprPtr right = ParseBinary(level + 1);
        auto node = New<BinaryExpr>(left->line);
        node->op = op;
        // Read before the moves below, which leave left and right null.
        const int childHeight = std::max(left->height, right->height);
        node->left = std::move(left);
        node->right = std::move(right);
        Seal(*node, childHeight, opToken);
        left = std::move(node);
    }
}

ExprPtr Parser::ParseUnary() {
    const Token& t = Peek();
    // Nested operands, brackets and arguments all pass here, so this one counter bounds the
    // recursion. Seal alone would miss "((((1))))", as brackets leave no node.
    Nest nest(expressionDepth_, *this, t);
    if (t.Is(Op::Minus) || t.Is(Keyword::Not)) {
        Take();
        auto node = New<UnaryExpr>(t.line);
        node->op = t.Is(Op::Minus) ? UnaryOp::Negate : UnaryOp::Not;
        // Minus takes just the next unary, so "-a * b" is (-a) * b. Not takes comparisons and
        // tighter operators but stops at And, so "Not a = b And c" is (Not (a = b)) And c.
        node->operand = t.Is(Op::Minus) ? ParseUnary() : ParseBinary(kCompareLevel);
        Seal(*node, node->operand->height, t);
        return node;
    }
    return ParsePrimary();
}

ExprPtr Parser::ParsePrimary() {
    const Token& t = Peek();
    if (t.Is(Op::LParen)) {
        Take();
        ExprPtr inner = ParseExpression();
        Expect(Op::RParen);
        return inner;
    }
    if (t.kind == TokenKind::Name) {
        Take();
        // An array element and a function call look alike here: both become a CallExpr, and what
        // the name stands for is left to the checker.
        if (Peek().Is(Op::LParen)) return MakeCall(t, CallForm::Parens, ParseArguments());
        auto node = New<NameExpr>(t.line);
        node->name = t.text;
        return node;
    }
    auto literal = std::make_unique<LiteralExpr>();
    switch (t.kind) {
    case TokenKind::Integer:
        literal->literal = LiteralKind::Integer;
        literal->integer = t.integer;
        break;
    case TokenKind::Real:
        literal->literal = LiteralKind::Double;
        literal->real = t.real;
        break;
    case TokenKind::String:
        literal->literal = LiteralKind::String;
        literal->string = t.string;
        literal->bytes = t.string.toUtf8();
        break;
    case TokenKind::Keyword:
        if (t.Is(Keyword::True) || t.Is(Keyword::False)) {
            literal->literal = LiteralKind::Boolean;
            literal->boolean = t.Is(Keyword::True);
        } else if (t.Is(Keyword::Nil)) {
            literal->literal = LiteralKind::Nil;
        } else {
            FailAt(t);
        }
        break;
    default:
        FailAt(t);
    }
    // Taken only once its kind is accepted, and the id is drawn after that, so a refused token
    // uses up neither.
    Take();
    literal->line = t.line;
    literal->id = nextId_++;
    return literal;
}

// "(" [expression {"," expression}] ")"
std::vector<ExprPtr> Parser::ParseArguments() {
    Expect(Op::LParen);
    std::vector<ExprPtr> args;
    // The empty list is settled first, as the loop below demands an expression after "(" and after
    // each comma: "(a,)" fails.
    if (Accept(Op::RParen)) return args;
    do {
        args.push_back(ParseExpression());
    } while (Accept(Op::Comma));
    Expect(Op::RParen);
    return args;
}

// expression {"," expression}, up to the end of the statement.
std::vector<ExprPtr> Parser::ParseCommandArguments() {
    std::vector<ExprPtr> args;
    do {
        args.push_back(ParseExpression());
    } while (Accept(Op::Comma));
    return args;
}

std::unique_ptr<CallExpr> Parser::MakeCall(const Token& name, CallForm form, std::vector<ExprPtr> args) {
    auto call = New<CallExpr>(name.line);
    call->name = name.text;
    call->form = form;
    int childHeight = 0;
    // Must run before args is moved into the node; a call without arguments keeps 0 and gets
    // height 1.
    for (const ExprPtr& a : args) childHeight = std::max(childHeight, a->height);
    call->args = std::move(args);
    Seal(*call, childHeight, name);
    return call;
}

// Sets the height of a node over children of the given height, and refuses
// a tree grown too high (a long chain "1+1+...+1" nests as deep as brackets).
void Parser::Seal(Expr& e, int childHeight, const Token& at) const {
    e.height = childHeight + 1;
    // The recursion counter does not see such a chain, since ParseBinary builds it in a loop: each
    // further "+" puts one node on top of the last.
    if (e.height > kMaxNesting) Fail(err::TooDeep, at);
}

} // namespace kavio::script
