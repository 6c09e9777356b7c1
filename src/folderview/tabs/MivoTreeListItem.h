// MivoTreeListItem: one row's object in a MivoTreeList: its caption, whether
// it is shown as an expandable (folder) row, whether its row is expanded (or
// is to be when the row is added again), its icon, and its children.
//
// The plain item keeps the children it is given and never finds them stale;
// subclasses (the folder tree's nodes) produce them on demand, tell when they
// have gone stale, and tell the list when they come later (ChildrenCame).
//
// Shared by reference: a row's tag, the parent's Items and the caller hold
// the same object. Main thread only, like the list that shows it. Nothing is
// caught here.
#pragma once

#include "runtime/Picture.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <vector>

namespace kavio {

class MivoTreeListItem;
using MivoTreeListItemRef = std::shared_ptr<MivoTreeListItem>;

class MivoTreeListItem {
public:
    explicit MivoTreeListItem(const QString& text = QString()) : Text(text) {}
    virtual ~MivoTreeListItem() = default;
    MivoTreeListItem(const MivoTreeListItem&) = delete;
    MivoTreeListItem& operator=(const MivoTreeListItem&) = delete;

    // The row's caption.
    QString Text;
    // The row is expanded, or is to be expanded when added again.
    bool Expanded = false;
    // The icon; the list itself does not draw it, its subclasses may.
    Picture Icon;
    // The icon as a row is drawn: Icon, for a plain item; subclasses may
    // fetch it here, when the row is first shown.
    virtual Picture RowIcon() { return Icon; }

    // The item is shown as an expandable (folder) row.
    bool HasChild() const { return _HasChild; }
    void SetHasChild(bool hasChild) { _HasChild = hasChild; }

    // Forgets the children.
    virtual void Clear() { Items.clear(); }
    // Whether the children must be produced anew: never, for a plain item.
    virtual bool IsChildExpired() { return false; }
    // The children, in row order: a plain item's are the very objects it
    // holds, the same ones on every call.
    virtual std::vector<MivoTreeListItemRef> ChildItems() { return Items; }
    // Called by a subclass whose children came after its ChildItems answered
    // (read on a worker): the list showing the item gives its row the new
    // children. Set by the list when it adds the item's row.
    std::function<void(MivoTreeListItem& item)> ChildrenCame;

protected:
    bool _HasChild = false;
    std::vector<MivoTreeListItemRef> Items;
};

} // namespace kavio

Q_DECLARE_METATYPE(kavio::MivoTreeListItemRef)
