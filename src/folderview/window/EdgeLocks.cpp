/*
 * Watches one parent through an event filter and moves its locked children whenever a resize
 * arrives. Each axis is worked out separately from the child's current geometry and the parent's
 * old and new length, so no distances are stored between resizes.
 */
#include "folderview/window/EdgeLocks.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>
#include <algorithm>

namespace kavio {

namespace {

// One axis: the new start and length of a child from its old ones.
void FollowAxis(int oldParent, int newParent, bool low, bool high, int& start, int& length) {
    // Distance to the far edge. Parent 200, start 150, length 30 gives 20; at a new width of 260 a
    // child locked right moves to 210, one locked on both sides grows to 90.
    const int far = oldParent - (start + length);
    if (low && high) {
        length = std::max(newParent - start - far, 0);
    } else if (high) {
        start = newParent - far - length;
    }
}

} // namespace

EdgeLocks::EdgeLocks(QWidget* parent) : QObject(parent), parent_(parent), last_(parent->size()) {
    parent->installEventFilter(this);
}

EdgeLocks* EdgeLocks::For(QWidget* parent) {
    if (!parent) return nullptr;
    // Looks among direct children only, so a nested widget's locks are not mistaken for this
    // parent's.
    if (auto* locks = parent->findChild<EdgeLocks*>(QString(), Qt::FindDirectChildrenOnly)) return locks;
    return new EdgeLocks(parent);
}

void EdgeLocks::Lock(QWidget* child, Edges edges) {
    for (Entry& entry : entries_) {
        if (entry.child == child) {
            entry.edges = edges;
            return;
        }
    }
    entries_.append(Entry{child, edges});
}

EdgeLocks::Edges EdgeLocks::LocksOf(const QWidget* child) const {
    for (const Entry& entry : entries_)
        if (entry.child == child) return entry.edges;
    return {};
}

void EdgeLocks::Follow(QSize from) {
    const QSize to = parent_->size();
    // Updated even when nothing moves, so the next resize starts from the right size.
    last_ = to;
    if (from == to) return;
    for (const Entry& entry : entries_) {
        // The pointer turns null once a child is destroyed; its entry stays and is skipped.
        if (!entry.child) continue;
        QRect r = entry.child->geometry();
        int x = r.x(), w = r.width(), y = r.y(), h = r.height();
        FollowAxis(from.width(), to.width(), entry.edges & Left, entry.edges & Right, x, w);
        FollowAxis(from.height(), to.height(), entry.edges & Top, entry.edges & Bottom, y, h);
        const QRect moved(x, y, w, h);
        if (moved != r) entry.child->setGeometry(moved);
    }
}

bool EdgeLocks::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent_ && event->type() == QEvent::Resize) Follow(last_);
    return QObject::eventFilter(watched, event);
}

} // namespace kavio
