// EdgeLocks: keeps the children of one parent at their distance to the
// parent's edges they are locked to, as the parent changes size. Locked to
// the right (bottom) edge only, a child moves with that edge; locked to both
// edges of an axis it stretches along it; without a lock on an axis it keeps
// its left (top) offset. Distances are those of the moment the parent
// changes size, so a child placed by code keeps its new distances.
//
// The parent's last size is remembered here: a hidden parent receives its
// resize only when it is shown (Qt defers it), and the children follow then.
//
// Made with For(parent), owned by the parent. Main thread only; nothing
// raises.
#pragma once

#include <QtCore/QFlags>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>

class QWidget;

namespace kavio {

class EdgeLocks : public QObject {
    Q_OBJECT
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };
    Q_DECLARE_FLAGS(Edges, Edge)

    // The parent's locks, made (and installed on it) on first request.
    static EdgeLocks* For(QWidget* parent);

    // Locks a child of the parent to these edges (none: it keeps its place).
    void Lock(QWidget* child, Edges edges);
    Edges LocksOf(const QWidget* child) const;

    // Moves the locked children for a change of the parent from `from` to
    // the parent's current size (what the parent's resize does).
    void Follow(QSize from);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EdgeLocks(QWidget* parent);

    struct Entry {
        QPointer<QWidget> child;
        Edges edges;
    };
    QWidget* parent_;
    QSize last_;
    QList<Entry> entries_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(EdgeLocks::Edges)

} // namespace kavio
