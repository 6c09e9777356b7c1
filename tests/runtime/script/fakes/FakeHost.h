// The base of the script tests' fake contexts: an Object that records each
// member call as text, "DrawRect(1, 2, 3, 4)", so that tests can see what a
// script reached and with which values.
#pragma once

#include "runtime/Object.h"
#include "runtime/Variant.h"

#include <QtCore/QStringList>
#include <cstdint>
#include <vector>

namespace kavio::test {

class FakeHost : public Object {
public:
    QString FullTypeName() const override { return QStringLiteral("FakeHost"); }

    QStringList calls;

protected:
    template <class... A> void Record(const char* name, const A&... args) {
        const QStringList shown{Shown(args)...};
        calls.append(QString::fromLatin1(name) + u'(' + shown.join(QStringLiteral(", ")) + u')');
    }

private:
    static QString Shown(int64_t v) { return QString::number(v); }
    static QString Shown(double v) { return QString::number(v); }
    static QString Shown(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }
    static QString Shown(const QString& v) { return u'"' + v + u'"'; }
    static QString Shown(const QByteArray& v) { return QStringLiteral("bytes ") + QString::fromLatin1(v.toHex()); }
    static QString Shown(const Color& c) { return QStringLiteral("RGBA(%1,%2,%3,%4)").arg(c.r).arg(c.g).arg(c.b).arg(c.a); }
    static QString Shown(const ObjectRef& o) { return o ? o->FullTypeName() : QStringLiteral("Nil"); }
    static QString Shown(const std::vector<int64_t>& v) {
        QStringList l;
        for (int64_t i : v) l.append(QString::number(i));
        return u'[' + l.join(u' ') + u']';
    }
};

} // namespace kavio::test
