/*
 * Finds the members of a host class by name, ignoring case, in a table that Seal builds from the
 * class's own members and its base's table. The base must be sealed first and must outlive the
 * class, and members_ must not change after Seal, because the table points into both.
 */
#include "runtime/script/HostClass.h"

#include <algorithm>

namespace kavio::script {

QString NameKey(const QString& name) {
    return name.toCaseFolded();
}

QString HostMember::Signature() const {
    QStringList shown;
    for (const HostParam& p : params) shown.append((p.byRef ? QStringLiteral("ByRef ") : QString()) + TypeText(p.type));
    QString text = name;
    if (kind != MemberKind::Field) text += u'(' + shown.join(QStringLiteral(", ")) + u')';
    if (!result.IsNone()) text += QStringLiteral(" As ") + TypeText(result);
    return text;
}

HostClass::HostClass(QString name, const HostClass* base, InstanceTest isInstance)
    : name_(std::move(name)), base_(base), isInstance_(isInstance) {}

int HostClass::Depth() const {
    int depth = 0;
    for (const HostClass* c = base_; c; c = c->base_) ++depth;
    return depth;
}

const std::vector<const HostMember*>& HostClass::Named(const QString& name) const {
    static const std::vector<const HostMember*> none;
    const auto it = byName_.constFind(NameKey(name));
    return it == byName_.cend() ? none : *it;
}

void HostClass::Seal() {
    for (const HostMember& m : members_) byName_[NameKey(m.name)].push_back(&m);
    if (!base_) return;
    for (auto it = base_->byName_.cbegin(); it != base_->byName_.cend(); ++it) {
        std::vector<const HostMember*>& mine = byName_[it.key()];
        // Counted before anything is appended, so inherited members are compared with the class's
        // own and not with each other.
        const size_t own = mine.size();
        for (const HostMember* inherited : *it) {
            const bool hidden = std::any_of(mine.begin(), mine.begin() + std::ptrdiff_t(own), [&](const HostMember* m) {
                // A base overload with other parameters stays visible beside the class's own.
                return m->kind == inherited->kind && m->params == inherited->params;
            });
            if (!hidden) mine.push_back(inherited);
        }
    }
}

} // namespace kavio::script
