/*
 * Turns the checker's facts into the short notes that end each line of the tree dump.
 * DumpCheckedTree hands the tree walk a callback, which looks up a node's facts and joins the
 * parts that are set. Indexes are checked before use, so facts that do not fit the program still
 * give a text.
 */
#include "runtime/script/CheckedDump.h"

#include "runtime/script/TreeDump.h"

namespace kavio::script {

namespace {

QString MemberText(const HostMember& m, BindingKind kind) {
    // Built-ins are called without an object, so they are told apart before the owner and member
    // kind matter.
    if (kind == BindingKind::Builtin) return QStringLiteral("builtin ") + m.Signature();
    const QString owner = m.owner ? m.owner->Name() + u'.' : QString();
    switch (m.kind) {
    case MemberKind::Method: return QStringLiteral("call ") + owner + m.Signature();
    case MemberKind::Assign: return QStringLiteral("assign ") + owner + m.Signature();
    case MemberKind::Field: return QStringLiteral("field ") + owner + m.Signature();
    }
    return {};
}

QString BindingText(const Program& program, const Binding& b) {
    switch (b.kind) {
    case BindingKind::None: return {};
    case BindingKind::Local:
    case BindingKind::Global:
        return (b.kind == BindingKind::Local ? QStringLiteral("local ") : QStringLiteral("global ")) +
               QString::number(b.index) + (b.element ? QStringLiteral(" element") : QString());
    case BindingKind::Procedure: {
        // An index outside the table, or an empty entry, is shown as its number in place of a
        // name.
        const bool known = b.index >= 0 && size_t(b.index) < program.procedures.size() && program.procedures[size_t(b.index)];
        return QStringLiteral("procedure ") + (known ? program.procedures[size_t(b.index)]->name : QString::number(b.index));
    }
    case BindingKind::Member:
    case BindingKind::Builtin: return b.member ? MemberText(*b.member, b.kind) : QStringLiteral("member?");
    }
    return {};
}

// Compares addresses, so the node must be the very object the program owns; -1 means it is no
// procedure.
int ProcedureIndex(const Program& program, const Node& node) {
    for (size_t i = 0; i < program.procedures.size(); ++i) {
        if (program.procedures[i].get() == &node) return int(i);
    }
    return -1;
}

} // namespace

QString CheckedFactsText(const Program& program, const CheckedProgram& checked, const Node& node) {
    const int proc = ProcedureIndex(program, node);
    // A procedure's facts are found by its place in the table, not by node id, and its line shows
    // the frame size alone.
    if (proc >= 0) {
        if (size_t(proc) >= checked.procedures.size()) return {};
        return QStringLiteral("frame ") + QString::number(checked.procedures[size_t(proc)].frame.size());
    }
    // A node without an id, or with one beyond the table, gets no note.
    if (node.id < 0 || size_t(node.id) >= checked.nodes.size()) return {};
    const NodeFacts& f = checked.nodes[size_t(node.id)];
    QStringList parts;
    // Parts left at None are skipped. A Double in local slot 2 that is converted to Integer reads
    // "=> local 2 : Double -> Integer".
    if (f.binding.kind != BindingKind::None) parts.append(QStringLiteral("=> ") + BindingText(program, f.binding));
    if (!f.type.IsNone()) parts.append(QStringLiteral(": ") + TypeText(f.type));
    if (f.operands != TypeKind::None) parts.append(QStringLiteral("on ") + TypeText(Type(f.operands)));
    if (f.convert != TypeKind::None) parts.append(QStringLiteral("-> ") + TypeText(Type(f.convert)));
    return parts.join(u' ');
}

QString DumpCheckedTree(const Program& program, const CheckedProgram& checked) {
    return DumpSyntaxTree(program, [&](const Node& node) { return CheckedFactsText(program, checked, node); });
}

} // namespace kavio::script
