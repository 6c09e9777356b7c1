#include "runtime/script/Checker.h"

#include <algorithm>

namespace kavio::script {

// The headers of all procedures first: a procedure may be called above its
// definition.
void Checker::DeclareProcedures() {
    for (size_t i = 0; i < program_.procedures.size(); ++i) {
        const auto& proc = program_.procedures[i];
        Guard(proc ? proc->line : 0, [&] {
            const Procedure& p = Need(proc, 0);
            ProcedureFacts& facts = checked_.procedures[i];
            const QString key = NameKey(p.name);
            if (procedures_.contains(key)) {
                Report({p.line, err::Duplicate, p.name});
            } else {
                procedures_.insert(key, int(i));
            }
            QHash<QString, bool> names;
            for (const Param& param : p.params) {
                const Type type = DeclaredType(param.typeName, param.isArray, param.line);
                if (names.contains(NameKey(param.name))) Report({param.line, err::Duplicate, param.name});
                names.insert(NameKey(param.name), true);
                NodeFacts& f = Facts(param);
                f.type = type;
                f.binding = {BindingKind::Local, int(facts.frame.size())};
                facts.params.push_back({type, param.byRef && !type.array});
                facts.frame.push_back(type);
            }
            if (p.isFunction) facts.result = DeclaredType(p.resultType, false, p.line);
        });
    }
}

// The variables declared at the top level of the main code: seen by every
// procedure, wherever they stand.
void Checker::DeclareGlobals() {
    for (const StmtPtr& s : program_.main) {
        if (!s || s->kind != StmtKind::Dim) continue;
        for (const VarDecl& v : s->As<DimStmt>().vars) {
            Guard(v.line, [&] {
                const Type type = DeclaredType(v.typeName, v.isArray, v.line);
                const QString key = NameKey(v.name);
                if (globals_.contains(key) || procedures_.contains(key)) Fail(v.line, err::Duplicate, v.name);
                Variable var{v.name, type, BindingKind::Global, int(checked_.globals.size()), v.id, false};
                NodeFacts& f = Facts(v);
                f.type = type;
                f.binding = {BindingKind::Global, var.slot};
                checked_.globals.push_back(type);
                globals_.insert(key, var);
            });
        }
    }
}

// The type written after As; an unknown name is reported (11) and gives the
// type Error, so that the variable's uses report nothing more.
Type Checker::DeclaredType(const QString& typeName, bool isArray, int line) {
    if (const std::optional<TypeKind> kind = TypeNamed(typeName)) return Type(*kind, isArray);
    Report({line, err::Undeclared, typeName});
    return Type(TypeKind::Error, isArray);
}

// A name declared again where the first declaration is seen (in this
// procedure, or in the main code) is a duplicate. Locals may shadow the
// globals and procedures.
void Checker::CheckUnique(const QString& name, int line) const {
    const QString key = NameKey(name);
    for (const auto& scope : scopes_) {
        for (const Variable& v : scope) {
            if (NameKey(v.name) == key) Fail(line, err::Duplicate, name);
        }
    }
    if (procedure_ < 0) {
        const auto it = globals_.constFind(key);
        if (it != globals_.cend() && it->seen) Fail(line, err::Duplicate, name);
    }
}

const Checker::Variable* Checker::FindVariable(const QString& name) const {
    const QString key = NameKey(name);
    for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
        for (const Variable& v : *scope) {
            if (NameKey(v.name) == key) return &v;
        }
    }
    const auto it = globals_.constFind(key);
    if (it != globals_.cend() && (procedure_ >= 0 || it->seen)) return &*it;
    return nullptr;
}

int Checker::FindProcedure(const QString& name) const {
    return procedures_.value(NameKey(name), -1);
}

// A variable of a block: a slot of the procedure's frame, or of the globals
// in the main code.
void Checker::Declare(const VarDecl& v, Type type) {
    CheckUnique(v.name, v.line);
    Variable var{v.name, type, BindingKind::Local, 0, v.id, true};
    if (procedure_ >= 0) {
        std::vector<Type>& frame = checked_.procedures[size_t(procedure_)].frame;
        var.slot = int(frame.size());
        frame.push_back(type);
    } else {
        var.kind = BindingKind::Global;
        var.slot = int(checked_.globals.size());
        checked_.globals.push_back(type);
    }
    NodeFacts& f = Facts(v);
    f.type = type;
    f.binding = {var.kind, var.slot};
    scopes_.back().push_back(var);
}

void Checker::CheckProcedure(int index) {
    const auto& proc = program_.procedures[size_t(index)];
    if (!proc) return; // reported when declared
    procedure_ = index;
    scopes_.clear();
    OpenScope();
    const ProcedureFacts& facts = checked_.procedures[size_t(index)];
    for (size_t i = 0; i < proc->params.size() && i < facts.frame.size(); ++i) {
        const Param& p = proc->params[i];
        const bool duplicate = std::any_of(scopes_.back().begin(), scopes_.back().end(),
                                           [&](const Variable& v) { return NameKey(v.name) == NameKey(p.name); });
        if (duplicate) continue; // reported when declared
        scopes_.back().push_back(Variable{p.name, facts.frame[i], BindingKind::Local, int(i), p.id, true});
    }
    Body(proc->body);
    CloseScope();
}

void Checker::CheckMainCode() {
    procedure_ = -1;
    scopes_.clear();
    Body(program_.main);
}

} // namespace kavio::script
