#include "runtime/script/Checker.h"

#include <algorithm>

namespace kavio::script {

std::vector<const Expr*> Checker::Args(const CallExpr& call) {
    std::vector<const Expr*> args;
    args.reserve(call.args.size());
    for (const ExprPtr& a : call.args) {
        if (!a) Fail(call.line, err::Internal, QStringLiteral("argument missing"));
        args.push_back(a.get());
    }
    return args;
}

// A name stands for, in this order: a variable, a procedure of the script, a
// member of the context, a built-in function.
Type Checker::Resolve(Site site) {
    if (const Variable* v = FindVariable(site.name)) return VariableSite(site, *v);
    if (const int p = FindProcedure(site.name); p >= 0) return ProcedureSite(site, p);
    if (context_) {
        const std::vector<const HostMember*>& members = context_->Named(site.name);
        if (!members.empty()) {
            if (const std::optional<Type> t = MemberSite(site, members, BindingKind::Member, true)) return *t;
        }
    }
    const std::vector<const HostMember*>& builtins = builtins_.Named(site.name);
    if (!builtins.empty()) return *MemberSite(site, builtins, BindingKind::Builtin, false);
    Fail(site.node.line, err::Undeclared, site.name);
}

Type Checker::VariableSite(const Site& s, const Variable& v) {
    const int line = s.node.line;
    if (s.use == Use::Statement) Fail(line, err::NotAFunction, s.name);
    NodeFacts& f = Facts(s.node);
    f.binding = {v.kind, v.slot};
    Type type = v.type;
    if (s.brackets || !s.args.empty()) {
        if (!v.type.array && !v.type.IsError()) Fail(line, err::NotAnArray, s.name);
        f.binding.element = true;
        type = Type(v.type.kind);
        ElementIndex(s);
    } else if (v.type.array) {
        if (s.use == Use::Assign) Fail(line, err::AssignWholeArray, s.name);
        if (!s.arrayAllowed) Fail(line, err::WholeArrayInExpression, s.name);
    }
    f.type = type;
    if (s.use == Use::Assign) Convert(*s.value, Expression(*s.value), type, err::IncompatibleAssignment, s.name);
    return type;
}

// The one index of an array element, an Integer (a Double is truncated).
Type Checker::ElementIndex(const Site& s) {
    if (s.args.size() != 1) Fail(s.node.line, err::WrongDimensions, s.name);
    const Expr& index = *s.args.front();
    Convert(index, Expression(index), Type(TypeKind::Integer), err::TypeMismatch, s.name);
    return Type(TypeKind::Integer);
}

// A field of the context: a variable bound live to the object.
Type Checker::FieldSite(const Site& s, const HostMember& field, BindingKind kind) {
    const int line = s.node.line;
    if (s.use == Use::Statement) Fail(line, err::NotAFunction, s.name);
    if (s.brackets || !s.args.empty()) Fail(line, err::NotAnArray, s.name);
    if (field.result.array) {
        if (s.use == Use::Assign) Fail(line, err::AssignWholeArray, s.name);
        if (!s.arrayAllowed) Fail(line, err::WholeArrayInExpression, s.name);
    }
    NodeFacts& f = Facts(s.node);
    f.binding = {kind, -1, &field};
    f.type = field.result;
    if (s.use == Use::Assign) Convert(*s.value, Expression(*s.value), field.result, err::IncompatibleAssignment, s.name);
    return field.result;
}

Type Checker::ProcedureSite(const Site& s, int index) {
    const int line = s.node.line;
    const ProcedureFacts& proc = checked_.procedures[size_t(index)];
    if (s.use == Use::Assign) Fail(line, err::IncompatibleAssignment, s.name);
    if (s.use == Use::Value && proc.result.IsNone()) Fail(line, err::NotAFunction, s.name);
    const std::vector<Type> args = ArgumentTypes(s);
    Choose(s, {Candidate{&proc.params, nullptr}}, args);
    PassArguments(s, proc.params, args);
    if (s.use == Use::Statement && !proc.result.IsNone()) Fail(line, err::ResultIgnored, s.name);
    NodeFacts& f = Facts(s.node);
    f.binding = {BindingKind::Procedure, index};
    f.type = proc.result;
    return proc.result;
}

// Members of the context or built-ins. None when the context's members of
// that name take no such number of arguments and the built-ins do: the
// name then falls through to them.
std::optional<Type> Checker::MemberSite(const Site& s, const std::vector<const HostMember*>& members,
                                        BindingKind kind, bool mayFallThrough) {
    const int line = s.node.line;
    for (const HostMember* m : members) {
        if (m->kind == MemberKind::Field) return FieldSite(s, *m, kind);
    }
    const std::vector<Candidate> candidates = CandidatesFor(members, s.use);
    const size_t count = s.args.size() + (s.use == Use::Assign ? 1 : 0);
    const bool byCount = std::any_of(candidates.begin(), candidates.end(),
                                     [&](const Candidate& c) { return c.params->size() == count; });
    if (!byCount && mayFallThrough && Serves(builtins_.Named(s.name), s.use, count)) return std::nullopt;
    if (candidates.empty()) Fail(line, s.use == Use::Assign ? err::IncompatibleAssignment : err::NotAFunction, s.name);

    const std::vector<Type> args = ArgumentTypes(s);
    const Candidate& chosen = candidates[size_t(Choose(s, candidates, args))];
    PassArguments(s, *chosen.params, args);
    if (s.use == Use::Statement && !chosen.member->result.IsNone()) Fail(line, err::ResultIgnored, s.name);
    NodeFacts& f = Facts(s.node);
    f.binding = {kind, -1, chosen.member};
    f.type = chosen.member->result;
    return f.type;
}

// The members a use may call: those giving a value for a value, the
// assignment forms for an assignment, any method for a statement.
std::vector<Checker::Candidate> Checker::CandidatesFor(const std::vector<const HostMember*>& members, Use use) {
    std::vector<Candidate> out;
    for (const HostMember* m : members) {
        const bool fits = use == Use::Assign ? m->kind == MemberKind::Assign
                          : use == Use::Value ? m->kind == MemberKind::Method && !m->result.IsNone()
                                              : m->kind == MemberKind::Method;
        if (fits) out.push_back(Candidate{&m->params, m});
    }
    return out;
}

bool Checker::Serves(const std::vector<const HostMember*>& members, Use use, size_t count) {
    const std::vector<Candidate> candidates = CandidatesFor(members, use);
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const Candidate& c) { return c.params->size() == count; });
}

// The types of the arguments, then of the value assigned.
std::vector<Type> Checker::ArgumentTypes(const Site& s) {
    std::vector<Type> types;
    types.reserve(s.args.size() + 1);
    for (const Expr* a : s.args) types.push_back(Argument(*a));
    if (s.use == Use::Assign) types.push_back(Expression(*s.value));
    return types;
}

// An argument: any expression, or a whole array named by its variable.
Type Checker::Argument(const Expr& e) {
    if (e.kind != ExprKind::Name) return Expression(e);
    Site site{e, e.As<NameExpr>().name, {}, false, Use::Value};
    site.arrayAllowed = true;
    const Type type = Resolve(site);
    Facts(e).type = type;
    return type;
}

// Picks the overload: of those taking the number of arguments and whose
// parameters take the argument types (a ByRef parameter its exact type only),
// the one needing the fewest conversions from Double to Integer, then the
// fewest from Integer to Double: an exact type beats Integer to Double, which
// beats Double to Integer. Two that rank alike are ambiguous.
int Checker::Choose(const Site& s, const std::vector<Candidate>& candidates, const std::vector<Type>& args) {
    const int line = s.node.line;
    // Conversions a candidate needs for the first n arguments: (narrowings,
    // widenings); none when an argument does not fit.
    const auto rank = [&](const std::vector<HostParam>& params, size_t n) -> std::optional<std::pair<int, int>> {
        std::pair<int, int> r{0, 0};
        for (size_t i = 0; i < n; ++i) {
            const std::optional<Conversion> conv = ConversionTo(args[i], params[i].type);
            if (!conv || (params[i].byRef && *conv != Conversion::Exact)) return std::nullopt;
            if (*conv == Conversion::Narrow) ++r.first;
            if (*conv == Conversion::Widen) ++r.second;
        }
        return r;
    };
    bool fewer = false, more = false;
    std::vector<int> sameCount;
    std::vector<std::pair<int, std::pair<int, int>>> fitting; // candidate, rank
    for (size_t c = 0; c < candidates.size(); ++c) {
        const std::vector<HostParam>& params = *candidates[c].params;
        if (params.size() != args.size()) {
            (params.size() < args.size() ? fewer : more) = true;
            continue;
        }
        sameCount.push_back(int(c));
        if (const auto r = rank(params, args.size())) fitting.emplace_back(int(c), *r);
    }
    if (sameCount.empty()) {
        Fail(line, fewer && more ? err::ArgumentCount : fewer ? err::TooManyArguments : err::TooFewArguments, s.name);
    }
    if (fitting.empty()) {
        // An assignment form whose arguments fit but not the value assigned.
        const bool valueOnly = s.use == Use::Assign && std::any_of(sameCount.begin(), sameCount.end(), [&](int c) {
            return rank(*candidates[size_t(c)].params, args.size() - 1).has_value();
        });
        Fail(line, valueOnly ? err::IncompatibleAssignment : err::ArgumentType, s.name);
    }
    const auto best = std::min_element(fitting.begin(), fitting.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    const auto ties = std::count_if(fitting.begin(), fitting.end(), [&](const auto& f) { return f.second == best->second; });
    if (ties > 1) Fail(line, err::Ambiguous, s.name);
    return best->first;
}

// Records the conversion of each argument (and of the value assigned) to its
// parameter's type; a ByRef parameter takes a variable or an array element.
void Checker::PassArguments(const Site& s, const std::vector<HostParam>& params, const std::vector<Type>& args) {
    for (size_t i = 0; i < args.size() && i < params.size(); ++i) {
        const Expr& e = i < s.args.size() ? *s.args[i] : *s.value;
        Convert(e, args[i], params[i].type, err::ArgumentType, s.name);
        if (params[i].byRef && !IsVariable(e)) Fail(e.line, err::ExpressionByRef, s.name);
    }
}

bool Checker::IsVariable(const Expr& e) {
    const Binding& b = Facts(e).binding;
    if (e.kind == ExprKind::Call) return b.element;
    if (e.kind != ExprKind::Name) return false;
    if (b.kind == BindingKind::Local || b.kind == BindingKind::Global) return true;
    return b.kind == BindingKind::Member && b.member && b.member->kind == MemberKind::Field;
}

} // namespace kavio::script
